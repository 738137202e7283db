// A moment of the run as a viewer names it: a time in seconds ("75", "75.5"),
// minutes and seconds ("1:15", "1:15.5"), or a chapter name in any case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

struct Moment {
  uint64_t frame = 0;   // for a time: frame floor(t x 70.086) of the default run
  std::string chapter;  // for a chapter: its name as the run marks it (frame unset)
};

// The chapter names in run order, as the intro marks them.
extern const char* const kChapterNames[14];
// The same, separated by spaces: the words a completion offers for --start.
inline constexpr const char* kChapterWords =
    "Start OpeningSweep OpeningScene FadeBackgroundToWhite CreditsScene ObjectScene TunnelScene "
    "RippleScene FlagScene RotozoomScene FinalScene MusicFade ClosingSweep End";

// False with a one-line reason naming what is accepted.
[[nodiscard]] bool ParseMoment(std::string_view text, Moment* moment, std::string* error);

}  // namespace viewer
