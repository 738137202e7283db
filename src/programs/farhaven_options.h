// The window program's options, as --help and the manual page show them.
#pragma once

#include "option_table.h"

inline constexpr const char* kWindowUsage = "farhaven [options]";

inline constexpr OptionRow kWindowOptions[] = {
    {"--help", "", "Shows these options and exits."},
    {"--version", "", "Shows the program's version and exits."},
};
