// ReadWindowOptions (window_options.h).
#include "window_options.h"

#include <filesystem>

#include "farhaven_options.h"
#include "host/host_files.h"
#include "host/host_system.h"
#include "viewer/moment.h"
#include "viewer/options.h"
#include "viewer/sound_choice.h"

bool ReadWindowOptions(const std::vector<std::string>& args, WindowSettings* settings,
                       std::string* error) {
  std::vector<viewer::GivenOption> given;
  if (!viewer::ReadOptions(args, kWindowOptions, {}, &given, error)) return false;
  WindowSettings read;
  for (const viewer::GivenOption& option : given) {
    const std::string_view name = option.row->name;
    const std::string& value = option.value;
    if (name == "--help") {
      read.help = true;
    } else if (name == "--version") {
      read.version = true;
    } else if (name == "--paused") {
      read.paused = true;
    } else if (name == "--look") {
      if (!LookFromName(value, &read.look)) {
        *error = viewer::Refusal(*option.row, value);
        return false;
      }
    } else if (name == "--pace") {
      if (!PaceFromName(value, &read.pace)) {
        *error = viewer::Refusal(*option.row, value);
        return false;
      }
    } else if (name == "--start") {
      viewer::Moment moment;
      if (!viewer::ParseMoment(value, &moment, error)) {
        *error = "--start: " + *error;
        return false;
      }
      read.plan.keys = viewer::DefaultKeys();
      if (moment.chapter.empty()) {
        read.plan.replayTo = moment.frame;
      } else {
        read.plan.survey = true;  // the chapter's frame comes from the default run itself
        read.plan.chapterName = moment.chapter;
      }
    } else if (name == "--assets") {
      std::error_code ec;
      if (!host::IsRegularFile(value) && !std::filesystem::is_directory(PathFromUtf8(value), ec)) {
        *error = "--assets: \"" + value + "\" is neither a file nor a folder";
        return false;
      }
      read.assets = value;
    } else if (!viewer::ReadSoundOption(name, value, &read.sound, error)) {
      return false;
    }
  }
  *settings = std::move(read);
  return true;
}
