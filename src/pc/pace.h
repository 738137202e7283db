// How fast the emulated PC works. By default all of the intro's work takes no
// time and only its waits do, as on a PC far faster than it needs. `k1996`
// models a mid-1990s Pentium-class PC with a PCI VGA card: the work the
// intro's procedures report (CountWork) takes the time it took on that
// machine, and frame boundaries pass during it, each showing the screen as it
// stands. docs/porting.md gives the model's figures and where they come from.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/run_constants.h"
#include "pc/services.h"

enum class Pace : uint8_t { kHost, k1996 };

// Chosen before the intro runs; it holds for every run within the process.
void SetPace(Pace pace);
Pace CurrentPace();

// The pace of a name: "1996" (what --pace and ?pace= take); false for any other.
bool PaceFromName(std::string_view name, Pace* pace);
constexpr const char* kPaceNames = "1996";

// The modelled time of `amount` units of `kind` of work on the 1996 PC, in
// picoseconds.
uint64_t WorkPicoseconds(Work kind, uint32_t amount);

// One display frame (1 / 70.086 s), in picoseconds.
constexpr uint64_t kFramePicoseconds = 1'000'000'000'000'000ull / run::kFramesPerKilosecond;
