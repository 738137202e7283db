// ReadWebSettings (web_options.h).
#include "backends/web/web_options.h"

#include <vector>

#include "pc/pace.h"
#include "viewer/moment.h"
#include "viewer/options.h"
#include "viewer/sound_choice.h"

bool ReadWebSettings(int argc, char** argv, WebSettings* out, std::string* error,
                     std::string* refused) {
  // Skips the program's name; with argc 0 the range is empty instead of starting past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<viewer::GivenOption> given;
  // Values are left unjudged here because the two loops below treat a bad one differently: the
  // first fails the call, the second only falls back to defaults.
  if (!viewer::ReadOptions(args, kWebOptions, {}, &given, error, viewer::Values::kLeft))
    return false;
  WebSettings read;
  // The page's own settings first: a bad one ends the run.
  for (viewer::GivenOption& option : given) {
    const std::string_view name = option.row->name;
    const bool own = name == "--clock" || name == "--key" || name == "--pace";
    // Must come before the --key branch, which pushes the number this check stores in the option.
    if (own && !viewer::CheckValue(*option.row, option.value, &option.number, error)) return false;
    if (name == "--clock") {
      read.virtualClock = viewer::SameWord(option.value, "virtual");
    } else if (name == "--key") {
      read.rules.keyFrames.push_back(option.number);
    } else if (name == "--no-sound") {
      read.rules.sound = false;
    } else if (name == "--pace" && !PaceFromName(option.value, &read.pace)) {
      *error = viewer::Refusal(*option.row, option.value);
      return false;
    }
  }
  // The viewer's choices: a bad one leaves them all at their defaults, with
  // the first reason shown beside the picture.
  WebSettings chosen = read;
  bool viewerRefused = false;
  for (const viewer::GivenOption& option : given) {
    const std::string_view name = option.row->name;
    if (name == "--paused") {
      chosen.paused = true;
    } else if (name == "--start") {
      std::string why;
      chosen.start = viewer::ParseMoment(option.value, &chosen.moment, &why);
      // A failed parse leaves `chosen` half changed, which is harmless since `read` is then handed
      // out instead.
      if (!chosen.start) {
        *refused = "t: " + why;
        viewerRefused = true;
        // Stopping here keeps a later bad choice from replacing the first reason.
        break;
      }
    } else if (viewer::IsSoundOption(name) &&
               !viewer::ReadSoundOption(name, option.value, &chosen.sound, refused)) {
      viewerRefused = true;
      break;
    }
  }
  *out = viewerRefused ? read : chosen;
  // True even after a refusal: --paused with a bad --start yields paused false and a filled
  // `refused`. Earlier false returns leave `out` untouched.
  return true;
}
