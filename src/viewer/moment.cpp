// ParseMoment (moment.h). A time is read exactly, as decimal digits, so that
// floor(t x 70.086) is the frame the written time names, with no rounding of
// a binary fraction in between.
#include "viewer/moment.h"

#include <iterator>

#include "pc/run_constants.h"
#include "viewer/options.h"

namespace viewer {

const char* const kChapterNames[14] = {"Start",        "OpeningSweep",
                                       "OpeningScene", "FadeBackgroundToWhite",
                                       "CreditsScene", "ObjectScene",
                                       "TunnelScene",  "RippleScene",
                                       "FlagScene",    "RotozoomScene",
                                       "FinalScene",   "MusicFade",
                                       "ClosingSweep", "End"};

namespace {

constexpr uint64_t kFramesPer1000Seconds = run::kFramesPerKilosecond;
constexpr uint64_t kMostSeconds = 1000000;  // about eleven days: far past any run
constexpr size_t kMostDecimals = 6;

// Whole digits into `value` (at most `most`); false if there are none, or
// anything else, or too large a number.
bool Digits(std::string_view text, uint64_t most, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
    if (v > most) return false;
  }
  *value = v;
  return true;
}

// Seconds with an optional fraction, as millionths.
bool Seconds(std::string_view text, uint64_t most, uint64_t* micros) {
  size_t point = text.find('.');
  uint64_t whole = 0, fraction = 0;
  if (!Digits(text.substr(0, point), most, &whole)) return false;
  if (point != std::string_view::npos) {
    std::string_view decimals = text.substr(point + 1);
    if (decimals.empty() || decimals.size() > kMostDecimals) return false;
    if (!Digits(decimals, UINT64_MAX, &fraction)) return false;
    for (size_t i = decimals.size(); i < kMostDecimals; ++i) fraction *= 10;
  }
  *micros = whole * 1000000 + fraction;
  return true;
}

}  // namespace

bool ParseMoment(std::string_view text, Moment* moment, std::string* error) {
  for (const char* name : kChapterNames) {
    if (SameWord(text, name)) {
      *moment = Moment{0, name};
      return true;
    }
  }
  uint64_t micros = 0;
  size_t colon = text.find(':');
  bool read = false;
  if (colon == std::string_view::npos) {
    read = Seconds(text, kMostSeconds, &micros);
  } else {
    uint64_t minutes = 0, seconds = 0;
    std::string_view secondsText = text.substr(colon + 1);
    // Two digits of seconds below 60, as a clock writes them.
    read = Digits(text.substr(0, colon), kMostSeconds / 60, &minutes) && secondsText.size() >= 2 &&
           secondsText[0] >= '0' && secondsText[0] <= '5' &&
           (secondsText.size() == 2 || secondsText[2] == '.') && Seconds(secondsText, 59, &seconds);
    micros = minutes * 60000000 + seconds;
  }
  if (!read) {
    *error = '"';
    *error += text;
    *error +=
        "\" is not a moment: give seconds (75.5), minutes and seconds (1:15.5) or a chapter (";
    for (size_t i = 0; i < std::size(kChapterNames); ++i)
      *error += std::string(i ? ", " : "") + kChapterNames[i];
    *error += ", in any case)";
    return false;
  }
  // t x 70.086 frames: micros x 70086 / 10^9, rounded down (at most 10^12 x 70086, well inside 64
  // bits).
  *moment = Moment{micros * kFramesPer1000Seconds / 1000000000, ""};
  return true;
}

}  // namespace viewer
