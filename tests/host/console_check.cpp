// farhaven-console-check: runs a program in a console of its own and prints,
// as UTF-8, the characters that console's screen then shows, read back from
// it: so the texts a program writes can be held against what it meant to
// show. The program ends on its own or is ended after SECONDS.
//   handles: the program gets the console's handles, as a console program
//            started from a prompt does;
//   none:    it gets no handles, as a window program started from a prompt
//            does, and must find the console itself.
// Windows only (scripts/wine-test.sh runs it under wine).
// Usage: farhaven-console-check SECONDS handles|none PROGRAM [ARGS...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr SHORT kColumns = 160;  // wide enough that no line of the programs wraps
constexpr SHORT kRows = 200;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr,
                      nullptr);
  return text;
}

// An argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

int Fail(const char* what) {
  std::fprintf(stderr, "farhaven-console-check: %s (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4 ||
      (std::wstring(argv[2]) != L"handles" && std::wstring(argv[2]) != L"none")) {
    std::fprintf(stderr, "usage: farhaven-console-check SECONDS handles|none PROGRAM [ARGS...]\n");
    return 2;
  }
  const DWORD waitMs = DWORD(_wtoi(argv[1])) * 1000;
  const bool handles = std::wstring(argv[2]) == L"handles";
  std::wstring command;
  for (int i = 3; i < argc; ++i) command += (i > 3 ? L" " : L"") + Quoted(argv[i]);

  // The report goes where this program's stdout went, not to the new console.
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return Fail("cannot make a console");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  const HANDLE keys =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE || keys == INVALID_HANDLE_VALUE)
    return Fail("cannot open the console");
  SetConsoleScreenBufferSize(screen, COORD{kColumns, kRows});
  // A prompt's usual code page, which cannot show the programs' texts.
  SetConsoleOutputCP(437);

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  if (handles) {
    start.hStdInput = keys;
    start.hStdOutput = screen;
    start.hStdError = screen;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, handles, 0, nullptr, nullptr,
                      &start, &process))
    return Fail("cannot start the program");
  if (WaitForSingleObject(process.hProcess, waitMs) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return Fail("cannot read the console");

  // Each row up to the cursor's, without the spaces that fill it.
  std::string text;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::vector<wchar_t> cells(size_t(info.dwSize.X));
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, cells.data(), DWORD(cells.size()), COORD{0, row},
                                     &read))
      return Fail("cannot read the console's characters");
    std::wstring line(cells.data(), read);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += Utf8(line) + "\n";
  }
  DWORD written = 0;
  WriteFile(report, text.data(), DWORD(text.size()), &written, nullptr);
  return written == text.size() ? 0 : 1;
}
