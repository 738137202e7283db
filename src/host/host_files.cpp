// POSIX: open with O_EXCL for new files, fstat and stat for what a path is,
// rename for the final step, sigaction for SIGINT and SIGTERM. Windows: the
// same through CreateFileW (CREATE_NEW), GetFileInformationByHandle,
// MoveFileExW and a console control handler; the rest is shared.
#include "host/host_files.h"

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

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <vector>

#include "host/host_system.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// What an interrupt removes and stops, the latest first. Placed in static
// room and never destroyed, so a signal during the exit still finds them
// (empty by then: ReleaseLists gives their memory back at exit); changed
// only with the signals blocked, so the handler reads them whole without
// taking memory.
alignas(std::vector<std::string>) unsigned char removalsRoom[sizeof(std::vector<std::string>)];
alignas(std::vector<int>) unsigned char childrenRoom[sizeof(std::vector<int>)];
std::vector<std::string>& removals = *new (removalsRoom) std::vector<std::string>;
std::vector<int>& children = *new (childrenRoom) std::vector<int>;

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
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks the ending signals while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Only async-signal-safe calls: they run inside the handler too.
// The child leads a process group of its own (ChildProcess): the whole group
// ends, what it started included.
void StopChild(int pid) {
  kill(-pid_t(pid), SIGKILL);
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

// Reads the lists only: the handler runs it too, and exits after it.
void CleanUp() {
  for (int pid : children) StopChild(pid);
  for (size_t i = removals.size(); i-- > 0;) RemovePath(removals[i].c_str());
}

#ifdef _WIN32
BOOL WINAPI OnControl(DWORD event) {
  {
    SignalsHeld held;
    CleanUp();
  }
  ExitProcess(event == CTRL_C_EVENT ? 128 + SIGINT : 128 + SIGTERM);
}

volatile LONG noted = 0;

BOOL WINAPI NoteControl(DWORD event) {
  InterlockedCompareExchange(&noted, event == CTRL_C_EVENT ? SIGINT : SIGTERM, 0);
  return TRUE;
}
#else
void OnSignal(int signal) {
  CleanUp();
  _exit(128 + signal);
}

volatile sig_atomic_t noted = 0;

void NoteSignal(int signal) {
  if (!noted) noted = signal;
}

void Handle(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kEndingSignals) sigaction(signal, &action, nullptr);
}
#endif

std::string (*suffixSource)() = nullptr;

// Six letters and digits that differ from call to call and from process to
// process.
std::string UniqueSuffix() {
  if (suffixSource) return suffixSource();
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
std::FILE* OpenNewFile(const std::string& path, bool* taken, std::string* reason);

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

std::FILE* OpenNewFile(const std::string& path, bool* taken, std::string* reason) {
#ifdef _WIN32
  HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    *taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    *reason = ErrorText(code);
    return nullptr;
  }
  int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (!file && fd >= 0) _close(fd);
#else
  // O_EXCL: a name that is there, as a file or as a link, is never opened.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *taken = errno == EEXIST;
    *reason = std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
#endif
  if (!file) {
    *reason = std::strerror(errno);
    RemovePath(path.c_str());
  }
  return file;
}

// Opens the device or FIFO at `path` for writing, as it is.
std::FILE* OpenInPlace(const std::string& path, std::string* reason) {
#ifdef _WIN32
  std::FILE* file = OpenFile(PathFromUtf8(path), "wb");
#else
  std::FILE* file = nullptr;
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && !(file = fdopen(fd, "wb"))) close(fd);
#endif
  if (!file) *reason = std::strerror(errno);
  return file;
}

// The longest name the folder takes, in bytes.
size_t NameLimit(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
  return 255;  // UTF-16 units; as many bytes is never more
#else
  long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? size_t(limit) : 255;
#endif
}

// `name` cut to at most `bytes` bytes, not inside a UTF-8 sequence.
std::string CutName(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  size_t end = bytes;
  while (end > 0 && (uint8_t(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

bool ReadRegularFile(const std::string& path, uint64_t limit, const std::string& limitText,
                     std::vector<uint8_t>& data, std::string* reason) {
#ifdef _WIN32
  std::error_code ec;
  if (fs::is_directory(PathFromUtf8(path), ec)) {
    *reason = "is a folder";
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
    *reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    *reason = std::string("cannot read: ") + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *reason = "is a folder";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    *reason = "not a regular file";
    ok = false;
  } else if (uint64_t(st.st_size) > limit) {
    *reason = std::to_string(st.st_size) + " bytes, more than the " + limitText;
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
        *reason = std::string("cannot read: ") + std::strerror(errno);
        ok = false;
      } else if (n == 0) {
        data.resize(got);
        break;
      } else if (into == &extra) {
        if (data.size() >= limit) {
          *reason = "grew past the " + limitText + " while it was read";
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

namespace {

// "out/" as "out", "a/./b" as "a/b": for a name that is not there yet, so
// that its folder and name are what any spelling of it gives.
std::string NormalName(const std::string& path) {
  fs::path p = PathFromUtf8(path).lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return Utf8FromPath(p);
}

std::string LinkEnd(const std::string& path);

// For a name that is not there yet: the folders that are there resolved as
// the system resolves them (links, and ".." after a link from where the link
// leads), the rest normalised.
std::string ResolvedName(const std::string& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(PathFromUtf8(LinkEnd(path)), ec);
  return NormalName(ec ? LinkEnd(path) : Utf8FromPath(resolved));
}

// The path at the end of `path`'s links, followed as the system follows them
// (a relative link from the folder it is in), whether or not it is there.
std::string LinkEnd(const std::string& path) {
  fs::path target = PathFromUtf8(path);
  std::error_code ec;
  for (int depth = 0; depth < 40 && fs::is_symlink(target, ec); ++depth) {
    fs::path to = fs::read_symlink(target, ec);
    if (ec) break;
    target = to.is_absolute() ? to : target.parent_path() / to;
  }
  return Utf8FromPath(target);
}

// Whether `path` is written in place: a device, a FIFO or a pipe that is
// there (through any links, however the system names their end).
bool WrittenInPlace(const std::string& path) {
#ifdef _WIN32
  // NUL, CON and the like are devices, under any folder and with any
  // extension; a pipe is one too. Only a disk file is replaced by renaming.
  HANDLE h = CreateFileW(PathFromUtf8(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
#else
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
#endif
}

}  // namespace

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
  std::string normal = ResolvedName(path);
  id.name = Utf8FromPath(PathFromUtf8(normal).filename());
  FileIdentity folder;
  if (id.name.empty() || !FileIndex(FolderOf(normal), folder) || !folder.folder) return id;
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
  // A link to a name that is not there yet names what writing it would make.
  std::string normal = ResolvedName(path);
  id.name = Utf8FromPath(PathFromUtf8(normal).filename());
  if (id.name.empty() || stat(FolderOf(normal).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return id;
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

std::string OutputTarget(const std::string& path, bool* direct) {
  // Opened by the name given: the end of /dev/stdout's links may be a name
  // such as "pipe:[1234]", which only the system can open.
  *direct = WrittenInPlace(path);
  return *direct ? path : LinkEnd(path);
}

bool InFolder(const std::string& path, const std::string& folder, std::string* name) {
  std::error_code ec;
  fs::path within = fs::weakly_canonical(fs::absolute(PathFromUtf8(LinkEnd(path)), ec), ec);
  if (ec) return false;
  fs::path around = fs::weakly_canonical(fs::absolute(PathFromUtf8(NormalName(folder)), ec), ec);
  if (ec) return false;
  *name = Utf8FromPath(within.filename());
  fs::path up = within.parent_path();
  if (up == around) return true;
  // The same folder by another name (a bind mount, a hard-linked path).
  FileIdentity upId = IdentifyFile(Utf8FromPath(up)), folderId = IdentifyFile(folder);
  return upId.exists && folderId.exists && SameFile(upId, folderId);
}

bool CheckOutput(const std::string& path, std::string* reason) {
  bool direct = false;
  std::string target = OutputTarget(path, &direct);
  if (direct) {
#ifdef _WIN32
    return true;
#else
    if (access(target.c_str(), W_OK) == 0) return true;
    *reason = std::strerror(errno);
    return false;
#endif
  }
  PendingFile probe;  // made and removed again: the name can be written
  return probe.Create(path, reason);
}

void SetTemporarySuffixSource(std::string (*source)()) {
  suffixSource = source;
}

bool PendingFile::Create(const std::string& path, std::string* reason) {
  Discard();
  target_ = OutputTarget(path, &direct_);
  closed_ = false;
  if (direct_) {
    file_ = OpenInPlace(target_, reason);
    return file_ != nullptr;
  }
  std::string folder = FolderOf(target_);
  std::string base = Utf8FromPath(PathFromUtf8(target_).filename());
  // "." and "." and six: the name is shortened to fit, never the output's.
  size_t limit = NameLimit(folder);
  base = CutName(base, limit > 8 ? limit - 8 : 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp =
        Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8("." + base + "." + UniqueSuffix()));
    SignalsHeld held;
    bool taken = false;
    file_ = OpenNewFile(temp, &taken, reason);
    if (taken) continue;
    if (!file_) return false;
    temp_ = temp;
    RemoveOnInterrupt(temp_);
    return true;
  }
  *reason = "no free temporary name in " + folder;
  return false;
}

bool PendingFile::Close(std::string* reason) {
  if (!file_) return closed_ || !temp_.empty();
  errno = 0;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int error = errno;
  ok = std::fclose(file_) == 0 && ok;
  if (!error) error = errno;
  file_ = nullptr;
  closed_ = true;
  if (!ok) {
    *reason = std::strerror(error ? error : EIO);
    Discard();
  }
  return ok;
}

bool PendingFile::StillThere(std::string* reason) const {
  if (direct_ || temp_.empty()) return true;
  std::error_code ec;
  if (fs::is_regular_file(PathFromUtf8(temp_), ec)) return true;
  *reason = ec ? ec.message() : "its temporary file is gone";
  return false;
}

bool PendingFile::Commit(std::string* reason) {
  if (temp_.empty() && !direct_) {
    *reason = "not open";
    return false;
  }
  if (!Close(reason)) return false;
  if (direct_) return true;
  SignalsHeld held;
  if (!RenameOver(temp_, target_, reason)) {
    Discard();
    return false;
  }
  ForgetOnInterrupt(temp_);
  temp_.clear();
  return true;
}

PendingFile& PendingFile::operator=(PendingFile&& other) {
  if (this == &other) return *this;
  Discard();
  target_ = std::move(other.target_);
  temp_ = std::exchange(other.temp_, std::string());
  file_ = std::exchange(other.file_, nullptr);
  direct_ = other.direct_;
  closed_ = other.closed_;
  return *this;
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

bool RenameOver(const std::string& from, const std::string& to, std::string* reason) {
#ifdef _WIN32
  if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  *reason = ErrorText(GetLastError());
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *reason = std::strerror(errno);
#endif
  return false;
}

bool RenameAllOver(const std::vector<std::pair<std::string, std::string>>& moves,
                   std::string* failed, std::string* reason) {
  SignalsHeld held;
  bool ok = true;
  size_t done = 0;
  for (; done < moves.size() && ok; ++done) {
    ok = RenameOver(moves[done].first, moves[done].second, reason);
    if (!ok) *failed = moves[done].second;
  }
  // What was renamed is no longer the run's to remove.
  std::vector<std::string> renamed;
  for (size_t i = 0; i < done; ++i) renamed.push_back(moves[i].first);
  std::sort(renamed.begin(), renamed.end());
  std::erase_if(removals, [&](const std::string& path) {
    return std::binary_search(renamed.begin(), renamed.end(), path);
  });
  return ok;
}

bool MakeWorkFolder(const std::string& path, const std::string& stem, std::string* folder,
                    std::string* reason) {
  SignalsHeld held;
  std::string error;
  fs::path made = MakeTemporaryDirectory(PathFromUtf8(FolderOf(path)), "." + stem + "-", &error);
  if (made.empty()) {
    *reason = FolderOf(path) + ": cannot make a work folder: " + error;
    return false;
  }
  *folder = Utf8FromPath(made);
  RemoveOnInterrupt(*folder);
  return true;
}

void RemoveOnInterrupt(const std::string& path) {
  std::string copy = path;  // any memory taken before the signals are held
  SignalsHeld held;
  removals.push_back(std::move(copy));
}

void ForgetOnInterrupt(const std::string& path) {
  SignalsHeld held;
  for (size_t i = removals.size(); i-- > 0;) {
    if (removals[i] == path) {
      removals.erase(removals.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

void StopOnInterrupt(int pid) {
  SignalsHeld held;
  children.push_back(pid);
}

void ForgetChild(int pid) {
  SignalsHeld held;
  std::erase(children, pid);
}

namespace {

// At exit nothing is left to remove or stop: the lists' memory goes back.
void ReleaseLists() {
  SignalsHeld held;
  std::vector<std::string>().swap(removals);
  std::vector<int>().swap(children);
}

}  // namespace

void EndOnInterrupt() {
  std::atexit(ReleaseLists);
#ifdef _WIN32
  SetConsoleCtrlHandler(OnControl, TRUE);
#else
  {
    // Room taken now, so the lists seldom grow while the signals are held.
    SignalsHeld held;
    removals.reserve(256);
    children.reserve(16);
  }
  Handle(OnSignal);
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void NoteSignals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(NoteControl, TRUE);
#else
  Handle(NoteSignal);
#endif
}

int SignalNoted() {
  return int(noted);
}

void OpenClosedStandardStreams() {
#ifndef _WIN32
  // Opened in order, each takes the lowest free descriptor: the closed one.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
#endif
  // Windows keeps its standard handles apart from the files a program opens.
}

void AbandonOutputs() {
  SignalsHeld held;
  CleanUp();
}

}  // namespace host
