// The virtual clock: the rules of a headless run, shared by every backend that
// runs the intro on it (the renderer, the browser page's test mode). Time
// advances by exactly one frame per boundary; the menu's key comes after a
// set number of frames; the final screen is held a set number of frames;
// exactly the sound samples of each frame are mixed at its boundary; and the
// list of frame hashes is written as the run goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/run_constants.h"
#include "pc/vga.h"

namespace virtual_clock {

struct Rules {
  std::vector<uint64_t> keyFrames;         // a key (scan code 39h) at each of these boundaries
  uint32_t menuFrames = run::kMenuFrames;  // frames that pass at WaitKey before its key
  uint32_t holdFrames = run::kHoldFrames;  // frames of the final screen after the exit
  bool sound = true;                       // false: no sound card
};

// A frame that has closed, for the backend's own outputs.
struct Frame {
  uint64_t number;
  const vga::Picture* picture;  // when the backend asked for it, or the frame was hashed
  const int16_t* samples;       // interleaved stereo, `sampleCount` frames; when kept
  uint32_t sampleCount;
};

// Starts a run on these rules, from frame 0 (also again within the process). `hashes`, when not
// null, receives a line per frame (its number, the hash of its picture and, with sound, of its
// samples) and a "chapter NAME" line at each mark; the caller closes it once the run is over.
void Start(const Rules& rules, std::FILE* hashes);

const Rules& CurrentRules();

// From now on each frame's samples are mixed as it closes (ModuleRender),
// with what was mixed ahead played first: the same samples, as a sound
// device after a replay takes them. Until the next Start.
void MixEachFrame();

// Frames closed so far (the number of the frame in progress).
uint64_t FramesClosed();

// Closes the frame in progress. Its picture is composed when `wantPicture` or
// the frame is hashed; `held` is the final screen after the exit, composed
// once. Its samples are mixed (silence where nothing plays when `keepSound`
// or hashed) and reported heard. Then the keys due at this boundary are
// pressed. Returns what the frame held.
Frame CloseFrame(bool wantPicture, bool keepSound, const vga::Picture* held = nullptr);

// A key (as keyFrames) at the boundary that closes frame `frame`, not yet closed.
void AddKey(uint64_t frame);

// The menu's wait: up to menuFrames boundaries through BackendBoundary, ended
// early by a key press due at one of them.
void WaitKey();

// A chapter mark at the frame in progress (its line in the hashes).
void Chapter(const char* name);

// After the exit: the final screen, holdFrames frames of it. `wantPictures`
// says whether the backend takes the held frames' pictures; `output`, when
// given, receives every held frame.
void HoldFinalScreen(bool wantPictures, bool keepSound, void (*output)(const Frame&));

// The hash of a picture in the list: any change to a shown pixel or colour changes it.
uint64_t PictureHash(const vga::Picture& picture);

// The rate of the first module loaded, the rate of the run's sound (22,000 Hz
// when none was).
uint32_t SoundRate();

}  // namespace virtual_clock
