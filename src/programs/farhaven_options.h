// The window program's options, as --help and the manual page show them.
#pragma once

#include "option_table.h"
#include "pace_option.h"

inline constexpr const char* kWindowUsage = "farhaven [options]";

inline constexpr OptionRow kWindowOptions[] = {
    {"--look", "sharp|pixels|crt",
     "How the picture is shown: sharp pixels smoothed to the 4:3 box (the default), whole pixels "
     "alone centred on black, or the 400 lines of a VGA monitor; Alt+L goes to the next."},
    kPaceOptionRow,
    {"--help", "", "Shows these options and exits."},
    {"--version", "", "Shows the program's version and exits."},
};
