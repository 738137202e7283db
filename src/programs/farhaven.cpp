// farhaven: the intro in a window with sound, and the viewer's keys around it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "backends/sdl/sdl_backend.h"
#include "farhaven_options.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "option_help.h"
#include "pc/files.h"
#include "pc/module_player.h"
#include "pc/pace.h"
#include "viewer/look.h"
#include "viewer/moment.h"
#include "viewer/replay.h"
#include "viewer/sound_choice.h"

namespace {

void PrintHelp() {
  std::fputs(HelpText(kWindowUsage, kWindowOptions).c_str(), stdout);
  std::fputs(("\nkeys:\n" + RowsText(kWindowKeys)).c_str(), stdout);
}

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "farhaven: %s (try --help)\n", message.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = CommandLineArguments(argc, argv);
  viewer::RunPlan plan;
  bool paused = false;
  ModuleRenderSettings sound;
  std::string assets;
  Look look = Look::kSharp;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") {
      std::puts("farhaven " FARHAVEN_VERSION);
      return 0;
    }
    if (arg == "--paused") {
      paused = true;
      continue;
    }
    if (arg == "--look") {
      const char* value = i + 1 < args.size() ? args[++i].c_str() : "";
      if (LookFromName(value, &look)) continue;
      BadOption(std::string("--look takes ") + kLookNames + ", not \"" + value + "\"");
    }
    if (arg != "--start" && arg != "--assets" && !viewer::IsSoundOption(arg))
      BadOption("unknown option \"" + std::string(arg) + "\"");
    if (i + 1 >= args.size() || args[i + 1].empty()) BadOption(std::string(arg) + " needs a value");
    const std::string& value = args[++i];
    std::string error;
    if (arg == "--start") {
      viewer::Moment moment;
      if (!viewer::ParseMoment(value, &moment, &error)) BadOption("--start: " + error);
      plan.keys = viewer::DefaultKeys();
      if (moment.chapter.empty()) {
        plan.replayTo = moment.frame;
      } else {
        plan.survey = true;  // the chapter's frame comes from the default run itself
        plan.chapterName = moment.chapter;
      }
    } else if (arg == "--assets") {
      std::error_code ec;
      if (!host::IsRegularFile(value) && !std::filesystem::is_directory(PathFromUtf8(value), ec))
        BadOption("--assets: \"" + value + "\" is neither a file nor a folder");
      assets = value;
    } else if (!viewer::ReadSoundOption(arg, value, &sound, &error)) {
      BadOption(error);
    }
    if (arg == "--pace") {
      const char* value = i + 1 < args.size() ? args[++i].c_str() : "";
      Pace pace;
      if (PaceFromName(value, &pace)) {
        SetPace(pace);
        continue;
      }
      BadOption(std::string("--pace takes ") + kPaceNames + ", not \"" + value + "\"");
    }
  }
  if (!assets.empty()) SetAssetSource(assets.c_str());
  SetModuleRenderSettings(sound);
  SdlSetLook(look);
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  SdlBackendPlay(plan, paused);
}
