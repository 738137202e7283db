// A seam between the intro and the platform, for tests only: the test binary
// is linked with WaitFrame, ModuleQuery, AllocBlock and LoadFile wrapped, and
// ScaledFrame so that the sizes a scene asks for can be read (see
// tests/CMakeLists.txt). While a PlatformSeam exists a test can count the
// waits, choose how many frames each wait reports, press keys or set the music
// row at chosen waits, look at the screen at every wait, make an allocation
// fail and serve files from memory. Otherwise the calls go to the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pc/services.h"

struct PlatformSeam {
  // Wait n (1 for the first) reports framesForWait(n) frames; 1 when unset.
  std::function<uint32_t(uint32_t)> framesForWait;
  // Called at the end of wait n, before it returns.
  std::function<void(uint32_t)> afterWait;
  // The music's row counter once n waits have passed; 0 when unset.
  std::function<uint16_t(uint32_t)> rowAfterWaits;
  // Allocation n (1 for the first) fails when failAllocation is n.
  uint32_t failAllocation = 0;
  // When not empty, LoadFile serves these (by the exact name asked for) and a
  // name not here fails the test.
  std::map<std::string, std::vector<uint8_t>> files;
  // Called with the work the intro reports (CountWork), before the platform takes it.
  std::function<void(Work, uint32_t)> onWork;

  uint32_t waits = 0;        // WaitFrame calls so far
  uint32_t frames = 0;       // sum of the counts they reported
  uint32_t allocations = 0;  // AllocBlock calls so far
  // What the intro asked for, in order: "alloc SIZE" and "load NAME".
  std::vector<std::string> calls;
  // The (width, height) of every ScaledFrame, in order.
  std::vector<std::pair<uint32_t, uint32_t>> scaledFrames;

  PlatformSeam();
  ~PlatformSeam();
  PlatformSeam(const PlatformSeam&) = delete;
  PlatformSeam& operator=(const PlatformSeam&) = delete;
};
