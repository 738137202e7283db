#include "formats/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace headless {

namespace {

void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

constexpr int kHeaderBytes = 44;

// The header of `frames` sample frames at `rate`. Until the end is known the
// sizes are the largest, as for a WAV read from a pipe to its end.
void MakeHeader(uint8_t* h, uint64_t frames, uint32_t rate) {
  uint32_t dataBytes = frames > WavFile::kMaxFrames ? 0xFFFFFFFFu - 36 : uint32_t(frames * 4);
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
}

}  // namespace

namespace {

bool Failed(const std::string& reason, std::string* error) {
  *error = reason;
  return false;
}

}  // namespace

bool WavFile::Open(const std::string& path, uint32_t rate, std::string* error) {
  if (!pending_.Create(path, error)) return false;
  std::FILE* file = pending_.File();
  uint8_t header[kHeaderBytes];
  // A device or a FIFO keeps this header: the one that follows the sound
  // cannot go back to replace it.
  MakeHeader(header, UINT64_MAX, rate);
  if (std::fwrite(header, 1, kHeaderBytes, file) != kHeaderBytes)
    return Failed(std::strerror(errno), error);
  return true;
}

bool WavFile::Append(const int16_t* samples, uint32_t count, std::string* error) {
  if (frames_ + count > kMaxFrames) {
    return Failed("the sound passes the " + std::to_string(kMaxFrames) +
                      " sample frames (4 GiB) a WAV file holds",
                  error);
  }
  uint8_t bytes[4096];
  uint32_t done = 0;
  while (done < count) {
    uint32_t n = count - done < 1024 ? count - done : 1024;
    for (uint32_t i = 0; i < 2 * n; ++i) Put16(&bytes[i * 2], uint16_t(samples[2 * done + i]));
    if (std::fwrite(bytes, 4, n, pending_.File()) != n) return Failed(std::strerror(errno), error);
    done += n;
  }
  frames_ += count;
  return true;
}

bool WavFile::Close(uint32_t rate, std::string* error) {
  uint8_t h[kHeaderBytes];
  MakeHeader(h, frames_, rate);
  // A FIFO cannot go back: its reader has the header written first.
  std::FILE* file = pending_.File();
  bool ok = std::fseek(file, 0, SEEK_SET) == 0
                ? std::fwrite(h, 1, kHeaderBytes, file) == kHeaderBytes
                : pending_.Direct() && errno == ESPIPE;
  if (!ok) *error = std::strerror(errno);
  if (!ok) {
    pending_.Discard();
    return false;
  }
  return pending_.Close(error);
}

}  // namespace headless
