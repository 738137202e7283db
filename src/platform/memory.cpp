// AllocBlock: blocks are never released, so the budget is a running total.
#include "platform/memory.h"

#include <cstdlib>

#include "platform/services.h"

namespace {
bool limited = false;
uint64_t budget = 0;
uint64_t handedOut = 0;
}  // namespace

void SetMemoryBudget(uint64_t bytes) {
  limited = true;
  budget = bytes;
}

void* AllocBlock(uint32_t size) {
  if (limited && (handedOut > budget || size > budget - handedOut)) return nullptr;
  // Zero-filled, so that a run never depends on what the host's memory held.
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) return nullptr;
  handedOut += size;
  return block;
}
