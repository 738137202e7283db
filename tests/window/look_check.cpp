// farhaven-look-check: screenshots of the intro's window in its looks, read
// back and held against the renderer's frame and against each other.
//   same SHOT OTHER        the two differ by at most 8 steps in any channel
//                          in all but 0.5 % of their pixels (the graphics
//                          card's filtering against the software scaler's)
//   pixels SHOT FRAME...   inside the rectangle of whole factors each pixel is
//                          exactly the pixel under it of one of the frames
//                          (the shot is one of them), outside black
//   crt SHOT SHARP FRAME   the picture's rows come in 400 lines with at least
//                          3 rows each; the last row of each line is darker
//                          than the line's others (where the picture has
//                          anything to show); the mean brightness is at least
//                          80 % of SHARP's, the same window in the sharp look
// Prints what it measured; exit 0 when it holds, 1 when not, 2 when a file
// cannot be read.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/look.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x (r, g, b)
  const uint8_t* At(int x, int y) const {
    return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  }
};

bool ReadRgb(const char* path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width);
  out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

int Same(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  uint64_t off = 0;
  int most = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.rgb[i + c] - b.rgb[i + c]));
    most = std::max(most, worst);
    off += worst > 8 ? 1 : 0;
  }
  const double percent = 100.0 * double(off) / double(a.rgb.size() / 3);
  std::printf("largest difference %d steps; %.3f %% of pixels more than 8 steps apart\n", most,
              percent);
  return percent <= 0.5 ? 0 : 1;
}

uint64_t WrongPixels(const Image& shot, const Image& frame, const PixelsPlacement& p) {
  uint64_t wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int fx = x - p.rect.x, fy = y - p.rect.y;
      const bool inside = fx >= 0 && fy >= 0 && fx < p.rect.width && fy < p.rect.height;
      static const uint8_t kBlack[3] = {0, 0, 0};
      const uint8_t* want = inside ? frame.At(fx / p.factorX, fy / p.factorY) : kBlack;
      wrong += std::memcmp(shot.At(x, y), want, 3) != 0 ? 1 : 0;
    }
  }
  return wrong;
}

int Pixels(const Image& shot, const std::vector<Image>& frames) {
  const Image& frame = frames[0];
  const PixelsPlacement p = PlacePixels(frame.width, frame.height, shot.width, shot.height);
  if (p.factorX == 0) {
    std::printf("the frame does not fit the window whole\n");
    return 1;
  }
  uint64_t fewest = UINT64_MAX;
  for (const Image& each : frames)
    if (each.width == frame.width && each.height == frame.height)
      fewest = std::min(fewest, WrongPixels(shot, each, p));
  std::printf("%d x %d blocks at %d,%d; %llu pixels not the frame's\n", p.factorX, p.factorY,
              p.rect.x, p.rect.y, (unsigned long long)fewest);
  return fewest == 0 ? 0 : 1;
}

// The sum of red, green and blue over a row of the picture's box.
double RowBrightness(const Image& image, const LookRect& box, int y) {
  double sum = 0;
  for (int x = box.x; x < box.x + box.width; ++x) {
    const uint8_t* p = image.At(x, box.y + y);
    sum += p[0] + p[1] + p[2];
  }
  return sum;
}

int Crt(const Image& shot, const Image& sharp, const Image& frame) {
  const LookRect box = PictureBox(shot.width, shot.height);
  const int lines = CrtLines(frame.height);
  if (box.height < 3 * lines) {
    std::printf("%d rows for %d lines: fewer than 3 a line\n", box.height, lines);
    return 1;
  }
  double total = 0, sharpTotal = 0;
  int darker = 0, shown = 0;
  double coreSum = 0, gapSum = 0;
  int row = 0;
  for (int line = 0; line < lines; ++line) {
    // The rows whose centres lie in the line.
    std::vector<double> rows;
    for (; row < box.height && (2 * row + 1) * lines / (2 * box.height) == line; ++row)
      rows.push_back(RowBrightness(shot, box, row));
    for (double b : rows) total += b;
    const double gap = rows.back();
    double core = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) core = std::max(core, rows[i]);
    if (core < 3 * 16.0 * box.width / 100) continue;  // next to nothing to show
    ++shown;
    coreSum += core;
    gapSum += gap;
    darker += gap < 0.75 * core ? 1 : 0;
  }
  for (int y = 0; y < box.height; ++y) sharpTotal += RowBrightness(sharp, box, y);
  const double brightness = sharpTotal > 0 ? total / sharpTotal : 0;
  std::printf(
      "%d rows, %d lines; of the %d lines with a picture, %d have a darker last row (gap at %.0f "
      "%% of the core); brightness %.1f %% of sharp's\n",
      box.height, lines, shown, darker, shown ? 100 * gapSum / coreSum : 0.0, 100 * brightness);
  return shown > 0 && darker == shown && brightness >= 0.8 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = argc == 4 && std::strcmp(argv[1], "same") == 0;
  const bool pixels = argc >= 4 && std::strcmp(argv[1], "pixels") == 0;
  const bool crt = argc == 5 && std::strcmp(argv[1], "crt") == 0;
  if (!same && !pixels && !crt) {
    std::fprintf(stderr,
                 "usage: farhaven-look-check same SHOT OTHER | pixels SHOT FRAME... | crt SHOT "
                 "SHARP FRAME\n");
    return 2;
  }
  std::vector<Image> images(size_t(argc - 2));
  for (int i = 2; i < argc; ++i) {
    if (!ReadRgb(argv[i], &images[size_t(i - 2)])) {
      std::fprintf(stderr, "farhaven-look-check: %s: cannot read it as a PNG\n", argv[i]);
      return 2;
    }
  }
  if (same) return Same(images[0], images[1]);
  if (pixels) return Pixels(images[0], std::vector<Image>(images.begin() + 1, images.end()));
  return Crt(images[0], images[1], images[2]);
}
