// A backend for the viewer's tests and benchmarks: every frame on the virtual
// clock, the replays through the viewer (src/viewer/replay.h) as the window and
// the page make them, and after each replay the frames listed by hash, as
// `farhaven-render --hashes` lists them, until the case has seen enough.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/replay.h"

namespace replay_backend {

// One move: the run replayed with `keys` to `target`, then `frames` frames
// listed (fewer if the run ends first), with the keys in `laterKeys` given
// on the way as the window gives a key pressed.
struct Case {
  std::vector<uint64_t> keys;
  uint64_t target;
  uint64_t frames;
  bool sound = true;
  std::vector<uint64_t> laterKeys;
  // For the first case only: a link's moment, the default run surveyed first
  // (a chapter's name; else `target` is the frame of a time).
  bool survey = false;
  std::string chapter;
  // For a later case: the move is the viewer's SeekTo from the run before,
  // with the keys of its history (`keys` unused), as the window makes it.
  bool seek = false;
  // Called just before this case's move (for a later case).
  void (*beforeMove)() = nullptr;
};

// What a case saw: a line per frame from its target on, "N PICTURE [SOUND]".
struct Seen {
  std::vector<std::string> lines;
  std::vector<viewer::Chapter> chapters;  // the run's chapters up to the last frame listed
};

// Plays the cases in order within this process; each starts the intro again.
// The assets are the build's pack, or the file or folder `assets` names.
std::vector<Seen> PlayCases(const std::vector<Case>& cases, const std::string& assets = "");

// The default run on the viewer's survey: its chapters and frame count.
void Survey();

}  // namespace replay_backend
