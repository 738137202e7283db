// farhaven-host-check: the functions that differ between systems, checked
// on the system the program runs on (natively through ctest, and the Windows
// build under wine). It starts itself as the child process whose arguments,
// stdin and exit code it then checks. Prints one line per failure; exit code 0
// when everything holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/child_process.h"
#include "host/host_system.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::printf("FAILED: %s\n", what.c_str());
  ++failures;
}

// Arguments a command line must carry through unchanged: spaces, quotes,
// backslashes before quotes and at the end, an empty one, and letters
// outside ASCII.
const std::vector<std::string> kAwkwardArguments = {
    "plain",           "two words", "",          "say \"hi\"",
    "C:\\my folder\\", "a\\\\\"b",  "tab\there", "caf\xC3\xA9 \xE2\x96\xA0"};

constexpr size_t kStdinBytes = 3'000'000;  // more than any pipe holds at once

std::string Self() {
  return Utf8FromPath(ExecutablePath());
}

void CheckArguments() {
  std::vector<std::string> args = {Self(), "--echo-arguments"};
  args.insert(args.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());
  ChildProcess child;
  std::string error;
  Check(child.Start(args, ChildProcess::Pipe::kFromStdout, &error), "starting itself: " + error);
  std::string output = child.ReadAll();
  Check(child.Wait() == 7, "the child's exit code is 7");
  std::string expected;
  for (const std::string& arg : kAwkwardArguments) expected += "[" + arg + "]\n";
  Check(output == expected, "the arguments come back unchanged: got\n" + output);
}

void CheckStdin() {
  ChildProcess child;
  std::string error;
  Check(child.Start({Self(), "--count-stdin", std::to_string(kStdinBytes)},
                    ChildProcess::Pipe::kToStdin, &error),
        "starting itself with a pipe to its stdin: " + error);
  std::vector<char> block(kStdinBytes / 3, 'x');
  bool written = true;
  for (int i = 0; i < 3; ++i) written = written && child.Write(block.data(), block.size());
  Check(written, "writing into the child's stdin");
  child.ClosePipe();
  Check(child.Wait() == 0, "the child read every byte and then the end of its input");

  // A child that stops reading: writing fails, and this program lives on.
  ChildProcess quitter;
  Check(quitter.Start({Self(), "--exit", "5"}, ChildProcess::Pipe::kToStdin, &error),
        "starting itself again: " + error);
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i) failed = !quitter.Write(block.data(), block.size());
  Check(failed, "writing to a child that has ended fails");
  Check(quitter.Wait() == 5, "the ended child's exit code is 5");
}

void CheckMissingProgram() {
  ChildProcess child;
  std::string error;
  Check(!child.Start({"farhaven-no-such-program"}, ChildProcess::Pipe::kNone, &error),
        "a program that is nowhere does not start");
#ifdef _WIN32
  const char* expected = "farhaven-no-such-program.exe is not on the PATH";
#else
  const char* expected = "farhaven-no-such-program is not on the PATH";
#endif
  Check(error == expected, "the reason names the PATH: " + error);
  Check(!child.Running() && child.Wait() == -1, "a child that never started has no exit code");
}

void CheckFiles(const fs::path& work) {
  // A name outside ASCII and outside any code page: written, found and read.
  std::string name = "\xE2\x96\xA0 caf\xC3\xA9 \xE6\x97\xA5.bin";
  fs::path path = work / PathFromUtf8(name);
  std::FILE* out = OpenFile(path, "wb");
  Check(out != nullptr, "creating " + name);
  if (out) {
    std::fputs("a\nb\n", out);
    std::fclose(out);
  }
  Check(fs::file_size(path) == 4, "binary files keep \"\\n\" as one byte");
  bool listed = false;
  for (const auto& entry : fs::directory_iterator(work))
    listed = listed || Utf8FromPath(entry.path().filename()) == name;
  Check(listed, "the folder lists " + name + " by its UTF-8 name");
  std::FILE* in = OpenFile(path, "rb");
  char text[8] = {};
  Check(in && std::fread(text, 1, sizeof text, in) == 4 && std::strcmp(text, "a\nb\n") == 0,
        "reading " + name + " back");
  if (in) std::fclose(in);

  std::string error;
  fs::path first = MakeTemporaryDirectory(work, ".check-", &error);
  fs::path second = MakeTemporaryDirectory(work, ".check-", &error);
  Check(!first.empty() && !second.empty() && first != second && fs::is_directory(first) &&
            fs::is_directory(second),
        "two temporary folders, each new: " + error);
  fs::path none = MakeTemporaryDirectory(work / "missing", ".check-", &error);
  Check(none.empty() && !error.empty(), "no temporary folder inside a missing one");

  std::FILE* self = OpenFile(ExecutablePath(), "rb");
  Check(self != nullptr, "the executable's own path opens it");
  if (self) std::fclose(self);
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  if (args.size() >= 2 && args[1] == "--echo-arguments") {
    for (size_t i = 2; i < args.size(); ++i) std::printf("[%s]\n", args[i].c_str());
    return 7;
  }
  if (args.size() == 3 && args[1] == "--count-stdin") {
    size_t total = 0, n = 0;
    char buffer[65536];
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) total += n;
    return total == std::stoull(args[2]) ? 0 : 1;
  }
  if (args.size() == 3 && args[1] == "--exit") return std::stoi(args[2]);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: farhaven-host-check WORK_FOLDER\n");
    return 2;
  }

  fs::path work = PathFromUtf8(args[1]);
  fs::remove_all(work);
  fs::create_directories(work);
  CheckArguments();
  CheckStdin();
  CheckMissingProgram();
  CheckFiles(work);
  fs::remove_all(work);
  std::printf("%s\n", failures ? "farhaven-host-check: FAILED" : "farhaven-host-check: ok");
  return failures ? 1 : 0;
}
