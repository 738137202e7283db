// A 16-bit stereo WAV file written as the run goes; the header is completed
// when it closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/host_files.h"

namespace headless {

// Written under a temporary name and renamed over `path` when it closes.
class WavFile {
 public:
  bool Open(const std::string& path);
  // `count` interleaved stereo sample frames.
  bool Append(const int16_t* samples, uint32_t count);
  // Completes the header and closes the file, still under its temporary
  // name, which Path gives; Commit renames it into place.
  bool Close(uint32_t rate);
  bool Commit();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return pending_.TempPath(); }

 private:
  host::PendingFile pending_;
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
};

}  // namespace headless
