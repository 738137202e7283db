// POSIX: open with O_EXCL for new files, fstat and stat for what a path is,
// rename for the final step, sigaction for SIGINT and SIGTERM.
#include "platform/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

namespace fs = std::filesystem;

// What an interrupt removes and stops. Fixed storage, so that the signal
// handler reads it without taking memory; changed only with the two signals
// blocked.
constexpr int kSlots = 64;
constexpr int kPathBytes = 4096;
char removals[kSlots][kPathBytes];
bool removalUsed[kSlots];
constexpr int kChildren = 8;
pid_t children[kChildren];

// Blocks SIGINT and SIGTERM while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Only async-signal-safe calls: it runs inside the handler too.
void CleanUp() {
  for (pid_t& pid : children) {
    if (pid <= 0) continue;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
  }
  for (int i = kSlots - 1; i >= 0; --i) {
    if (!removalUsed[i]) continue;
    if (unlink(removals[i]) != 0 && errno != ENOENT) rmdir(removals[i]);
    removalUsed[i] = false;
  }
}

void OnSignal(int signal) {
  CleanUp();
  _exit(128 + signal);
}

// Six letters and digits that differ from call to call and from process to
// process.
std::string UniqueSuffix() {
  static uint64_t counter = 0;
  uint64_t x =
      uint64_t(getpid()) << 32 ^ uint64_t(std::time(nullptr)) ^ ++counter * 0x9E3779B97F4A7C15u;
  x ^= uint64_t(reinterpret_cast<uintptr_t>(&counter));
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 6; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    s += kChars[(x >> 33) % 36];
  }
  return s;
}

std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

bool ReadRegularFile(const std::string& path, uint64_t limit, const std::string& limitText,
                     std::vector<uint8_t>& data, std::string& reason) {
  // Not blocking: opening a pipe would otherwise wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    reason = std::string("cannot read: ") + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = "is a folder";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    ok = false;
  } else if (uint64_t(st.st_size) > limit) {
    reason = std::to_string(st.st_size) + " bytes, more than the " + limitText;
    ok = false;
  }
  if (ok) {
    // The size as it was when opened; a file that grows meanwhile is read no
    // further than the limit allows.
    data.resize(size_t(st.st_size));
    size_t got = 0;
    uint8_t extra;
    while (ok) {
      uint8_t* into = got < data.size() ? data.data() + got : &extra;
      size_t want = got < data.size() ? data.size() - got : 1;
      ssize_t n = read(fd, into, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::string("cannot read: ") + std::strerror(errno);
        ok = false;
      } else if (n == 0) {
        data.resize(got);
        break;
      } else if (into == &extra) {
        if (data.size() >= limit) {
          reason = "grew past the " + limitText + " while it was read";
          ok = false;
        }
        data.push_back(extra);
        got = data.size();
      } else {
        got += size_t(n);
      }
    }
  }
  close(fd);
  return ok;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.known = id.exists = true;
    id.folder = S_ISDIR(st.st_mode);
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    return id;
  }
  id.name = fs::path(path).filename().string();
  if (id.name.empty() || stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return id;
  id.known = true;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
         a.name == b.name;
}

bool PendingFile::Create(const std::string& path, std::string& reason) {
  Discard();
  path_ = path;
  std::string folder = FolderOf(path);
  std::string base = fs::path(path).filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = (fs::path(folder) / ("." + base + "." + UniqueSuffix())).string();
    SignalsHeld held;
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      reason = std::string("cannot write: ") + std::strerror(errno);
      return false;
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
      close(fd);
      unlink(temp.c_str());
      reason = std::string("cannot write: ") + std::strerror(errno);
      return false;
    }
    temp_ = temp;
    RemoveOnInterrupt(temp_);
    return true;
  }
  reason = "cannot write: no free temporary name in " + folder;
  return false;
}

bool PendingFile::Close(std::string& reason) {
  if (!file_) return !temp_.empty();
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) {
    reason = std::string("cannot write: ") + std::strerror(errno);
    Discard();
  }
  return ok;
}

bool PendingFile::Commit(std::string& reason) {
  if (temp_.empty()) {
    reason = "cannot write: not open";
    return false;
  }
  if (!Close(reason)) return false;
  SignalsHeld held;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    reason = std::string("cannot write: ") + std::strerror(errno);
    Discard();
    return false;
  }
  ForgetOnInterrupt(temp_);
  temp_.clear();
  return true;
}

void PendingFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (temp_.empty()) return;
  SignalsHeld held;
  unlink(temp_.c_str());
  ForgetOnInterrupt(temp_);
  temp_.clear();
}

bool MakeWorkFolder(const std::string& path, const std::string& stem, std::string& folder,
                    std::string& reason) {
  std::string pattern = (fs::path(FolderOf(path)) / ("." + stem + "-XXXXXX")).string();
  SignalsHeld held;
  if (!mkdtemp(pattern.data())) {
    reason = FolderOf(path) + ": cannot make a working folder: " + std::strerror(errno);
    return false;
  }
  folder = pattern;
  RemoveOnInterrupt(folder);
  return true;
}

void RemoveOnInterrupt(const std::string& path) {
  if (path.size() >= size_t(kPathBytes)) return;
  SignalsHeld held;
  for (int i = 0; i < kSlots; ++i) {
    if (removalUsed[i]) continue;
    std::memcpy(removals[i], path.c_str(), path.size() + 1);
    removalUsed[i] = true;
    return;
  }
}

void ForgetOnInterrupt(const std::string& path) {
  SignalsHeld held;
  for (int i = kSlots - 1; i >= 0; --i) {
    if (removalUsed[i] && path == removals[i]) {
      removalUsed[i] = false;
      return;
    }
  }
}

void StopOnInterrupt(int pid) {
  SignalsHeld held;
  for (pid_t& slot : children) {
    if (slot <= 0) {
      slot = pid_t(pid);
      return;
    }
  }
}

void ForgetChild(int pid) {
  SignalsHeld held;
  for (pid_t& slot : children) {
    if (slot == pid_t(pid)) slot = 0;
  }
}

void EndOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void AbandonOutputs() {
  SignalsHeld held;
  CleanUp();
}

}  // namespace host
