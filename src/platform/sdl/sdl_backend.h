// The real-time backend's own entry points (the rest is backend.h).
#pragma once

#include <cstdint>

// Opens the window. False, after one line on stderr, when there is no display.
bool SdlBackendStart();

// How well the boundaries kept to the 70.086 Hz clock.
struct SdlFrameStatistics {
  uint64_t boundaries;     // boundaries reached
  uint64_t missed;         // boundaries that passed while the intro was busy
  double meanDeviationMs;  // mean of (present done - boundary time)
  double maxDeviationMs;   // largest of them
};
SdlFrameStatistics SdlStatistics();
