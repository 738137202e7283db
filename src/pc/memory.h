// The memory budget behind AllocBlock (for running as on a smaller machine).
#pragma once

#include <cstdint>

// From now on AllocBlock hands out at most `bytes` in all, counting every block
// already taken. Without a call there is no limit.
void SetMemoryBudget(uint64_t bytes);

// Releases every block AllocBlock handed out (at program exit).
void ReleaseAllBlocks();
