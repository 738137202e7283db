// One program started by this one, on every system the same way: with a pipe
// to its stdin or from its stdout, its other standard output on the null
// device and its stderr shared with this program's (or added to a file). On
// POSIX systems it leads a process group of its own, so that what it starts
// in turn ends with it (host::StopOnInterrupt ends the whole group).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChildProcess {
 public:
  enum class Pipe { kNone, kToStdin, kFromStdout };

  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // closes the pipe and waits for the program's end

  // Starts `args` (args[0] a path, or a name found on the PATH, where Windows
  // adds ".exe"). Returns false with a one-line reason; a program not on the
  // PATH is named as such. With `errorsTo` the program's stderr is added to
  // the end of that file instead.
  [[nodiscard]] bool Start(const std::vector<std::string>& args, Pipe pipe, std::string* error,
                           const std::string& errorsTo = {});
  bool Running() const { return process_ != kNone; }
  // The system's id of the running program (for host::StopOnInterrupt), or -1.
  int Id() const;

  // All of `size` bytes into the program's stdin; false once it has gone.
  [[nodiscard]] bool Write(const void* data, size_t size);
  // The program's stdout from here to its end.
  std::string ReadAll();
  // Closes this end of the pipe: the program sees the end of its input.
  void ClosePipe();
  // Waits for the program's end: its exit code, or -1 when it did not exit
  // by itself (a signal) or was never started.
  int Wait();
  // The same for at most `seconds`: a program still running then is ended,
  // its whole process group with it, and the result is kTimedOut.
  static constexpr int kTimedOut = -2;
  int Wait(int seconds);

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t process_ = kNone;  // the process id, or on Windows its handle
  intptr_t pipe_ = kNone;     // the file descriptor, or on Windows the handle
};
