// The programs' files on the host system: inputs read only when they are
// regular files of a size the caller can take, outputs written under a new
// temporary name beside the final one and renamed over it only when complete,
// the identity of files as the file system gives it, and the end of a run on
// SIGINT, SIGTERM or SIGHUP (on Windows, Ctrl+C, Ctrl+Break and the console's
// closing). The system calls these need are in host_files.cpp, for POSIX and
// Windows each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Reads the regular file `path` whole. A folder, a device or a pipe is
// refused, and so is a file of more than `limit` bytes, before any of it is
// read ("N bytes, more than the " + `limitText`).
[[nodiscard]] bool ReadRegularFile(const std::string& path, uint64_t limit,
                                   const std::string& limitText, std::vector<uint8_t>& data,
                                   std::string* reason);

// True when `path` names a regular file (following links).
bool IsRegularFile(const std::string& path);

// What the file system says a path is: an existing file's device and inode;
// for a name that is not there yet, the device and inode of its folder (links
// followed) and the name in it. A trailing separator and "." or ".." steps in
// a name that is not there yet are taken out first, so "out/" and "out" are
// one name. `known` is false when even the folder is not there.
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

// Where an output named `path` goes: the file at the end of its links (a link
// stays a link and its target is replaced), and whether that is a file that
// is written directly, in place (a device or a FIFO that is there already:
// it cannot be replaced by renaming, and must never be).
std::string OutputTarget(const std::string& path, bool* direct);

// Whether the output `path` lands directly in `folder`, both as the file
// system resolves them (links followed, a link to a name not there yet too,
// any spelling of the folder), and under which `name` there.
bool InFolder(const std::string& path, const std::string& folder, std::string* name);

// Before any work: whether `path` can be written as an output. A device or a
// FIFO is checked without being opened (a FIFO's reader would see an end).
[[nodiscard]] bool CheckOutput(const std::string& path, std::string* reason);

// A file written under a temporary name, ".NAME.XXXXXX" beside the output's
// target (NAME shortened where the whole would pass the file system's limit
// on names), created new (never opened through a name that is already there)
// and renamed over the target by Commit. Until then the file there, if any, is
// untouched; a PendingFile that is not committed is removed, also on SIGINT,
// SIGTERM and SIGHUP. A device or a FIFO is opened and written directly.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { Discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Takes over the other's file, which is then empty; one that was here is
  // discarded first.
  PendingFile(PendingFile&& other) { *this = std::move(other); }
  PendingFile& operator=(PendingFile&& other);

  [[nodiscard]] bool Create(const std::string& path, std::string* reason);
  std::FILE* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  // The temporary name; empty for a file written directly.
  const std::string& TempPath() const { return temp_; }
  bool Direct() const { return direct_; }
  // Flushes and closes the file, still under its temporary name. The reason
  // is the system's ("No space left on device").
  [[nodiscard]] bool Close(std::string* reason);
  // Whether the closed file is still there under its temporary name, to be
  // renamed: asked of every output before any of them is renamed.
  [[nodiscard]] bool StillThere(std::string* reason) const;
  // Closes the file if it is open, then renames it over the final name.
  [[nodiscard]] bool Commit(std::string* reason);
  // Closes and removes the temporary file.
  void Discard();

 private:
  std::string target_, temp_;
  std::FILE* file_ = nullptr;
  bool direct_ = false, closed_ = false;
};

// For tests: where the temporary names' random part comes from (nullptr: the
// usual source).
void SetTemporarySuffixSource(std::string (*source)());

// Renames `from` over `to`, replacing a file that is there.
[[nodiscard]] bool RenameOver(const std::string& from, const std::string& to, std::string* reason);

// Renames each pair's first over its second, in order, with SIGINT, SIGTERM
// and SIGHUP held until the last is done; the files renamed are no longer
// removed on an interrupt. On a failure the rest are left and `failed` names
// the file not replaced.
[[nodiscard]] bool RenameAllOver(const std::vector<std::pair<std::string, std::string>>& moves,
                                 std::string* failed, std::string* reason);

// A new folder of its own beside `path` (".STEM-XXXXXX"), for work files,
// named by a path relative to the current folder where `path` is (so it works
// under a current folder of any length). It is removed on SIGINT, SIGTERM and
// SIGHUP, after the files named to RemoveOnInterrupt inside it.
[[nodiscard]] bool MakeWorkFolder(const std::string& path, const std::string& stem,
                                  std::string* folder, std::string* reason);

// Paths removed (files, or empty folders) when the run is interrupted or
// abandoned, the latest first; Forget takes one off the list.
void RemoveOnInterrupt(const std::string& path);
void ForgetOnInterrupt(const std::string& path);

// Child processes stopped (and waited for) when the run is interrupted or
// abandoned.
void StopOnInterrupt(int pid);
void ForgetChild(int pid);

// From now on SIGINT, SIGTERM and SIGHUP end the program cleanly: the
// children are stopped, the temporaries removed, and the exit code is 128 +
// the signal (130, 143 or 129). SIGPIPE is ignored, so a child that stops
// shows as a write that fails.
void EndOnInterrupt();

// What an interrupt does, short of exiting: for a run that fails.
void AbandonOutputs();

// For a program that ends itself in its own loop (the window): from now on
// SIGINT, SIGTERM and SIGHUP are only noted, and SignalNoted gives the first
// one noted (0 while there is none), to exit with 128 + it.
void NoteSignals();
int SignalNoted();

// Descriptors 0, 1 and 2 that are closed are opened onto the null device, so
// that no file the program opens later takes their place (and receives its
// console text or progress lines).
void OpenClosedStandardStreams();

}  // namespace host
