// A 16-bit stereo WAV file written as the run goes; the header is completed
// when it closes. Its sizes are 32-bit: a sound that would pass them is
// refused as it comes, before anything of it is written wrong.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/host_files.h"

namespace headless {

// Written under a temporary name and renamed over `path` when it closes.
class WavFile {
 public:
  // The most sample frames a file holds: its RIFF size, 36 bytes more than
  // its data, within 32 bits.
  static constexpr uint64_t kMaxFrames = (0xFFFFFFFFu - 36) / 4;

  // Each call is false with the reason in `error` when it fails.
  // `rate` goes into the header at once: a device or a FIFO keeps it.
  [[nodiscard]] bool Open(const std::string& path, uint32_t rate, std::string* error);
  // `count` interleaved stereo sample frames; none of them is written when
  // they would take the file past kMaxFrames.
  [[nodiscard]] bool Append(const int16_t* samples, uint32_t count, std::string* error);
  // Completes the header and closes the file, still under its temporary
  // name, which Path gives; Commit renames it into place.
  [[nodiscard]] bool Close(uint32_t rate, std::string* error);
  [[nodiscard]] bool StillThere(std::string* error) const { return pending_.StillThere(error); }
  [[nodiscard]] bool Commit(std::string* error) { return pending_.Commit(error); }
  bool IsOpen() const { return pending_.IsOpen(); }
  // The temporary name; empty for a device or a FIFO, written directly.
  const std::string& Path() const { return pending_.TempPath(); }

 private:
  host::PendingFile pending_;  // owns the stream
  uint64_t frames_ = 0;
};

}  // namespace headless
