// The memory budget behind AllocBlock (for running as on a smaller machine).
#pragma once

#include <cstdint>

// What AllocBlock hands out in all unless SetMemoryBudget says otherwise: 8 MiB,
// the memory of a PC of 1996, over ten times what a whole run takes (about
// 750 KB). A file too large for it is not found, and is never read.
constexpr uint64_t kDefaultMemoryBudget = uint64_t(8) << 20;

// From now on AllocBlock hands out at most `bytes` in all, counting every block
// already taken.
void SetMemoryBudget(uint64_t bytes);

// Releases every block AllocBlock handed out (at program exit).
void ReleaseAllBlocks();
