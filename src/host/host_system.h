// What differs between the systems the programs run on (Linux, Windows,
// macOS), each behind one function. Paths travel as UTF-8 text in the
// programs and become std::filesystem::path only here: the narrow strings of
// std::filesystem are the ANSI code page on Windows, which cannot name every
// file.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The path that UTF-8 `text` names, and the UTF-8 text of a path.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// `text` (a name, or a line that holds names) as it can be printed to a
// terminal: control characters, C0 and C1 (as UTF-8, C2 80 to C2 9F), as
// \xNN, so a crafted name sends no sequence to the terminal; the rest, UTF-8
// and the backslash of Windows paths among it, as it is.
std::string Printable(std::string_view text);

// std::fopen for a path that may hold any character; `mode` as for fopen.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// A path that opens the running program's own executable (on Linux
// /proc/self/exe, which stays the running file even when it is replaced).
// Empty when the system cannot say.
std::filesystem::path ExecutablePath();

// The command line as UTF-8 text, argv[0] first (Windows hands main its
// arguments in the ANSI code page; elsewhere they are taken as they are).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// stdin, stdout and stderr pass bytes as they are (Windows would turn every
// "\n" into "\r\n"), so every system prints the same bytes. On Windows a
// console shows them as the UTF-8 they are, and a window program started
// from a prompt writes to the prompt's console.
void UseBinaryStandardStreams();

// Makes a new directory, named `prefix` and a random suffix, inside `parent`,
// for this process alone. Returns it, or an empty path with the reason in
// `error`.
std::filesystem::path MakeTemporaryDirectory(const std::filesystem::path& parent,
                                             const std::string& prefix, std::string* error);

// The processor cores this program may use (at least 1).
unsigned UsableCores();

// Sleeps until `when`, to within a fraction of a millisecond, without
// spinning. (Windows' own sleeps last whole ticks of its timer, 15.6 ms
// unless raised, and the standard library turns the rest into Sleep(0).)
void SleepUntil(std::chrono::steady_clock::time_point when);

// True when a Windows program runs under wine, which passes its graphics on
// to the host's own.
bool UnderWine();
