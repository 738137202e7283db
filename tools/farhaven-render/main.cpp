// farhaven-render: the intro on the headless backend. It prints the intro's
// console output to stdout as UTF-8 and exits with the intro's exit code
// (2: bad options; 3: an output could not be written; 4: the run did not end
// within --max-frames; 130, 143 and 129: interrupted by SIGINT, SIGTERM or
// SIGHUP).
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless.h"
#include "driver/run_intro.h"
#include "host/child_process.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "pc/files.h"
#include "pc/memory.h"
#include "programs/option_help.h"
#include "render_args.h"
#include "render_options.h"
#include "viewer/options.h"

namespace {

// The run's length in frames, from a first run of this program that writes
// nothing (the runs are deterministic), so the video's progress bar knows its
// end. That run prints the count as the last line of its stdout; a run that
// would not end within --max-frames says so (exit 4) and the video is not
// begun: false then. A count that cannot be had is 0 (the bar shows none).
bool CountFrames(const headless::Options& options, const char* assets, const char* memory,
                 const std::vector<std::string>& passedOn, uint64_t* frames) {
  *frames = 0;
  std::vector<std::string> args = {
      Utf8FromPath(ExecutablePath()),     "--count-frames", "--menu-frames",
      std::to_string(options.menuFrames), "--hold-frames",  std::to_string(options.holdFrames)};
  for (uint64_t key : options.keyFrames) args.insert(args.end(), {"--key", std::to_string(key)});
  if (!options.sound) args.push_back("--no-sound");
  if (assets) args.insert(args.end(), {"--assets", assets});
  if (memory) args.insert(args.end(), {"--memory", memory});
  args.insert(args.end(), passedOn.begin(), passedOn.end());
  if (options.maxFrames != UINT64_MAX)
    args.insert(args.end(), {"--max-frames", std::to_string(options.maxFrames)});
  std::fflush(stdout);
  std::fflush(stderr);
  ChildProcess counting;
  std::string error;
  if (!counting.Start(args, ChildProcess::Pipe::kFromStdout, &error)) return true;
  int id = counting.Id();
  host::StopOnInterrupt(id);
  std::string output = counting.ReadAll();
  int code = counting.Wait();
  host::ForgetChild(id);
  if (code == 4) return false;  // it has said why
  if (!output.empty() && output.back() == '\n') output.pop_back();
  std::string_view last(output);
  last.remove_prefix(last.rfind('\n') == std::string_view::npos ? 0 : last.rfind('\n') + 1);
  if (!viewer::ReadNumber(last, frames)) *frames = 0;
  return true;
}

constexpr int kStartRun = -1;

// Reads the options and sets up the backend; returns kStartRun when the run
// can start, else the program's exit code. Everything it holds is released when it
// returns, since the run ends the program without coming back.
int Configure(const std::vector<std::string>& args) {
  RenderSettings settings;
  std::string error;
  if (!ReadRenderOptions({args.begin() + (args.empty() ? 0 : 1), args.end()}, &settings, &error)) {
    std::fprintf(stderr, "farhaven-render: %s (try --help)\n", error.c_str());
    return 2;
  }
  if (settings.help)
    return PrintOut("farhaven-render", HelpText(kRenderUsage, kRenderOptions)) ? 0 : 3;
  if (settings.version)
    return PrintOut("farhaven-render", "farhaven-render " FARHAVEN_VERSION "\n") ? 0 : 3;
  headless::Options& options = settings.options;
  const char* assets = settings.assets.empty() ? nullptr : settings.assets.c_str();
  const char* memoryText = settings.memoryText.empty() ? nullptr : settings.memoryText.c_str();
  if (assets) SetAssetSource(assets);
  if (memoryText) SetMemoryBudget(settings.memory);
  SetModuleRenderSettings(settings.sound);
  SetPace(settings.pace);
  std::string refused;
  std::error_code ec;
  std::filesystem::path input = std::filesystem::canonical(PathFromUtf8(AssetSourcePath()), ec);
  if (ec) input = PathFromUtf8(AssetSourcePath());
  if (!headless::CheckOutputs(options, {Utf8FromPath(input)}, &refused)) {
    std::fprintf(stderr, "farhaven-render: %s\n", Printable(refused).c_str());
    return 3;
  }
  if (!options.videoPath.empty() && !options.printFrameCount &&
      !CountFrames(options, assets, memoryText, settings.passedOn, &options.expectedFrames))
    return 4;
  if (!headless::ConfigureHeadless(options, &error)) {
    std::fprintf(stderr, "farhaven-render: %s\n", Printable(error).c_str());
    return 3;
  }
  return kStartRun;
}

}  // namespace

int main(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  host::EndOnInterrupt();
  UseBinaryStandardStreams();
  if (int code = Configure(CommandLineArguments(argc, argv)); code != kStartRun) return code;
  try {
    RunIntro();  // ends the program in BackendExit when the intro ends
  } catch (const headless::EarlyEnd& end) {
    return headless::EndEarly(end);
  }
}
