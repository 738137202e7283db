#include "platform/headless/frame_scaler.h"

#include <cstring>

namespace headless {

std::vector<FrameScaler::Tap> FrameScaler::Taps(int sourceSize, int outputSize) {
  // Output pixel o covers source positions [o * S / F, (o + 1) * S / F); in units
  // of 1/F of a source pixel that is [o * S, (o + 1) * S). With S < F it touches
  // at most two source pixels.
  std::vector<Tap> taps(static_cast<size_t>(outputSize));
  for (int o = 0; o < outputSize; ++o) {
    int64_t left = int64_t(o) * sourceSize, right = left + sourceSize;
    int first = int(left / outputSize);
    int64_t boundary = int64_t(first + 1) * outputSize;
    int weight = 256;
    if (right > boundary && first + 1 < sourceSize) {
      weight = int(((boundary - left) * 256 + sourceSize / 2) / sourceSize);
    }
    taps[size_t(o)] = {first, weight};
  }
  return taps;
}

void FrameScaler::Scale(const vga::Picture& picture, uint8_t* out) {
  int w = picture.width, h = picture.height;
  if (w != sourceWidth_ || h != sourceHeight_) {
    sourceWidth_ = w;
    sourceHeight_ = h;
    columns_ = Taps(w, kVideoWidth);
    rows_ = Taps(h, kVideoHeight);
    sourceRgb_.resize(size_t(w) * size_t(h) * 3);
    wideRows_.resize(size_t(h) * kVideoWidth * 3);
  }
  uint8_t* rgb = sourceRgb_.data();
  for (int i = 0; i < w * h; ++i) {
    if (picture.indexed) {
      std::memcpy(&rgb[i * 3], &picture.palette[picture.indices[i] * 3], 3);
    } else {
      uint32_t c = picture.rgb[i];
      rgb[i * 3] = uint8_t(c >> 16), rgb[i * 3 + 1] = uint8_t(c >> 8), rgb[i * 3 + 2] = uint8_t(c);
    }
  }
  // Across, each source row once; then down, blending two widened rows.
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = &rgb[size_t(y) * size_t(w) * 3];
    uint8_t* wide = &wideRows_[size_t(y) * kVideoWidth * 3];
    for (int x = 0; x < kVideoWidth; ++x) {
      const Tap& t = columns_[size_t(x)];
      const uint8_t* a = &in[t.source * 3];
      for (int c = 0; c < 3; ++c) {
        wide[x * 3 + c] = t.weight == 256
                              ? a[c]
                              : uint8_t((a[c] * t.weight + a[c + 3] * (256 - t.weight) + 128) >> 8);
      }
    }
  }
  constexpr size_t kRowBytes = kVideoWidth * 3;
  for (int y = 0; y < kVideoHeight; ++y) {
    const Tap& t = rows_[size_t(y)];
    const uint8_t* a = &wideRows_[size_t(t.source) * kRowBytes];
    uint8_t* o = out + size_t(y) * kRowBytes;
    if (t.weight == 256) {
      std::memcpy(o, a, kRowBytes);
      continue;
    }
    const uint8_t* b = a + kRowBytes;
    for (size_t i = 0; i < kRowBytes; ++i) {
      o[i] = uint8_t((a[i] * t.weight + b[i] * (256 - t.weight) + 128) >> 8);
    }
  }
}

}  // namespace headless
