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

// "FARHAVEN" drawn six pixel rows high, one letter at a time, a blank column
// between letters (65 columns in all). Each pair of pixel rows becomes one text
// line of full, upper-half and lower-half blocks (CP437 219, 223, 220); the
// lines get 4, 3 and 2 leading blanks so the letters lean to the right.
using Letter = std::array<std::string_view, 6>;
constexpr Letter kF = {"#######", "##     ", "#####  ", "##     ", "##     ", "##     "};
constexpr Letter kA = {"  ####  ", " ##  ## ", "##    ##", "########", "##    ##", "##    ##"};
constexpr Letter kR = {"###### ", "##   ##", "##   ##", "###### ", "##  ## ", "##   ##"};
constexpr Letter kH = {"##   ##", "##   ##", "#######", "##   ##", "##   ##", "##   ##"};
constexpr Letter kV = {"##   ##", "##   ##", "##   ##", " ## ## ", " ## ## ", "  ###  "};
constexpr Letter kE = {"#######", "##     ", "#####  ", "##     ", "##     ", "#######"};
constexpr Letter kN = {"##   ##", "###  ##", "#### ##", "## ####", "##  ###", "##   ##"};
constexpr std::array<const Letter*, 8> kTitle = {&kF, &kA, &kR, &kH, &kA, &kV, &kE, &kN};

bool TitlePixel(size_t row, size_t column) {
  for (const Letter* letter : kTitle) {
    size_t width = (*letter)[row].size();
    if (column < width) return (*letter)[row][column] == '#';
    if (column == width) return false;
    column -= width + 1;
  }
  return false;
}

constexpr size_t kTitleWidth = 65;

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
