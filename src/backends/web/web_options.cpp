#include "backends/web/web_options.h"

#include <charconv>
#include <string_view>

#include "pc/pace.h"
#include "viewer/moment.h"
#include "viewer/sound_choice.h"

namespace {

bool ReadNumber(const char* text, uint64_t* value) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool ReadWebSettings(int argc, char** argv, WebSettings* out, std::string* error,
                     std::string* refused) {
  WebSettings read;
  WebSettings viewerDefaults;  // the viewer's choices as they are without any
  bool viewerRefused = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--no-sound") {
      read.rules.sound = false;
      continue;
    }
    if (arg == "--paused") {
      read.paused = true;
      continue;
    }
    if (arg != "--clock" && arg != "--key" && arg != "--start" && arg != "--pace" &&
        !viewer::IsSoundOption(arg)) {
      *error = "unknown setting \"" + std::string(arg) + "\"";
      return false;
    }
    if (i + 1 >= argc) {
      *error = std::string(arg) + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    if (arg == "--clock") {
      std::string_view clock = value;
      if (clock != "real" && clock != "virtual") {
        *error = "clock must be real or virtual, not \"" + std::string(clock) + "\"";
        return false;
      }
      read.virtualClock = clock == "virtual";
    } else if (arg == "--pace") {
      if (!PaceFromName(value, &read.pace)) {
        *error = std::string("pace must be ") + kPaceNames + ", not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--key") {
      uint64_t frame = 0;
      if (!ReadNumber(value, &frame)) {
        *error = "key needs a frame number, not \"" + std::string(value) + "\"";
        return false;
      }
      read.rules.keyFrames.push_back(frame);
    } else if (viewerRefused) {
      continue;  // the first refusal is the one shown
    } else if (arg == "--start") {
      std::string why;
      read.start = viewer::ParseMoment(value, &read.moment, &why);
      if (!read.start) {
        *refused = "t: " + why;
        viewerRefused = true;
      }
    } else if (!viewer::ReadSoundOption(arg, value, &read.sound, refused)) {
      viewerRefused = true;
    }
  }
  if (viewerRefused) {
    read.start = viewerDefaults.start;
    read.moment = viewerDefaults.moment;
    read.paused = viewerDefaults.paused;
    read.sound = viewerDefaults.sound;
  }
  *out = read;
  return true;
}
