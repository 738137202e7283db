// The run's fixed numbers, the same for every backend, the viewer and the tools.
#pragma once

#include <cstdint>

namespace run {

// The VGA's refresh in mode 13h and text mode: 70.086 frames a second.
inline constexpr uint64_t kFramesPerKilosecond = 70'086;
inline constexpr double kFrameMs = 1e6 / double(kFramesPerKilosecond);

// Without a key, the language menu's wait lasts this many frames.
inline constexpr uint32_t kMenuFrames = 140;
// The final screen is held this many frames after the intro ends.
inline constexpr uint32_t kHoldFrames = 210;

}  // namespace run
