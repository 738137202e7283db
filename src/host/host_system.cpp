#include "host/host_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#include <timeapi.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <system_error>
#else
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

#include <thread>

namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view text) {
  return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Printable(std::string_view text) {
  std::string out;
  auto escape = [&out](unsigned char c) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : 0);
    if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      escape(c);
      escape(next);
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string Utf8FromPath(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32

namespace {

std::string Utf8FromWide(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(size_t(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
}

fs::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
  }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {

UINT startingCodePage = 0;  // the console's output code page before this program

void GiveBackCodePage() {
  SetConsoleOutputCP(startingCodePage);
}

// Whether `stream` leads anywhere: a window program started without a
// console or redirection has no handle behind its standard streams.
bool HasHandle(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return false;
  const HANDLE handle = HANDLE(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points `stream`, whose descriptor is `fd`, at the console.
void ToConsole(std::FILE* stream, int fd) {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const int opened = _open_osfhandle(intptr_t(console), _O_WRONLY | _O_BINARY);
  if (opened < 0) {
    CloseHandle(console);
    return;
  }
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
  // The C runtime may have left a window program's stream with no
  // descriptor at all (-2), which freopen refuses: it gets its own back.
  if (_fileno(stream) != fd) {
    stream->_file = fd;
    stream->_flag = _IOWRT;
  }
}

bool IsConsole(std::FILE* stream) {
  DWORD mode = 0;
  return HasHandle(stream) && GetConsoleMode(HANDLE(_get_osfhandle(_fileno(stream))), &mode);
}

}  // namespace

void UseBinaryStandardStreams() {
  // A window program started from a prompt writes its texts to that prompt's
  // console; a redirected stream stays where it was sent.
  // (Windows gives a window program no console; wine passes its parent's on.)
  const bool out = HasHandle(stdout), err = HasHandle(stderr);
  if ((!out || !err) && (GetConsoleWindow() || AttachConsole(ATTACH_PARENT_PROCESS))) {
    if (!out) ToConsole(stdout, 1);
    if (!err) ToConsole(stderr, 2);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The texts are UTF-8: a console shows them so while the program runs
  // (its own code page is usually an OEM one), and gets its own back after.
  // The C runtime hands an unbuffered stream to a console one byte at a
  // time, which the console cannot decode: a buffer gives it whole texts
  // (every text is flushed when it is complete, and at exit).
  bool console = false;
  for (std::FILE* stream : {stdout, stderr}) {
    if (!IsConsole(stream)) continue;
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 14);
    console = true;
  }
  if (console) {
    startingCodePage = GetConsoleOutputCP();
    if (startingCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(GiveBackCodePage);
  }
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2  // newer than mingw-w64's headers
#endif

namespace {

// A waitable timer of high resolution where Windows has them (10 1803 and
// later), one for each thread that sleeps; elsewhere a plain one, with the
// system's timer raised to 1 ms for as long as the program runs.
HANDLE SleepTimer() {
  thread_local HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (made) return made;
    static const bool raised = [] {
      timeBeginPeriod(1);
      std::atexit([] { timeEndPeriod(1); });
      return true;
    }();
    (void)raised;
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }();
  return timer;
}

}  // namespace

void SleepUntil(std::chrono::steady_clock::time_point when) {
  using namespace std::chrono;
  const auto left = when - steady_clock::now();
  if (left <= steady_clock::duration::zero()) return;
  HANDLE timer = SleepTimer();
  // Relative due times are negative, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -std::max<LONGLONG>(
      1, duration_cast<duration<LONGLONG, std::ratio<1, 10000000>>>(left).count());
  if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
  } else {
    std::this_thread::sleep_until(when);
  }
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

fs::path MakeTemporaryDirectory(const fs::path& parent, const std::string& prefix,
                                std::string* error) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    fs::path dir = parent / PathFromUtf8(name);
    if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *error = std::system_category().message(int(GetLastError()));
  return {};
}

#else

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

fs::path ExecutablePath() {
#if defined(__linux__)
  return "/proc/self/exe";
#elif defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);  // sets the size needed
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
  buffer.resize(std::strlen(buffer.c_str()));
  return fs::path(buffer);
#else
  return {};
#endif
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

void SleepUntil(std::chrono::steady_clock::time_point when) {
  std::this_thread::sleep_until(when);
}

bool UnderWine() {
  return false;
}

fs::path MakeTemporaryDirectory(const fs::path& parent, const std::string& prefix,
                                std::string* error) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    *error = std::strerror(errno);
    return {};
  }
  return fs::path(pattern);
}

#endif

unsigned UsableCores() {
#ifdef __linux__
  // The cores this process may run on (taskset and containers narrow them).
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return unsigned(CPU_COUNT(&set));
#endif
  unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}
