#include "platform/headless/wav_file.h"

#include <algorithm>

namespace headless {

namespace {

void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

constexpr int kHeaderBytes = 44;

}  // namespace

bool WavFile::Open(const std::string& path) {
  std::string reason;
  if (!pending_.Create(path, reason)) return false;
  file_ = pending_.File();
  uint8_t header[kHeaderBytes] = {};
  return std::fwrite(header, 1, kHeaderBytes, file_) == kHeaderBytes;
}

bool WavFile::Append(const int16_t* samples, uint32_t count) {
  uint8_t bytes[4096];
  uint32_t done = 0;
  while (done < count) {
    uint32_t n = count - done < 1024 ? count - done : 1024;
    for (uint32_t i = 0; i < 2 * n; ++i) Put16(&bytes[i * 2], uint16_t(samples[2 * done + i]));
    if (std::fwrite(bytes, 4, n, file_) != n) return false;
    done += n;
  }
  frames_ += count;
  return true;
}

bool WavFile::Close(uint32_t rate) {
  uint32_t dataBytes = uint32_t(frames_ * 4);
  uint8_t h[kHeaderBytes];
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);  // stereo
  Put32(h + 24, rate);
  Put32(h + 28, rate * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
  bool ok =
      std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, kHeaderBytes, file_) == kHeaderBytes;
  file_ = nullptr;
  std::string reason;
  if (!ok) pending_.Discard();
  return ok && pending_.Close(reason);
}

bool WavFile::Commit() {
  std::string reason;
  return pending_.Commit(reason);
}

}  // namespace headless
