// A tiny writer of ProTracker-layout modules for tests and benchmarks: one
// looping square-wave sample, a note on every channel of row 0 of each
// pattern, and any other cells the caller sets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ModWriter {
 public:
  // `signature` empty: the 15-sample layout without one (always 4 channels).
  ModWriter(std::string signature, int channels, int patterns)
      : signature_(std::move(signature)),
        channels_(signature_.empty() ? 4 : channels),
        cells_(size_t(patterns) * 64 * channels_ * 4, 0),
        orders_{0} {
    for (int p = 0; p < patterns; ++p)
      for (int c = 0; c < channels_; ++c) Cell(p, 0, c, 428, 1, 0, 0);  // C-2 of sample 1
  }

  void Orders(std::vector<uint8_t> orders) { orders_ = std::move(orders); }

  // Sets one cell: Amiga period, sample number (1 to 31), effect and parameter.
  void Cell(int pattern, int row, int channel, uint16_t period, uint8_t sample, uint8_t effect,
            uint8_t param) {
    uint8_t* cell = &cells_[((size_t(pattern) * 64 + row) * channels_ + channel) * 4];
    cell[0] = uint8_t((sample & 0xF0) | (period >> 8));
    cell[1] = uint8_t(period);
    cell[2] = uint8_t((sample & 0x0F) << 4 | effect);
    cell[3] = param;
  }
  // Sets only the effect of a cell, keeping its note.
  void Effect(int pattern, int row, int channel, uint8_t effect, uint8_t param) {
    uint8_t* cell = &cells_[((size_t(pattern) * 64 + row) * channels_ + channel) * 4];
    cell[2] = uint8_t((cell[2] & 0xF0) | effect);
    cell[3] = param;
  }

  uint8_t finetune = 0;  // of sample 1

  std::vector<uint8_t> Bytes() const {
    const bool m15 = signature_.empty();
    const bool flt8 = signature_ == "FLT8";
    const int sampleCount = m15 ? 15 : 31;
    const uint16_t sampleWords = 128;
    std::vector<uint8_t> out(20 + sampleCount * 30, 0);
    std::memcpy(out.data(), "farhaven test", 13);
    uint8_t* sample = &out[20];
    std::memcpy(sample, "square", 6);
    sample[22] = uint8_t(sampleWords >> 8);
    sample[23] = uint8_t(sampleWords);
    sample[24] = finetune;
    sample[25] = 64;                         // volume
    sample[28] = uint8_t(sampleWords >> 8);  // loop: the whole sample
    sample[29] = uint8_t(sampleWords);
    for (int s = 1; s < sampleCount; ++s) out[20 + s * 30 + 29] = 1;  // empty, loop length 1

    out.push_back(uint8_t(orders_.size()));
    out.push_back(m15 ? 0x78 : 0x7F);  // 15 samples: the tempo byte; else unused
    for (int i = 0; i < 128; ++i) {
      uint8_t order = i < int(orders_.size()) ? orders_[i] : 0;
      out.push_back(flt8 ? uint8_t(order * 2) : order);
    }
    if (!m15) out.insert(out.end(), signature_.begin(), signature_.end());

    const size_t rowBytes = size_t(channels_) * 4;
    const size_t patternBytes = 64 * rowBytes;
    for (size_t p = 0; p < cells_.size() / patternBytes; ++p) {
      const uint8_t* pattern = &cells_[p * patternBytes];
      if (flt8) {  // two 4-channel halves, one after the other
        for (int half = 0; half < 2; ++half)
          for (int row = 0; row < 64; ++row)
            out.insert(out.end(), pattern + row * rowBytes + half * 16,
                       pattern + row * rowBytes + half * 16 + 16);
      } else {
        out.insert(out.end(), pattern, pattern + patternBytes);
      }
    }
    for (int i = 0; i < sampleWords * 2; ++i) out.push_back(uint8_t((i / 16) % 2 ? 0x40 : 0xC0));
    return out;
  }

 private:
  std::string signature_;
  int channels_;
  std::vector<uint8_t> cells_;
  std::vector<uint8_t> orders_;
};
