// MP4 output (H.264 and AAC) through Debian's ffmpeg, run as child processes.
//
// Pass 1 pipes every frame at its own size (320 x 200 indexed or 720 x 400
// RGB) to an ffmpeg that enlarges it to 1440 x 1080 (4:3) with sharp pixels
// and encodes the pictures alone; pass 2 muxes them with the run's sound
// (resampled to 48 kHz for AAC) and the chapters into a file that is then
// renamed over the final one.
// Two passes, because one ffmpeg reading pictures and sound from two pipes
// would stall on whichever the run is not writing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace headless {

struct Chapter {
  std::string name;
  uint64_t frame;
};

class VideoFile {
 public:
  // Starts pass 1; `expectedFrames` (0: unknown) sizes the progress bar.
  bool Open(const std::string& path, uint64_t expectedFrames, std::string* error);
  bool AddFrame(const vga::Picture& picture);
  // Ends pass 1 and runs pass 2 with the sound in `wavPath`.
  bool Close(const std::string& wavPath, const std::vector<Chapter>& chapters, uint64_t frames,
             std::string* error);
  bool IsOpen() const { return pid_ > 0; }
  // A directory of its own for the passes' files (removed on Close, and on
  // SIGINT and SIGTERM).
  const std::string& WorkDir() const { return workDir_; }

 private:
  void ShowProgress(bool last);
  void RemoveWorkDir();

  std::string path_, workDir_;
  pid_t pid_ = -1;
  int pipe_ = -1;
  uint64_t frames_ = 0, expected_ = 0;
  int shownPercent_ = -1;
};

}  // namespace headless
