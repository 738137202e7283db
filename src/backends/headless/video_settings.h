// How the video is made: its size, its look and its frame rate; and its
// chapters as text for a video site's description. Plain rules, tested on
// their own; video_file.h hands them to ffmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/run_constants.h"
#include "viewer/look.h"

namespace headless {

struct Chapter {
  std::string name;
  uint64_t frame;
};

// The display's rate, 70.086 frames a second, in frames a kilosecond.
constexpr uint32_t kDisplayRate = uint32_t(run::kFramesPerKilosecond);

struct VideoSettings {
  Look look = Look::kSharp;
  int width = 1440, height = 1080;  // even, for 4:2:0 colour
  uint32_t rate = kDisplayRate;     // frames a kilosecond: 70086, 60000 or 30000
};

// The rates --fps takes ("70.086", "60", "30"); false for any other.
[[nodiscard]] bool VideoRateFromText(const std::string& text, uint32_t* rate);
// WxH with both even, from 320x200 to 7680x4320; false for any other.
[[nodiscard]] bool VideoSizeFromText(const std::string& text, int* width, int* height);

// How many of the video's frames show display frame `frame`: a video frame at
// time t shows the display frame on view at t (never a blend of two), so at
// the display's rate each once, at 60 a second some of them not at all.
uint64_t TimesShown(uint64_t frame, uint32_t rate);

// ffmpeg's filters from a BMP frame (320 x 200 or 720 x 400) to the video's
// frame in 4:2:0 colour, as a -filter_complex graph from [0:v] to [out]; the
// crt look multiplies its gaps in from [1:v], the picture CrtMask draws.
std::string VideoFilter(const VideoSettings& settings);

// The crt look's gaps as a width x height grey PGM picture (P5): each row of
// the 4:3 box at its level (look.h), the rest white.
std::vector<uint8_t> CrtMask(const VideoSettings& settings);

// The chapters as video sites read them from a description, one line each,
// "M:SS NAME": the first at 0:00, each at least 10 s (by the times shown); a
// shorter one is merged into the one before, a short first one takes in the
// ones after it until it is long enough. `frames` is the run's length in
// display frames.
std::string ChaptersText(const std::vector<Chapter>& chapters, uint64_t frames);

}  // namespace headless
