// How a picture is shown on a screen larger than its own: the looks the
// window, the page and the video offer, and the arithmetic they share. No
// SDL in here, so that the rules are tested on their own.
//
// - sharp: enlarged by whole factors (nearest neighbour) to at least the
//   largest 4:3 box of the screen, then smoothed down to it; each pixel's
//   interior keeps its exact colour, only its edges blend.
// - pixels: nearest neighbour only, by whole factors as near the 4:3 box as
//   fit, centred on black: only the picture's own colours are shown.
// - crt: as a VGA monitor drew it. Mode 13h's 200 rows are double-scanned
//   into 400 lines (text mode has 400 lines of its own); the lines are
//   smoothed into the 4:3 box as sharp does, and the last screen row of each
//   line is darkened, the gap between a line's bright core and the next.
#pragma once

#include <cstdint>
#include <string_view>

enum class Look : uint8_t { kSharp, kPixels, kCrt };

// "sharp", "pixels" or "crt"; the names --look and ?look= take.
const char* LookName(Look look);
// The look of a name, in any case; false for a name that is none of them.
bool LookFromName(std::string_view name, Look* look);
// The names, for a line that refuses any other: "sharp, pixels or crt".
constexpr const char* kLookNames = "sharp, pixels or crt";
// The one after `look`, back to the first after the last (Alt+L).
Look NextLook(Look look);

struct LookRect {
  int x, y, width, height;
};

// The largest 4:3 rectangle of a width x height screen, centred.
LookRect PictureBox(int width, int height);

// The pixels look's rectangle for a sourceWidth x sourceHeight picture: each
// source pixel factorX x factorY screen pixels, at least 1 x 1, centred. Of
// the factors that fit, those whose rectangle is nearest the 4:3 box (the
// least sum of how far its width and its height are from the box's, as
// ratios), the larger on a tie.
struct PixelsPlacement {
  int factorX, factorY;
  LookRect rect;
};
PixelsPlacement PlacePixels(int sourceWidth, int sourceHeight, int width, int height);

// The lines a picture of `sourceHeight` rows is drawn with in the crt look:
// each row twice (double-scanned) up to 200 rows, else the rows themselves.
int CrtLines(int sourceHeight);

// The level of a gap row, in 1/255, where there are at least 3 screen rows a
// line: half as bright, so that the mean stays above 80 % of sharp's.
constexpr int kCrtGapLevel = 128;

// The level of each of the `height` screen rows showing `lines` lines, in
// 1/255 (255: as it stands). A row whose centre is the last in its line is
// the line's gap; with fewer than 3 rows a line the gap fades, linearly from
// kCrtGapLevel at 3 rows to none at 1 row, a gentle blend rather than a
// pattern the screen cannot hold.
void CrtRowLevels(int lines, int height, uint8_t* levels);

// A 0x00RRGGBB pixel at `level` in 1/255, each channel rounded to nearest.
inline uint32_t AtLevel(uint32_t pixel, uint32_t level) {
  uint32_t r = ((pixel >> 16 & 0xFF) * level + 127) / 255;
  uint32_t g = ((pixel >> 8 & 0xFF) * level + 127) / 255;
  uint32_t b = ((pixel & 0xFF) * level + 127) / 255;
  return r << 16 | g << 8 | b;
}
