// The sound choices (sound_choice.h).
#include "viewer/sound_choice.h"

#include <charconv>
#include <cstdint>

#include "viewer/options.h"

namespace viewer {

namespace {

constexpr uint32_t kLowestRate = 8000;  // the module player's range of rates
constexpr uint32_t kHighestRate = 192000;

struct Filter {
  const char* name;
  int32_t taps;  // libopenmpt's interpolation filter length
};
constexpr Filter kFilters[] = {{"none", 1}, {"linear", 2}, {"cubic", 4}, {"sinc", 8}};

bool Number(std::string_view text, uint32_t most, uint32_t* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && *value <= most;
}

}  // namespace

bool IsSoundOption(std::string_view option) {
  return option == "--separation" || option == "--interpolation" || option == "--mix-rate";
}

bool ReadSoundOption(std::string_view option, std::string_view value,
                     ModuleRenderSettings* settings, std::string* error) {
  const std::string quoted = "\"" + std::string(value) + "\"";
  if (option == "--separation") {
    uint32_t percent = 0;
    if (!Number(value, 200, &percent)) {
      *error = "--separation takes a percentage from 0 to 200, not " + quoted;
      return false;
    }
    settings->separation = int32_t(percent);
    return true;
  }
  if (option == "--interpolation") {
    for (const Filter& f : kFilters) {
      if (SameWord(value, f.name)) {
        settings->interpolation = f.taps;
        return true;
      }
    }
    *error = "--interpolation takes none, linear, cubic or sinc, not " + quoted;
    return false;
  }
  uint32_t rate = 0;
  if (!Number(value, kHighestRate, &rate) || rate < kLowestRate) {
    *error = "--mix-rate takes a rate from 8000 to 192000 Hz, not " + quoted;
    return false;
  }
  settings->mixRate = rate;
  return true;
}

}  // namespace viewer
