// The --pace option of the window, the renderer and the page, one row for all.
#pragma once

#include "pc/pace.h"
#include "viewer/option_table.h"

inline constexpr OptionRow kPaceOptionRow = {
    "--pace", "1996",
    "Works as fast as a mid-1990s Pentium PC with a PCI VGA card: the frames that the intro does "
    "not wait for take the time they took there, and are seen.",
    Completes::kWords, kPaceNames};
