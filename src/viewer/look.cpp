// The looks' arithmetic (look.h).
#include "viewer/look.h"

#include <cmath>
#include <cstdlib>

#include "viewer/options.h"

namespace {

constexpr const char* kNames[] = {"sharp", "pixels", "crt"};

}  // namespace

const char* LookName(Look look) {
  return kNames[int(look)];
}

bool LookFromName(std::string_view name, Look* look) {
  for (int i = 0; i < 3; ++i) {
    if (viewer::SameWord(name, kNames[i])) {
      *look = Look(i);
      return true;
    }
  }
  return false;
}

Look NextLook(Look look) {
  return Look((int(look) + 1) % 3);
}

LookRect PictureBox(int width, int height) {
  LookRect box{0, 0, width, height};
  if (int64_t(width) * 3 > int64_t(height) * 4)
    box.width = int(int64_t(height) * 4 / 3);
  else
    box.height = int(int64_t(width) * 3 / 4);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

PixelsPlacement PlacePixels(int sourceWidth, int sourceHeight, int width, int height) {
  const LookRect box = PictureBox(width, height);
  PixelsPlacement best{0, 0, box};
  if (sourceWidth <= 0 || sourceHeight <= 0 || box.width <= 0 || box.height <= 0) return best;
  // A picture larger than the screen cannot be enlarged: it goes into the
  // box with nearest neighbour, still only its own colours.
  const int mostX = width / sourceWidth, mostY = height / sourceHeight;
  double bestDistance = 0;
  for (int fy = 1; fy <= mostY; ++fy) {
    for (int fx = 1; fx <= mostX; ++fx) {
      const int w = fx * sourceWidth, h = fy * sourceHeight;
      const double distance =
          std::fabs(std::log(double(w) / box.width)) + std::fabs(std::log(double(h) / box.height));
      // Near ties (within rounding) go to the larger factors, met later.
      if (best.factorX == 0 || distance <= bestDistance + 1e-9) {
        best = PixelsPlacement{fx, fy, LookRect{(width - w) / 2, (height - h) / 2, w, h}};
        bestDistance = distance;
      }
    }
  }
  return best;
}

int CrtLines(int sourceHeight) {
  return sourceHeight <= 200 ? 2 * sourceHeight : sourceHeight;
}

void CrtRowLevels(int lines, int height, uint8_t* levels) {
  if (lines <= 0 || height <= 0) return;
  // The gap's depth: full from 3 rows a line, none at 1 row or fewer.
  const int64_t fullDepth = 255 - kCrtGapLevel;
  int64_t depth = fullDepth * (int64_t(height) - lines) / (2 * int64_t(lines));
  if (depth < 0) depth = 0;
  if (depth > fullDepth) depth = fullDepth;
  // The line of row y's centre: floor((y + 1/2) * lines / height).
  auto lineOf = [&](int64_t y) { return (2 * y + 1) * lines / (2 * int64_t(height)); };
  for (int y = 0; y < height; ++y) {
    const bool gap = y + 1 == height || lineOf(y + 1) != lineOf(y);
    levels[y] = uint8_t(gap ? 255 - depth : 255);
  }
}
