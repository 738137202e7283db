// The sound choices (sound_choice.h).
#include "viewer/sound_choice.h"

#include <cstdint>

#include "viewer/options.h"

namespace viewer {

namespace {

struct Filter {
  const char* name;
  int32_t taps;  // libopenmpt's interpolation filter length
};
constexpr Filter kFilters[] = {{"none", 1}, {"linear", 2}, {"cubic", 4}, {"sinc", 8}};

}  // namespace

bool IsSoundOption(std::string_view option) {
  return option == "--separation" || option == "--interpolation" || option == "--mix-rate";
}

bool ReadSoundOption(std::string_view option, std::string_view value,
                     ModuleRenderSettings* settings, std::string* error) {
  const OptionRow& row = option == "--separation"      ? kSoundOptionRows[0]
                         : option == "--interpolation" ? kSoundOptionRows[1]
                                                       : kSoundOptionRows[2];
  uint64_t number = 0;
  if (!CheckValue(row, value, &number, error)) return false;
  if (&row == &kSoundOptionRows[0]) {
    settings->separation = int32_t(number);
  } else if (&row == &kSoundOptionRows[2]) {
    settings->mixRate = uint32_t(number);
  } else {
    for (const Filter& f : kFilters)
      if (SameWord(value, f.name)) settings->interpolation = f.taps;
  }
  return true;
}

}  // namespace viewer
