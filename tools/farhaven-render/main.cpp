// farhaven-render: the intro on the headless backend. It prints the intro's
// console output to stdout as UTF-8 and exits with the intro's exit code
// (2: bad options; 3: an output could not be written; 4: the run did not end
// within --max-frames; 130, 143 and 129: interrupted by SIGINT, SIGTERM or
// SIGHUP).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "pc/pace.h"
#include "programs/option_help.h"
#include "render_options.h"
#include "viewer/sound_choice.h"

namespace {

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "farhaven-render: %s (try --help)\n", message.c_str());
  std::exit(2);
}

// A run ends after about 8,600 frames with the default menu and hold: this is
// four times that.
constexpr uint64_t kDefaultMaxFrames = 35000;

uint64_t Number(std::string_view option, const char* text, uint64_t max) {
  uint64_t value = 0;
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value > max) {
    BadOption(std::string(option) + " needs a number from 0 to " + std::to_string(max) +
              ", not \"" + text + "\"");
  }
  return value;
}

// The run's length in frames, from a first run of this program that writes
// nothing (the runs are deterministic), so the video's progress bar knows its
// end. That run prints the count as the last line of its stdout; a run that
// would not end within --max-frames says so (exit 4) and the video is not
// begun.
uint64_t CountFrames(const headless::Options& options, const char* assets, const char* memory,
                     const std::vector<std::string>& passedOn) {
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
  if (!counting.Start(args, ChildProcess::Pipe::kFromStdout, &error)) return 0;
  int id = counting.Id();
  host::StopOnInterrupt(id);
  std::string output = counting.ReadAll();
  int code = counting.Wait();
  host::ForgetChild(id);
  if (code == 4) std::exit(4);  // it has said why
  if (!output.empty() && output.back() == '\n') output.pop_back();
  std::string_view last(output);
  last.remove_prefix(last.rfind('\n') == std::string_view::npos ? 0 : last.rfind('\n') + 1);
  uint64_t frames = 0;
  auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), frames);
  return ec == std::errc() && end == last.data() + last.size() ? frames : 0;
}

// Reads the options and sets up the backend; returns 0 when the run can
// start, else the program's exit code. Everything it holds is released when it
// returns, since the run ends the program without coming back.
int Configure(int argc, char** argv) {
  headless::Options options;
  const char* assets = nullptr;
  const char* memoryText = nullptr;
  bool memoryLimited = false;
  uint64_t memory = 0;
  bool firstGiven = false, lastGiven = false;
  const char* videoOnly = nullptr;      // an option that shapes the video
  uint64_t maxFrames = 0;               // 0: the default
  std::vector<std::string_view> given;  // the options given so far
  ModuleRenderSettings sound;
  std::vector<std::string> passedOn;  // the sound and pace options as given, for the counting run
  Pace pace = Pace::kHost;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (viewer::IsSoundOption(arg)) {
      if (std::find(given.begin(), given.end(), arg) != given.end())
        BadOption(std::string(arg) + " is given twice");
      given.push_back(arg);
      if (i + 1 >= argc || !*argv[i + 1]) BadOption(std::string(arg) + " needs a value");
      std::string error;
      if (!viewer::ReadSoundOption(arg, argv[i + 1], &sound, &error)) BadOption(error);
      passedOn.insert(passedOn.end(), {std::string(arg), argv[++i]});
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText(kRenderUsage, kRenderOptions).c_str(), stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      std::puts("farhaven-render " FARHAVEN_VERSION);
      std::exit(0);
    }
    if (arg == "--no-sound") {
      options.sound = false;
      continue;
    }
    if (arg == "--count-frames") {  // the run CountFrames starts
      options.printFrameCount = true;
      continue;
    }
    static constexpr std::string_view kWithValue[] = {
        "--frames", "--first",      "--last",          "--timeline",    "--wav",
        "--video",  "--key",        "--menu-frames",   "--hold-frames", "--memory",
        "--assets", "--hashes",     "--frame-times",   "--max-frames",  "--look",
        "--fps",    "--video-size", "--chapters-text", "--pace"};
    bool known = false;
    for (std::string_view o : kWithValue) known = known || arg == o;
    if (!known) BadOption("unknown option \"" + std::string(arg) + "\"");
    // Only --key takes more than one value; a second of any other would
    // silently win over the first.
    if (arg != "--key" && std::find(given.begin(), given.end(), arg) != given.end())
      BadOption(std::string(arg) + " is given twice");
    given.push_back(arg);
    if (i + 1 >= argc) BadOption(std::string(arg) + " needs a value");
    const char* value = argv[++i];
    if (!*value) BadOption(std::string(arg) + " needs a value");
    if (arg == "--frames") {
      options.framesDir = value;
    } else if (arg == "--first") {
      options.firstFrame = Number(arg, value, UINT64_MAX);
      firstGiven = true;
    } else if (arg == "--last") {
      options.lastFrame = Number(arg, value, UINT64_MAX);
      lastGiven = true;
    } else if (arg == "--timeline") {
      options.timelinePath = value;
    } else if (arg == "--wav") {
      options.wavPath = value;
    } else if (arg == "--video") {
      options.videoPath = value;
    } else if (arg == "--look") {
      if (!LookFromName(value, &options.video.look))
        BadOption(std::string("--look takes ") + kLookNames + ", not \"" + value + "\"");
      videoOnly = "--look";
    } else if (arg == "--fps") {
      if (!headless::VideoRateFromText(value, &options.video.rate))
        BadOption(std::string("--fps takes 70.086, 60 or 30, not \"") + value + "\"");
      videoOnly = "--fps";
    } else if (arg == "--video-size") {
      if (!headless::VideoSizeFromText(value, &options.video.width, &options.video.height))
        BadOption(std::string("--video-size takes WxH, both even, from 320x200 to 7680x4320, "
                              "not \"") +
                  value + "\"");
      videoOnly = "--video-size";
    } else if (arg == "--pace") {
      if (!PaceFromName(value, &pace))
        BadOption(std::string("--pace takes ") + kPaceNames + ", not \"" + value + "\"");
      passedOn.insert(passedOn.end(), {"--pace", value});
    } else if (arg == "--chapters-text") {
      options.chaptersTextPath = value;
    } else if (arg == "--hashes") {
      options.hashesPath = value;
    } else if (arg == "--frame-times") {
      options.frameTimesPath = value;
    } else if (arg == "--key") {
      options.keyFrames.push_back(Number(arg, value, UINT64_MAX));
    } else if (arg == "--menu-frames") {
      options.menuFrames = uint32_t(Number(arg, value, UINT32_MAX));
    } else if (arg == "--hold-frames") {
      options.holdFrames = uint32_t(Number(arg, value, UINT32_MAX));
    } else if (arg == "--memory") {
      memory = Number(arg, value, UINT64_MAX);
      memoryText = value;
      memoryLimited = true;
    } else if (arg == "--max-frames") {
      maxFrames = Number(arg, value, UINT64_MAX);
      if (maxFrames == 0) BadOption("--max-frames needs at least 1");
    } else {
      assets = value;
      std::FILE* file = host::IsRegularFile(value) ? OpenFile(PathFromUtf8(value), "rb") : nullptr;
      if (!file) BadOption(std::string("--assets: cannot read \"") + value + "\" as a file");
      std::fclose(file);
    }
  }
  if ((firstGiven || lastGiven) && options.framesDir.empty())
    BadOption("--first and --last go with --frames");
  if (options.firstFrame > options.lastFrame) BadOption("--first is after --last");
  if (videoOnly && options.videoPath.empty())
    BadOption(std::string(videoOnly) + " goes with --video");
  options.maxFrames =
      maxFrames ? maxFrames : kDefaultMaxFrames + options.menuFrames + options.holdFrames;
  // Frames up to --last are all that is asked when no output needs the whole run.
  options.stopAfterLast = lastGiven && options.timelinePath.empty() && options.wavPath.empty() &&
                          options.videoPath.empty() && options.hashesPath.empty() &&
                          options.chaptersTextPath.empty() && options.frameTimesPath.empty();

  if (assets) SetAssetSource(assets);
  if (memoryLimited) SetMemoryBudget(memory);
  SetModuleRenderSettings(sound);
  SetPace(pace);
  std::string refused;
  std::error_code ec;
  std::filesystem::path input = std::filesystem::canonical(PathFromUtf8(AssetSourcePath()), ec);
  if (ec) input = PathFromUtf8(AssetSourcePath());
  if (!headless::CheckOutputs(options, {Utf8FromPath(input)}, &refused)) {
    std::fprintf(stderr, "farhaven-render: %s\n", Printable(refused).c_str());
    return 3;
  }
  if (!options.videoPath.empty() && !options.printFrameCount)
    options.expectedFrames = CountFrames(options, assets, memoryText, passedOn);
  std::string error;
  if (!headless::ConfigureHeadless(options, &error)) {
    std::fprintf(stderr, "farhaven-render: %s\n", Printable(error).c_str());
    return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  host::EndOnInterrupt();
  UseBinaryStandardStreams();
  {
    std::vector<std::string> args = CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    if (int code = Configure(int(args.size()), pointers.data())) return code;
  }
  RunIntro();
}
