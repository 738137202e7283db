// farhaven-render's options, as --help and the manual page show them.
#pragma once

#include <cstdint>

#include "viewer/option_table.h"
#include "viewer/options_pace.h"
#include "viewer/sound_choice.h"

// Any count of frames or bytes.
inline constexpr NumberRange kAnyNumber = {.most = UINT64_MAX};

inline constexpr const char* kRenderUsage = "farhaven-render [options]";

inline constexpr OptionRow kRenderOptions[] = {
    {"--frames", "DIR", "Writes each displayed frame as DIR/NNNNNN.png.", Completes::kFolder},
    {.name = "--first",
     .value = "N",
     .text = "The first frame --frames writes (default 0).",
     .number = kAnyNumber},
    {.name = "--last",
     .value = "N",
     .text = "The last frame --frames writes (default: all).",
     .number = kAnyNumber},
    {"--timeline", "FILE", "Writes the chapters as JSON lines {\"chapter\": NAME, \"frame\": N}.",
     Completes::kFile},
    {"--wav", "FILE", "Writes the run's sound as 16-bit stereo.", Completes::kFile},
    {"--video", "FILE", "Writes an MP4 (H.264 and AAC) with the chapters, through ffmpeg.",
     Completes::kFile},
    {"--look", "sharp|pixels|crt",
     "The video's look: sharp pixels smoothed to the 4:3 box (the default), whole pixels alone "
     "centred on black, or the 400 lines of a VGA monitor.",
     Completes::kWords, "sharp pixels crt"},
    {"--fps", "RATE",
     "The video's frames a second: 70.086 (the default, the display's), 60 or 30, each frame the "
     "display frame on view at its time.",
     Completes::kWords, "70.086 60 30"},
    {"--video-size", "WxH",
     "The video's size (default 1440x1080); 3200x2400 makes each mode 13h pixel an exact block "
     "of 10 x 12."},
    {"--chapters-text", "FILE",
     "Writes the chapters as lines \"M:SS NAME\" for a video site's description: the first at "
     "0:00, none shorter than 10 s (shorter ones join the one before).",
     Completes::kFile},
    {"--hashes", "FILE",
     "Writes a line per frame: its number, the 64-bit XXH3 of its picture and, with sound, of "
     "its samples (hex); \"chapter NAME\" lines come before the first frame of each chapter.",
     Completes::kFile},
    {"--frame-times", "FILE",
     "For benchmarks: a line per frame, its number and the nanoseconds the intro worked in it; "
     "\"+ NS\" and \"chapter NAME\" at each mark (the work before it ends the chapter before).",
     Completes::kFile},
    {.name = "--key",
     .value = "N",
     .text = "Presses a key (scan code 39h) at frame boundary N; repeatable.",
     .repeats = true,
     .number = kAnyNumber},
    {.name = "--menu-frames",
     .value = "N",
     .text = "Frames that pass at the language menu before its key (140).",
     .number = {.most = UINT32_MAX}},
    {.name = "--hold-frames",
     .value = "N",
     .text = "Frames of the final screen after the exit (210).",
     .number = {.most = UINT32_MAX}},
    {"--no-sound", "", "Runs as on a machine without a sound card."},
    {.name = "--memory",
     .value = "BYTES",
     .text = "The most that the intro's memory blocks take in all.",
     .number = kAnyNumber},
    {"--assets", "FILE", "Reads the linked files from FILE instead of this program.",
     Completes::kFile},
    {.name = "--max-frames",
     .value = "N",
     .text = "Stops a run that has not ended after N frames (default 35000 and the menu and hold "
             "frames).",
     .number = {.least = 1, .most = UINT64_MAX}},
    viewer::kSoundOptionRows[0],
    viewer::kSoundOptionRows[1],
    viewer::kSoundOptionRows[2],
    kPaceOptionRow,
    {"--help", "", "Shows these options and exits."},
    {"--version", "", "Shows the program's version and exits."},
};

// Options that --help does not show: --count-frames starts the run that
// counts the frames for the video's progress (main.cpp).
inline constexpr OptionRow kRenderUnlistedOptions[] = {{"--count-frames", "", ""}};
