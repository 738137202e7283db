// farhaven-frame-match SHOT FRAME...: how closely a screenshot of the intro's
// window matches each of the renderer's frames. The window shows its picture
// in the largest 4:3 rectangle, centred; each frame is scaled to that
// rectangle with nearest neighbour and compared pixel by pixel. The window
// enlarges by whole factors and smooths down to its size, so that a window
// pixel is a blend of at most two frame pixels across and two down; it counts
// as right when each of its red, green and blue values lies within those of
// the frame pixels it can be blended from (a few steps either way).
// Prints one line per frame, "WRONG MEAN FRAME", and last "best WRONG MEAN
// FRAME" for the frame with the fewest wrong pixels: WRONG is the per cent of
// the picture's pixels that are not right, MEAN the mean absolute difference
// of the red, green and blue values from the nearest frame pixel (0 to 255).
// Exit code 0, or 2 when a file cannot be read.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x (r, g, b)
};

bool ReadRgb(const char* path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width);
  out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) return false;
  return true;
}

// The picture's rectangle in the window, as the window draws it.
struct Area {
  int x, y, width, height;
};

Area PictureArea(int width, int height) {
  Area area{0, 0, width, height};
  if (width * 3 > height * 4)
    area.width = height * 4 / 3;
  else
    area.height = width * 3 / 4;
  area.x = (width - area.width) / 2;
  area.y = (height - area.height) / 2;
  return area;
}

struct Score {
  double wrongPercent, meanDifference;
};

constexpr int kSlack = 4;  // colour steps a right pixel may lie outside its frame pixels

// The frame pixels that window pixel i of `to` can be blended from: the frame's
// `from` pixels enlarged by k = ceil(to / from) and sampled linearly at the
// centre of pixel i, between enlarged pixels t and t + 1.
void Support(int i, int from, int to, int* first, int* second) {
  const int64_t k = (to + from - 1) / from, enlarged = from * k;
  int64_t t = ((2 * int64_t(i) + 1) * enlarged - to) / (2 * to);
  *first = int(t / k);
  *second = int((t + 1 < enlarged ? t + 1 : enlarged - 1) / k);
}

Score Compare(const Image& shot, const Area& area, const Image& frame) {
  uint64_t wrong = 0, sum = 0;
  const auto at = [&](int x, int y, int c) {
    return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + size_t(c)]);
  };
  for (int y = 0; y < area.height; ++y) {
    // The frame pixel under the centre of each shot pixel, and the ones it
    // may be blended from.
    int fy = int((2 * int64_t(y) + 1) * frame.height / (2 * area.height));
    int top = 0, bottom = 0;
    Support(y, frame.height, area.height, &top, &bottom);
    const uint8_t* shotRow = &shot.rgb[(size_t(area.y + y) * size_t(shot.width) + area.x) * 3];
    for (int x = 0; x < area.width; ++x) {
      int fx = int((2 * int64_t(x) + 1) * frame.width / (2 * area.width));
      int left = 0, right = 0;
      Support(x, frame.width, area.width, &left, &right);
      bool fits = true;
      for (int c = 0; c < 3; ++c) {
        int a = at(left, top, c), b = at(right, top, c), d = at(left, bottom, c),
            e = at(right, bottom, c);
        int low = std::min(std::min(a, b), std::min(d, e));
        int high = std::max(std::max(a, b), std::max(d, e));
        int got = shotRow[3 * x + c];
        fits = fits && got >= low - kSlack && got <= high + kSlack;
        sum += uint64_t(std::abs(got - at(fx, fy, c)));
      }
      wrong += fits ? 0 : 1;
    }
  }
  const double pixels = double(area.width) * double(area.height);
  return Score{100.0 * double(wrong) / pixels, double(sum) / (3.0 * pixels)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: farhaven-frame-match SHOT.png FRAME.png...\n");
    return 2;
  }
  Image shot;
  if (!ReadRgb(argv[1], &shot)) {
    std::fprintf(stderr, "farhaven-frame-match: %s: cannot read it as a PNG\n", argv[1]);
    return 2;
  }
  const Area area = PictureArea(shot.width, shot.height);
  Score best{1e9, 1e9};
  const char* bestFrame = nullptr;
  Image frame;
  for (int i = 2; i < argc; ++i) {
    if (!ReadRgb(argv[i], &frame)) {
      std::fprintf(stderr, "farhaven-frame-match: %s: cannot read it as a PNG\n", argv[i]);
      return 2;
    }
    Score score = Compare(shot, area, frame);
    std::printf("%.3f %.3f %s\n", score.wrongPercent, score.meanDifference, argv[i]);
    if (score.wrongPercent < best.wrongPercent) {
      best = score;
      bestFrame = argv[i];
    }
  }
  std::printf("best %.3f %.3f %s\n", best.wrongPercent, best.meanDifference, bestFrame);
  return 0;
}
