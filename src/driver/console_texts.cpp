// The console texts: start text with the language menu, loading text and the
// closing text with the title in block letters.
#include "driver/console_texts.h"

#include <array>
#include <cstring>
#include <string_view>

const char kStartText[] =
    "Farhaven by The Harvane Group (c) 1996 - first shown at Polar Nights '96\r\n"
    "Final version!!!\r\n\n"
    "Select your language :\r\n\n"
    "1 - Fran\x87"
    "ais\r\n"
    "2 - English\r\n"
    "3 - Espanol\r\n"
    "4 - Deutsch\r\n"
    "5 - Simpsons ;)\r\n\n"
    "$";

const char kLoadingText[] =
    "Not Available in final-version too!\r\n\n"
    "Loading & decrunching...$";

namespace {

// "FARHAVEN" drawn five pixel rows high, each letter six columns wide with two
// blank columns after it (65 columns in all), over a sixth row that holds the
// letters' shadow: their feet again, one pixel to the right. Each pair of pixel
// rows becomes one text line of full, upper-half and lower-half blocks (CP437
// 219, 223, 220), so the shadow is a row of lower halves stepping out from
// under the feet; the lines get 4, 3 and 2 leading blanks so the letters lean
// to the right.
using Letter = std::array<std::string_view, 5>;
constexpr Letter kF = {"######", "##    ", "##### ", "##    ", "##    "};
// A rises to a point and has its bar low; R is square at the top left, its
// bowl closes on the middle row and its leg steps out to the right.
constexpr Letter kA = {"  ##  ", " #### ", "##  ##", "######", "##  ##"};
constexpr Letter kR = {"##### ", "##  ##", "##### ", "## ## ", "##  ##"};
constexpr Letter kH = {"##  ##", "##  ##", "######", "##  ##", "##  ##"};
constexpr Letter kV = {"##  ##", "##  ##", "##  ##", " #### ", "  ##  "};
constexpr Letter kE = {"######", "##    ", "##### ", "##    ", "######"};
constexpr Letter kN = {"##  ##", "### ##", "######", "## ###", "##  ##"};
constexpr std::array<const Letter*, 8> kTitle = {&kF, &kA, &kR, &kH, &kA, &kV, &kE, &kN};

constexpr size_t kTitleWidth = 65, kTitleRows = 6;
constexpr size_t kLetterStep = 8;  // six columns of letter, two blanks

// The letters' own pixels; the title starts one blank column in.
bool LetterPixel(size_t row, size_t column) {
  if (column < 1 || row >= kTitleRows - 1) return false;
  const size_t letter = (column - 1) / kLetterStep, x = (column - 1) % kLetterStep;
  return letter < kTitle.size() && x < 6 && (*kTitle[letter])[row][x] == '#';
}

// A letter's pixel or its shadow: under the letters, on the last pixel row,
// their feet again one pixel to the right.
bool TitlePixel(size_t row, size_t column) {
  if (row == kTitleRows - 1) return column > 0 && LetterPixel(row - 1, column - 1);
  return LetterPixel(row, column);
}

}  // namespace

const char* ClosingText() {
  static char text[1024];
  if (text[0]) return text;
  char* p = text;
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  put("The Harvane GrOuP Was Proud To Present To You...\r\n\r\n");
  put("  A real new intro called :\r\n\r\n");
  for (int line = 0; line < 3; ++line) {
    put(std::string_view("    ").substr(0, size_t(4 - line)));
    for (size_t c = 0; c < kTitleWidth; ++c) {
      bool t = TitlePixel(size_t(2 * line), c), b = TitlePixel(size_t(2 * line + 1), c);
      *p++ = t && b ? '\xDB' : t ? '\xDF' : b ? '\xDC' : ' ';
    }
    put("\r\n");
  }
  put("                                                  The Final Version\r\n\r\n");
  put(" CODE  : Vexel, Moxie, Quillon\r\n");
  put(" MUSIC : Sorrel\r\n");
  put(" GFX   : Pyxis\r\n\r\n\n");
  put(" And never forget this : the party jury can't count past 64 KB!\r\n\n\n\n");
  put("$");
  return text;
}
