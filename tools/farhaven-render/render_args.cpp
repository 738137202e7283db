// ReadRenderOptions (render_args.h).
#include "render_args.h"

#include <cstdio>
#include <string_view>

#include "backends/headless/video_settings.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "render_options.h"
#include "viewer/look.h"
#include "viewer/options.h"
#include "viewer/sound_choice.h"

namespace {

// A run ends after about 8,600 frames with the default menu and hold: this is
// four times that.
constexpr uint64_t kDefaultMaxFrames = 35000;

}  // namespace

// Two stages: the loop stores the options one by one in a local RenderSettings, then the checks
// that need several options together run, so `--fps` may come before or after `--video`.
// `*settings` is assigned only at the end; on false it keeps what the caller had and only `*error`
// tells what happened.
bool ReadRenderOptions(const std::vector<std::string>& args, RenderSettings* settings,
                       std::string* error) {
  std::vector<viewer::GivenOption> given;
  if (!viewer::ReadOptions(args, kRenderOptions, kRenderUnlistedOptions, &given, error))
    return false;
  RenderSettings read;
  headless::Options& options = read.options;
  // Holds the last such option met, for the error text: `--look` then `--fps` without `--video` is
  // refused naming `--fps`.
  const char* videoOnly = nullptr;  // an option that shapes the video
  uint64_t maxFrames = 0;           // 0: the default
  for (const viewer::GivenOption& option : given) {
    const std::string_view name = option.row->name;
    const std::string& value = option.value;
    if (name == "--help") {
      read.help = true;
    } else if (name == "--version") {
      read.version = true;
    } else if (name == "--no-sound") {
      // Not added to passedOn: CountFrames derives the flag from options.sound and would otherwise
      // pass it twice.
      options.sound = false;
    } else if (name == "--count-frames") {  // the run CountFrames starts
      options.printFrameCount = true;
    } else if (viewer::IsSoundOption(name)) {
      if (!viewer::ReadSoundOption(name, value, &read.sound, error)) return false;
      // Name and value go in as two arguments, since CountFrames appends passedOn unchanged to the
      // child's command line.
      read.passedOn.insert(read.passedOn.end(), {std::string(name), value});
    } else if (name == "--frames") {
      options.framesDir = value;
    } else if (name == "--first" || name == "--last") {
      (name == "--first" ? options.firstFrame : options.lastFrame) = option.number;
    } else if (name == "--timeline") {
      options.timelinePath = value;
    } else if (name == "--wav") {
      options.wavPath = value;
    } else if (name == "--video") {
      options.videoPath = value;
    } else if (name == "--look") {
      if (!LookFromName(value, &options.video.look)) {
        *error = viewer::Refusal(*option.row, value);
        return false;
      }
      videoOnly = "--look";
    } else if (name == "--fps") {
      if (!headless::VideoRateFromText(value, &options.video.rate)) {
        *error = viewer::Refusal(*option.row, value);
        return false;
      }
      videoOnly = "--fps";
    } else if (name == "--video-size") {
      if (!headless::VideoSizeFromText(value, &options.video.width, &options.video.height)) {
        *error =
            "--video-size takes WxH, both even, from 320x200 to 7680x4320, not \"" + value + "\"";
        return false;
      }
      videoOnly = "--video-size";
    } else if (name == "--pace") {
      if (!PaceFromName(value, &read.pace)) {
        *error = viewer::Refusal(*option.row, value);
        return false;
      }
      read.passedOn.insert(read.passedOn.end(), {"--pace", value});
    } else if (name == "--chapters-text") {
      options.chaptersTextPath = value;
    } else if (name == "--hashes") {
      options.hashesPath = value;
    } else if (name == "--frame-times") {
      options.frameTimesPath = value;
    } else if (name == "--key") {
      options.keyFrames.push_back(option.number);
    } else if (name == "--menu-frames" || name == "--hold-frames") {
      (name == "--menu-frames" ? options.menuFrames : options.holdFrames) = uint32_t(option.number);
    } else if (name == "--memory") {
      // Configure tests the text, not the number, to decide whether there is a limit, so both must
      // be set together.
      read.memory = option.number;
      read.memoryText = value;
    } else if (name == "--max-frames") {
      maxFrames = option.number;
    } else {  // --assets
      // Opened only to prove it can be read; the path is what is kept. Being the final else, this
      // branch also receives any option row that has no branch above, so a new row needs its own.
      std::FILE* file = host::IsRegularFile(value) ? OpenFile(PathFromUtf8(value), "rb") : nullptr;
      if (!file) {
        *error = "--assets: cannot read \"" + value + "\" as a file";
        return false;
      }
      std::fclose(file);
      read.assets = value;
    }
  }
  // Asked of the list because a number equal to the default would not show that it was typed.
  // lastGiven also decides stopAfterLast: `--frames out --last 100` sets it, adding `--wav` clears
  // it.
  const bool firstGiven = viewer::Given(given, "--first"),
             lastGiven = viewer::Given(given, "--last");
  // Help and version are answered before the outputs are used, so an inconsistent command line
  // still gets them.
  if (!read.help && !read.version) {
    if ((firstGiven || lastGiven) && options.framesDir.empty()) {
      *error = "--first and --last go with --frames";
      return false;
    }
    // Equal numbers pass. With only one of the two given, it is compared with the other's default.
    if (options.firstFrame > options.lastFrame) {
      *error = "--first is after --last";
      return false;
    }
    if (videoOnly && options.videoPath.empty()) {
      *error = std::string(videoOnly) + " goes with --video";
      return false;
    }
  }
  // Computed after the loop because the menu and hold may come later on the command line: 1000 and
  // 500 give 35000 + 1500 = 36500. The sum is 64-bit, so large 32-bit counts cannot wrap.
  options.maxFrames =
      maxFrames ? maxFrames : kDefaultMaxFrames + options.menuFrames + options.holdFrames;
  // Frames up to --last are all that is asked when no output needs the whole run.
  options.stopAfterLast = lastGiven && options.timelinePath.empty() && options.wavPath.empty() &&
                          options.videoPath.empty() && options.hashesPath.empty() &&
                          options.chaptersTextPath.empty() && options.frameTimesPath.empty();
  *settings = std::move(read);
  // `options` refers into `read`, now moved from: further settings must be made before the move.
  return true;
}
