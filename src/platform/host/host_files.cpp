// POSIX: open with O_EXCL for new files, fstat and stat for what a path is,
// rename for the final step, sigaction for SIGINT and SIGTERM. Windows: the
// same through CreateFileW (CREATE_NEW), GetFileInformationByHandle,
// MoveFileExW and a console control handler; the rest is shared.
#include "platform/host/host_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/host/host_system.h"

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
int children[kChildren];

#ifdef _WIN32
// The console's control handler runs on a thread of its own: a lock (taken
// again by the thread that holds it) keeps it from the lists while they
// change.
CRITICAL_SECTION& ListsLock() {
  static struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return lock.section;
}

class SignalsHeld {
 public:
  SignalsHeld() { EnterCriticalSection(&ListsLock()); }
  ~SignalsHeld() { LeaveCriticalSection(&ListsLock()); }
};

void StopChild(int pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
  if (!process) return;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
}

void RemovePath(const char* path) {
  std::wstring wide = PathFromUtf8(path).wstring();
  if (!DeleteFileW(wide.c_str())) RemoveDirectoryW(wide.c_str());
}

int ProcessId() {
  return _getpid();
}
#else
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

// Only async-signal-safe calls: they run inside the handler too.
void StopChild(int pid) {
  kill(pid_t(pid), SIGKILL);
  while (waitpid(pid_t(pid), nullptr, 0) < 0 && errno == EINTR) {
  }
}

void RemovePath(const char* path) {
  if (unlink(path) != 0 && errno != ENOENT) rmdir(path);
}

int ProcessId() {
  return int(getpid());
}
#endif

void CleanUp() {
  for (int& pid : children) {
    if (pid <= 0) continue;
    StopChild(pid);
    pid = 0;
  }
  for (int i = kSlots - 1; i >= 0; --i) {
    if (!removalUsed[i]) continue;
    RemovePath(removals[i]);
    removalUsed[i] = false;
  }
}

#ifdef _WIN32
BOOL WINAPI OnControl(DWORD event) {
  {
    SignalsHeld held;
    CleanUp();
  }
  ExitProcess(event == CTRL_C_EVENT ? 128 + SIGINT : 128 + SIGTERM);
}
#else
void OnSignal(int signal) {
  CleanUp();
  _exit(128 + signal);
}
#endif

// Six letters and digits that differ from call to call and from process to
// process.
std::string UniqueSuffix() {
  static uint64_t counter = 0;
  uint64_t x =
      uint64_t(ProcessId()) << 32 ^ uint64_t(std::time(nullptr)) ^ ++counter * 0x9E3779B97F4A7C15u;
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
  std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
  return folder.empty() ? "." : folder;
}

// Creates `path` as a new file for writing; `taken` when a file of that name
// is there already.
std::FILE* OpenNewFile(const std::string& path, bool& taken, std::string& reason);

#ifdef _WIN32
// The volume and file index of what `path` names, folders too.
bool FileIndex(const std::string& path, FileIdentity& id) {
  HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return false;
  id.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  id.device = info.dwVolumeSerialNumber;
  id.inode = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

std::string ErrorText(DWORD code) {
  // The messages the C library gives for the usual cases, as on POSIX.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::strerror(ENOENT);
  if (code == ERROR_ACCESS_DENIED) return std::strerror(EACCES);
  return std::system_category().message(int(code));
}
#endif

std::FILE* OpenNewFile(const std::string& path, bool& taken, std::string& reason) {
#ifdef _WIN32
  HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    reason = "cannot write: " + ErrorText(code);
    return nullptr;
  }
  int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!file && fd >= 0) _close(fd);
#else
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    taken = errno == EEXIST;
    reason = std::string("cannot write: ") + std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
#endif
  if (!file) {
    reason = std::string("cannot write: ") + std::strerror(errno);
    RemovePath(path.c_str());
  }
  return file;
}

}  // namespace

bool ReadRegularFile(const std::string& path, uint64_t limit, const std::string& limitText,
                     std::vector<uint8_t>& data, std::string& reason) {
#ifdef _WIN32
  std::error_code ec;
  if (fs::is_directory(PathFromUtf8(path), ec)) {
    reason = "is a folder";
    return false;
  }
  int fd = _wopen(PathFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  struct _stat64 st;
  auto fstat = [](int file, struct _stat64* status) { return _fstat64(file, status); };
  auto read = [](int file, void* into, size_t size) { return _read(file, into, unsigned(size)); };
  auto close = [](int file) { return _close(file); };
#else
  // Not blocking: opening a pipe would otherwise wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
#endif
  if (fd < 0) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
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
      auto n = read(fd, into, want);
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

#ifdef _WIN32
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(PathFromUtf8(path), ec);
}

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  if (FileIndex(path, id)) {
    id.known = id.exists = true;
    return id;
  }
  id.name = Utf8FromPath(PathFromUtf8(path).filename());
  FileIdentity folder;
  if (id.name.empty() || !FileIndex(FolderOf(path), folder) || !folder.folder) return id;
  id.known = true;
  id.device = folder.device;
  id.inode = folder.inode;
  return id;
}
#else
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
  id.name = Utf8FromPath(PathFromUtf8(path).filename());
  if (id.name.empty() || stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return id;
  id.known = true;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  return id;
}
#endif

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
         a.name == b.name;
}

bool PendingFile::Create(const std::string& path, std::string& reason) {
  Discard();
  path_ = path;
  std::string folder = FolderOf(path);
  std::string base = Utf8FromPath(PathFromUtf8(path).filename());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp =
        Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8("." + base + "." + UniqueSuffix()));
    SignalsHeld held;
    bool taken = false;
    file_ = OpenNewFile(temp, taken, reason);
    if (taken) continue;
    if (!file_) return false;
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
  if (!RenameOver(temp_, path_, reason)) {
    reason = "cannot write: " + reason;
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
  RemovePath(temp_.c_str());
  ForgetOnInterrupt(temp_);
  temp_.clear();
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
#ifdef _WIN32
  if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  reason = ErrorText(GetLastError());
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
#endif
  return false;
}

bool MakeWorkFolder(const std::string& path, const std::string& stem, std::string& folder,
                    std::string& reason) {
  SignalsHeld held;
  std::string error;
  fs::path made = MakeTemporaryDirectory(PathFromUtf8(FolderOf(path)), "." + stem + "-", &error);
  if (made.empty()) {
    reason = FolderOf(path) + ": cannot make a working folder: " + error;
    return false;
  }
  folder = Utf8FromPath(made);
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
  for (int& slot : children) {
    if (slot <= 0) {
      slot = pid;
      return;
    }
  }
}

void ForgetChild(int pid) {
  SignalsHeld held;
  for (int& slot : children) {
    if (slot == pid) slot = 0;
  }
}

void EndOnInterrupt() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnControl, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void AbandonOutputs() {
  SignalsHeld held;
  CleanUp();
}

}  // namespace host
