/*
 * Runs another program with at most one pipe to it, either into its stdin or out of its stdout,
 * and collects its exit code. The Win32 and the POSIX half follow the same course: Start sets
 * `process_` and `pipe_`, Write or ReadAll moves the data, ClosePipe ends it and Wait reaps the
 * child. Both fields hold kNone when there is nothing to release, so each handle is given up once.
 * A caller that feeds stdin has to close the pipe before it waits without a limit, or a child that
 * reads to the end of its input never exits.
 */
#include "host/child_process.h"

#ifdef _WIN32
#include <windows.h>

#include "host/host_system.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;
#endif

// The pipe goes first: a child still reading then sees the end of its input, and one blocked on a
// full pipe gets an error. The other way round, the unlimited Wait could hang.
ChildProcess::~ChildProcess() {
  ClosePipe();
  if (Running()) Wait();
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
  return PathFromUtf8(utf8).wstring();
}

std::string Reason(DWORD code) {
  return std::system_category().message(int(code));
}

// One argument as the C runtime's parser reads it back: in quotes, with the
// backslashes before a quote (or before the closing quote) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs the quotes too, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows. One before a quote becomes three: two that
    // read back as one, and a third that escapes the quote.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // An argument `a b\` has to end in two backslashes, or the closing quote would be taken as part
  // of it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A program named without a folder is looked for on the PATH alone (not in
// the current folder, where CreateProcess would look first).
bool FindProgram(const std::string& name, std::wstring* path, std::string* error) {
  std::wstring wide = Wide(name);
  // A name with a folder or a drive is taken as given; if it does not exist, CreateProcessW
  // reports that.
  if (wide.find_first_of(L"\\/:") != std::wstring::npos) {
    *path = wide;
    return true;
  }
  std::wstring search(32768, L'\0');
  DWORD length = GetEnvironmentVariableW(L"PATH", search.data(), DWORD(search.size()));
  // The length is 0 for a missing PATH and the needed size for one too long; both leave the search
  // empty, and the program counts as not found.
  search.resize(length < search.size() ? length : 0);
  std::wstring found(32768, L'\0');
  length = search.empty() ? 0
                          : SearchPathW(search.c_str(), wide.c_str(), L".exe", DWORD(found.size()),
                                        found.data(), nullptr);
  // A length not below the buffer size is the size SearchPathW would need, so `found` holds no
  // path then.
  if (length == 0 || length >= found.size()) {
    std::string exe = name;
    if (exe.size() < 4 || _stricmp(exe.c_str() + exe.size() - 4, ".exe") != 0) exe += ".exe";
    *error = exe + " is not on the PATH";
    return false;
  }
  found.resize(length);
  *path = found;
  return true;
}

HANDLE OpenNullDevice(bool forWriting) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", forWriting ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// With append access alone, each write lands at the end of the file, so earlier text stays. If the
// file cannot be opened, the child gets our stderr, and failing that the null device.
HANDLE InheritableStderr(const std::string& errorsTo) {
  if (!errorsTo.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file =
        CreateFileW(Wide(errorsTo).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
  }
  // A duplicate, because our own handle may not be inheritable and because Start closes what it
  // gets from here.
  HANDLE own = GetStdHandle(STD_ERROR_HANDLE), copy = INVALID_HANDLE_VALUE;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return OpenNullDevice(true);
  return copy;
}

}  // namespace

// `args` must hold at least the program. The path found goes to CreateProcessW separately from the
// command line, so no second search takes place.
bool ChildProcess::Start(const std::vector<std::string>& args, Pipe pipe, std::string* error,
                         const std::string& errorsTo) {
  std::wstring program;
  if (!FindProgram(args[0], &program, error)) return false;
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(arg));
  }

  // The child's three standard handles: the pipe's end where there is one,
  // else the null device, and stderr. They are the only handles it inherits.
  HANDLE ours = nullptr, theirs = nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (pipe != Pipe::kNone) {
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
      *error = "cannot make a pipe: " + Reason(GetLastError());
      return false;
    }
    ours = pipe == Pipe::kToStdin ? write : read;
    theirs = pipe == Pipe::kToStdin ? read : write;
    // CreatePipe made both ends inheritable. A child with a copy of the write end of its own stdin
    // would never see that input end.
    SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE input = pipe == Pipe::kToStdin ? theirs : OpenNullDevice(false);
  HANDLE output = pipe == Pipe::kFromStdout ? theirs : OpenNullDevice(true);
  HANDLE errors = InheritableStderr(errorsTo);
  HANDLE handles[] = {input, output, errors};

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = errors;
  SIZE_T listSize = 0;
  // This first call only asks for the size of the list; it is expected to fail.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> list(listSize);
  startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  bool ready =
      InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &listSize) &&
      UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                handles, sizeof handles, nullptr, nullptr);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  // Inheritance has to be on for the handle list to work.
  bool started = ready && CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                         EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                         &startup.StartupInfo, &info);
  // Taken before the cleanup, whose calls may replace the error code.
  DWORD failure = GetLastError();
  if (ready) DeleteProcThreadAttributeList(startup.lpAttributeList);
  // Also closes our copy of the child's pipe end. If it stayed open for writing, ReadAll would
  // never reach the end.
  for (HANDLE h : handles) CloseHandle(h);
  if (!started) {
    if (ours) CloseHandle(ours);
    *error = "cannot run " + args[0] + ": " + Reason(failure);
    return false;
  }
  CloseHandle(info.hThread);
  process_ = intptr_t(info.hProcess);
  pipe_ = ours ? intptr_t(ours) : kNone;
  return true;
}

int ChildProcess::Id() const {
  return Running() ? int(GetProcessId(HANDLE(process_))) : -1;
}

// WriteFile takes a 32-bit size, so larger data goes in pieces of at most 1 GiB. Without a pipe
// the result is true only for 0 bytes.
bool ChildProcess::Write(const void* data, size_t size) {
  auto* bytes = static_cast<const char*>(data);
  while (size > 0 && pipe_ != kNone) {
    DWORD chunk = size > 1u << 30 ? 1u << 30 : DWORD(size), written = 0;
    if (!WriteFile(HANDLE(pipe_), bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return size == 0;
}

std::string ChildProcess::ReadAll() {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // Once the child's end is closed and the pipe is empty, ReadFile fails; that is the normal way
  // out.
  while (pipe_ != kNone && ReadFile(HANDLE(pipe_), buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  return text;
}

void ChildProcess::ClosePipe() {
  if (pipe_ == kNone) return;
  CloseHandle(HANDLE(pipe_));
  pipe_ = kNone;
}

int ChildProcess::Wait() {
  return Wait(-1);
}

// A negative `seconds` waits without a limit. -1 stands for no process or a failed wait.
int ChildProcess::Wait(int seconds) {
  if (!Running()) return -1;
  HANDLE process = HANDLE(process_);
  DWORD code = DWORD(-1);
  DWORD waited = WaitForSingleObject(process, seconds < 0 ? INFINITE : DWORD(seconds) * 1000);
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(process, 1);
    // Termination is not immediate, so the process is waited for again before its handle is
    // closed.
    WaitForSingleObject(process, INFINITE);
    code = DWORD(kTimedOut);
  } else if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) {
    code = DWORD(-1);
  }
  CloseHandle(process);
  process_ = kNone;
  return int(code);
}

#else

bool ChildProcess::Start(const std::vector<std::string>& args, Pipe pipe, std::string* error,
                         const std::string& errorsTo) {
  std::vector<char*> argv;
  // The pointers borrow from `args`, which outlives the spawn call; the cast only satisfies the
  // argv type.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Both ends close on exec, so no other child holds the pipe open; the
  // child's own end is put in place by dup2, which clears that flag.
  int fds[2] = {-1, -1};
  if (pipe != Pipe::kNone) {
    if (::pipe(fds) != 0) {
      *error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  }
  // pipe() puts the read end in fds[0]. With Pipe::kNone both are -1 and stay unused.
  int theirs = pipe == Pipe::kToStdin ? fds[0] : fds[1];
  int ours = pipe == Pipe::kToStdin ? fds[1] : fds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipe == Pipe::kToStdin) {
    posix_spawn_file_actions_adddup2(&actions, theirs, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (pipe == Pipe::kFromStdout) {
    posix_spawn_file_actions_adddup2(&actions, theirs, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (!errorsTo.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorsTo.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child leads a process group of its own, numbered like its pid. Wait relies on this to kill
  // the programs it started along with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  // posix_spawnp searches the PATH itself and returns the error number, so the messages below use
  // `rc` and not errno.
  int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // As long as we held the child's write end, ReadAll would wait for an end that never comes.
  if (pipe != Pipe::kNone) close(theirs);
  if (rc != 0) {
    if (pipe != Pipe::kNone) close(ours);
    if (rc == ENOENT && args[0].find('/') == std::string::npos) {
      *error = args[0] + " is not on the PATH";
    } else {
      *error = "cannot run " + args[0] + ": " + std::strerror(rc);
    }
    return false;
  }
  // A program that ends early shows as a failed write, not as SIGPIPE.
  if (pipe == Pipe::kToStdin) std::signal(SIGPIPE, SIG_IGN);
  process_ = pid;
  pipe_ = pipe != Pipe::kNone ? ours : kNone;
  return true;
}

int ChildProcess::Id() const {
  return Running() ? int(process_) : -1;
}

// A pipe may take only part of the data, so the loop goes on from where it stopped; a call broken
// off by a signal is repeated.
bool ChildProcess::Write(const void* data, size_t size) {
  auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0 && pipe_ != kNone) {
    ssize_t n = write(int(pipe_), bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return size == 0;
}

// Reads until the child's end is closed. A read error ends it too, and the text so far is
// returned. Call it before Wait: a child whose output fills the pipe cannot exit until someone
// reads.
std::string ChildProcess::ReadAll() {
  std::string text;
  char buffer[4096];
  while (pipe_ != kNone) {
    ssize_t n = read(int(pipe_), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  return text;
}

void ChildProcess::ClosePipe() {
  if (pipe_ == kNone) return;
  close(int(pipe_));
  pipe_ = kNone;
}

int ChildProcess::Wait() {
  return Wait(-1);
}

// Same results as the Win32 version. With 0 seconds, a child that is still running at the first
// check is killed.
int ChildProcess::Wait(int seconds) {
  if (!Running()) return -1;
  int status = 0;
  pid_t pid = pid_t(process_);
  // Cleared before the wait, so that on every way out the pid is not used again; once reaped, the
  // system may give it to another process.
  process_ = kNone;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // A blocking waitpid never returns 0, so the deadline, which lies in the past for negative
    // `seconds`, is not looked at then.
    pid_t done = waitpid(pid, &status, seconds < 0 ? 0 : WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (done == 0) {
      // waitpid has no timeout of its own, hence a check every 10 ms.
      if (std::chrono::steady_clock::now() >= deadline) {
        // The minus sign addresses the whole group set up in Start. The child must still be
        // reaped, or it would remain as a zombie.
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return kTimedOut;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // exit(3) gives 3; a child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
