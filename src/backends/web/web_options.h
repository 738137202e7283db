// The page's settings, read from the arguments the page hands the program.
#pragma once

#include <cstdint>
#include <string>

#include "backends/web/web_backend.h"
#include "viewer/moment.h"
#include "viewer/option_table.h"
#include "viewer/options_pace.h"
#include "viewer/sound_choice.h"

// The page's settings; the page makes them from its address (page.js), and
// shows no --help, so the rows' text is left empty.
inline constexpr OptionRow kWebOptions[] = {
    {.name = "--clock",
     .value = "real|virtual",
     .text = "",
     .completes = Completes::kWords,
     .words = "real virtual"},
    {.name = "--key",
     .value = "N",
     .text = "",
     .repeats = true,
     .number = {.most = UINT64_MAX, .says = "needs a frame number", .stated = false}},
    {"--no-sound", "", ""},
    {.name = "--start",
     .value = "MOMENT",
     .text = "",
     .completes = Completes::kWords,
     .words = viewer::kChapterWords,
     .otherValues = true},
    {"--paused", "", ""},
    viewer::kSoundOptionRows[0],
    viewer::kSoundOptionRows[1],
    viewer::kSoundOptionRows[2],
    kPaceOptionRow,
};

// Reads the program's arguments against kWebOptions. False with a one-line
// reason for an unknown or repeated option, or a bad value of the page's own
// --clock, --key or --pace; a bad value of a viewer's choice (--start and the
// sound) leaves the others read and the viewer's choices (with --paused) at
// their defaults, with its reason in `refused`.
[[nodiscard]] bool ReadWebSettings(int argc, char** argv, WebSettings* settings, std::string* error,
                                   std::string* refused);
