// AllocBlock: blocks are never released while the intro runs, so the budget
// is a running total; the program's exit releases them all.
#include "platform/memory.h"

#include <cstdlib>
#include <vector>

#include "platform/services.h"

namespace {
bool limited = false;
uint64_t budget = 0;
uint64_t handedOut = 0;
// Never destroyed: the blocks stay reachable until ReleaseAllBlocks, also
// while static destructors run at exit.
std::vector<void*>& blocks = *new std::vector<void*>;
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
  blocks.push_back(block);
  return block;
}

void ReleaseAllBlocks() {
  for (void* block : blocks) std::free(block);
  blocks.clear();
  handedOut = 0;
}
