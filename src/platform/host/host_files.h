// The programs' files on the host system: inputs read only when they are
// regular files of a size the caller can take, outputs written under a new
// temporary name beside the final one and renamed over it only when complete,
// the identity of files as the file system gives it, and the end of a run on
// SIGINT or SIGTERM. The system calls these need are all in host_files.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// Reads the regular file `path` whole. A folder, a device or a pipe is
// refused, and so is a file of more than `limit` bytes, before any of it is
// read ("N bytes, more than the " + `limitText`).
bool ReadRegularFile(const std::string& path, uint64_t limit, const std::string& limitText,
                     std::vector<uint8_t>& data, std::string& reason);

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::string& path);

// What the file system says a path is: an existing file's device and inode;
// for a name that is not there yet, the device and inode of its folder (links
// followed) and the name in it. `known` is false when even the folder is not
// there.
struct FileIdentity {
  bool known = false;
  bool exists = false;
  bool folder = false;  // an existing folder
  uint64_t device = 0, inode = 0;
  std::string name;  // for a file not there yet
};
FileIdentity IdentifyFile(const std::string& path);

// Whether two paths name one file (false when either is unknown).
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// A file written under a temporary name, ".NAME.XXXXXX" beside `path`,
// created new (never opened through a name that is already there) and renamed
// over `path` by Commit. Until then the file at `path`, if any, is untouched;
// a PendingFile that is not committed is removed, also on SIGINT and SIGTERM.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { Discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Create(const std::string& path, std::string& reason);
  std::FILE* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& TempPath() const { return temp_; }
  // Flushes and closes the file, still under its temporary name.
  bool Close(std::string& reason);
  // Closes the file if it is open, then renames it over the final name.
  bool Commit(std::string& reason);
  // Closes and removes the temporary file.
  void Discard();

 private:
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
};

// A new folder of its own beside `path` (".STEM-XXXXXX"), for work files. It
// is removed on SIGINT and SIGTERM, after the files named to RemoveOnInterrupt
// inside it.
bool MakeWorkFolder(const std::string& path, const std::string& stem, std::string& folder,
                    std::string& reason);

// Paths removed (files, or empty folders) when the run is interrupted or
// abandoned, the latest first; Forget takes one off the list.
void RemoveOnInterrupt(const std::string& path);
void ForgetOnInterrupt(const std::string& path);

// Child processes stopped (and waited for) when the run is interrupted or
// abandoned.
void StopOnInterrupt(int pid);
void ForgetChild(int pid);

// From now on SIGINT and SIGTERM end the program cleanly: the children are
// stopped, the temporaries removed, and the exit code is 128 + the signal
// (130 or 143). SIGPIPE is ignored, so a child that stops shows as a write
// that fails.
void EndOnInterrupt();

// What an interrupt does, short of exiting: for a run that fails.
void AbandonOutputs();

}  // namespace host
