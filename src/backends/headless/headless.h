// The headless backend's settings: what a run writes and how its keys come.
// Without a call to ConfigureHeadless a run writes nothing, lets 140 frames
// pass at WaitKey and has a sound card.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/headless/video_settings.h"
#include "pc/run_constants.h"

namespace headless {

struct Options {
  std::string framesDir;    // DIR/NNNNNN.png per frame, when not empty
  uint64_t firstFrame = 0;  // the range that framesDir receives
  uint64_t lastFrame = UINT64_MAX;
  std::string timelinePath;         // JSON lines of the chapter marks
  std::string wavPath;              // the run's sound
  std::string videoPath;            // MP4 through ffmpeg
  VideoSettings video;              // its size, look and rate
  std::string chaptersTextPath;     // the chapters for a video site's description
  std::string hashesPath;           // a line per frame: its number and the hash of its picture
  std::string frameTimesPath;       // a line per frame: the time the intro worked in it
  std::vector<uint64_t> keyFrames;  // a key (scan code 39h) at each of these boundaries
  uint32_t menuFrames = run::kMenuFrames;  // frames that pass at WaitKey before its key
  uint32_t holdFrames = run::kHoldFrames;  // frames of the final screen after the exit
  bool sound = true;                       // false: no sound card
  uint64_t expectedFrames = 0;             // the run's length for the progress bar, if known
  bool printFrameCount = false;     // at exit, the number of frames as the last line of stdout
  uint64_t maxFrames = UINT64_MAX;  // a run that has not ended by then stops (exit 4)
  bool stopAfterLast = false;       // end once frame lastFrame is written (exit 0)
};

// Before any work: every file output can be created, none is a folder, another
// output or one of `inputs` (as the file system tells them apart); false with
// a one-line reason.
[[nodiscard]] bool CheckOutputs(const Options& options, const std::vector<std::string>& inputs,
                                std::string* error);

// Takes the settings and opens the outputs, each under a temporary name until
// the run ends; on failure returns false with a one-line reason.
[[nodiscard]] bool ConfigureHeadless(const Options& options, std::string* error);

// Frames closed so far (the number of the frame in progress).
uint64_t FramesClosed();

// A run that ends before the intro does, thrown out of the intro's run to the
// program's main: an output that fails (3), a run past --max-frames (4), or
// the last frame asked for written (0, the frames in place). `why` is the
// reason, empty when there is none to give.
struct EarlyEnd {
  int code;
  std::string why;
};

// Ends such a run: the outputs abandoned and the reason on stderr; returns
// the exit code for main.
[[nodiscard]] int EndEarly(const EarlyEnd& end);

}  // namespace headless
