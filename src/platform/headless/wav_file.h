// A 16-bit stereo WAV file written as the run goes; the header is completed
// when it closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace headless {

class WavFile {
 public:
  bool Open(const std::string& path);
  // `count` interleaved stereo sample frames.
  bool Append(const int16_t* samples, uint32_t count);
  bool Close(uint32_t rate);
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace headless
