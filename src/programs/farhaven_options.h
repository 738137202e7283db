// The window program's options, as --help and the manual page show them.
#pragma once

#include "viewer/moment.h"
#include "viewer/option_table.h"
#include "viewer/options_pace.h"
#include "viewer/sound_choice.h"

inline constexpr const char* kWindowUsage = "farhaven [options]";

inline constexpr OptionRow kWindowOptions[] = {
    {.name = "--start",
     .value = "MOMENT",
     .text = "Opens at a moment of the run: seconds (75.5), minutes and seconds (1:15.5) or a "
             "chapter name (ObjectScene, in any case), as in farhaven-render's default run.",
     .completes = Completes::kWords,
     .words = viewer::kChapterWords,
     .otherValues = true},
    {"--paused", "", "Holds the first frame on view until Pause is pressed."},
    {"--assets", "PATH",
     "Plays the assets of PATH: a file with a linked directory, or a folder of separate files "
     "under the names the intro asks for.",
     Completes::kFile},
    viewer::kSoundOptionRows[0],
    viewer::kSoundOptionRows[1],
    viewer::kSoundOptionRows[2],
    {"--look", "sharp|pixels|crt",
     "How the picture is shown: sharp pixels smoothed to the 4:3 box (the default), whole pixels "
     "alone centred on black, or the 400 lines of a VGA monitor; Alt+L goes to the next.",
     Completes::kWords, "sharp pixels crt"},
    kPaceOptionRow,
    {"--help", "", "Shows these options and the keys, and exits."},
    {"--version", "", "Shows the program's version and exits."},
};

// The window's own keys, as --help and the manual page show them (the value
// is always empty): none of them reaches the intro.
inline constexpr OptionRow kWindowKeys[] = {
    {"any other key", "", "Goes to the intro, as on the PC it ran on."},
    {"Pause", "", "Pauses and resumes: the picture and the sound hold."},
    {"Space, K", "", "Pause and resume as Pause does, once the run is past its menu."},
    {"Alt+Left", "",
     "Goes back to the start of the chapter on view (within its first second, of the one "
     "before)."},
    {"Alt+Right", "", "Goes to the start of the next chapter."},
    {"Alt+Home", "", "Goes to the start of the run."},
    {"Alt+L", "", "Shows the next look (sharp, pixels, crt)."},
    {"Alt+Enter", "", "Toggles fullscreen."},
};
