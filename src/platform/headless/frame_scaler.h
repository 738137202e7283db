// Scales a displayed frame to the video's 1440 x 1080 with sharp pixels: the
// result is what an integer (nearest-neighbour) enlargement followed by an
// area-averaging reduction to the final size gives, so each source pixel stays
// a solid block and only the edges between blocks are blended.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vga.h"

namespace headless {

constexpr int kVideoWidth = 1440;
constexpr int kVideoHeight = 1080;

class FrameScaler {
 public:
  // `out` receives kVideoWidth x kVideoHeight x (r, g, b).
  void Scale(const vga::Picture& picture, uint8_t* out);

 private:
  // For each output pixel along one axis: the first source pixel it covers and
  // its weight in 256ths; the rest of the weight falls on the next pixel.
  struct Tap {
    int source;
    int weight;
  };
  static std::vector<Tap> Taps(int sourceSize, int outputSize);

  int sourceWidth_ = 0, sourceHeight_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<uint8_t> sourceRgb_, wideRows_;
};

}  // namespace headless
