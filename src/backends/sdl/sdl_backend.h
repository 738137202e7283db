// The real-time backend's own entry points (the rest is backend.h).
#pragma once

#include <cstdint>

#include "viewer/look.h"
#include "viewer/replay.h"

// Opens the window. False, after one line on stderr, when there is no display.
bool SdlBackendStart();

// The look the window shows its pictures in (sharp until set); Alt+L goes to
// the next one.
void SdlSetLook(Look look);
Look SdlLook();

// Plays the intro in the window, `first` first (a move to a moment, or none),
// then whatever the viewer's keys ask for; paused on the first frame on view
// when `startPaused`. Never returns.
[[noreturn]] void SdlBackendPlay(const viewer::RunPlan& first, bool startPaused);

// How the window shows its pictures: "window surface" (scaled in software),
// or "renderer NAME" with, for a GL renderer, its driver's name in brackets.
const char* SdlPresenterName();

// How well the boundaries kept to the 70.086 Hz clock, and the sound to them.
struct SdlFrameStatistics {
  uint64_t boundaries;     // boundaries reached
  uint64_t missed;         // boundaries that passed while the intro was busy
  uint64_t presents;       // boundaries that showed a new picture (a still one is not shown again)
  double meanDeviationMs;  // mean of (present done - boundary time)
  double maxDeviationMs;   // largest of them
  // How far the sound heard ran ahead of the boundaries (negative: behind),
  // from the first boundary at which sound was heard.
  uint64_t driftBoundaries;  // boundaries at which it was measured
  double lastDriftMs;        // at the last of them
  double maxDriftMs;         // the largest in size, with its sign
  // The range of the frame period's scale that followed the sound (1: no change).
  double leastPeriodScale, mostPeriodScale;
  double deviceRateShare;  // how much faster the sound played than the monotonic clock
};
SdlFrameStatistics SdlStatistics();
