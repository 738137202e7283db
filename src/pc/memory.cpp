// AllocBlock: blocks are never released while the intro runs, so the budget
// is a running total; the program's exit releases them all.
#include "pc/memory.h"

#include <cstdlib>
#include <vector>

#include "pc/services.h"

namespace {
uint64_t budget = kDefaultMemoryBudget;
uint64_t handedOut = 0;
// Not a static object, so that it is never destroyed behind ReleaseAllBlocks'
// back: the blocks stay reachable until then, also while static destructors run
// at exit. ReleaseAllBlocks releases the list as well.
std::vector<void*>* blocks = nullptr;
}  // namespace

void SetMemoryBudget(uint64_t bytes) {
  budget = bytes;
}

void* AllocBlock(uint32_t size) {
  if (handedOut > budget || size > budget - handedOut) return nullptr;
  // Zero-filled, so that a run never depends on what the host's memory held.
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) return nullptr;
  handedOut += size;
  if (!blocks) blocks = new std::vector<void*>;
  blocks->push_back(block);
  return block;
}

void ReleaseAllBlocks() {
  if (blocks) {
    for (void* block : *blocks) std::free(block);
    delete blocks;
    blocks = nullptr;
  }
  handedOut = 0;
}
