// The listener's sound choices, read from the programs' options the same way
// in the window, the renderer and the page: --separation 0..200 (percent),
// --interpolation none|linear|cubic|sinc (in any case), --mix-rate HZ.
#pragma once

#include <string>
#include <string_view>

#include "pc/module_player.h"
#include "viewer/option_table.h"

namespace viewer {

// True when `option` is one of the three.
bool IsSoundOption(std::string_view option);

// Reads `value` of a sound option into `settings`, checked against its row;
// false with a one-line reason naming what is accepted.
[[nodiscard]] bool ReadSoundOption(std::string_view option, std::string_view value,
                                   ModuleRenderSettings* settings, std::string* error);

// The rows of the programs' option tables for them, in the order above.
inline constexpr OptionRow kSoundOptionRows[3] = {
    {.name = "--separation",
     .value = "PERCENT",
     .text = "Stereo separation of the music from 0 (mono) to 200 (wider than the channels' own); "
             "60 unless given.",
     .number = {.least = 0, .most = 200, .says = "takes a percentage"}},
    {"--interpolation", "FILTER",
     "How the music's samples are resampled: none, linear, cubic or sinc; the mixer's own choice "
     "unless given.",
     Completes::kWords, "none linear cubic sinc"},
    {.name = "--mix-rate",
     .value = "HZ",
     .text = "The music's mixing rate from 8000 to 192000 Hz (44100 or 48000 for a wider band); "
             "22000 unless given.",
     .number = {.least = 8000, .most = 192000, .says = "takes a rate", .unit = " Hz"}}};

}  // namespace viewer
