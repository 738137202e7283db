// The wrapped platform calls behind PlatformSeam (linked with --wrap).
#include "platform_seam.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
PlatformSeam* seam = nullptr;
// Blocks handed out while a seam exists, kept until the binary exits so that
// loading many times over leaks nothing.
std::vector<std::vector<uint8_t>> seamBlocks;

uint8_t* KeepBlock(std::vector<uint8_t> block) {
  seamBlocks.push_back(std::move(block));
  return seamBlocks.back().data();
}
}  // namespace

PlatformSeam::PlatformSeam() {
  seam = this;
}
PlatformSeam::~PlatformSeam() {
  seam = nullptr;
}

// Itanium-mangled names of WaitFrame(), ModuleQuery(), AllocBlock(uint32_t),
// LoadFile(const char*, uint32_t*), ScaledFrame(uint32_t, uint32_t) and
// CountWork(Work, uint32_t).
extern "C" {
void __real__Z11ScaledFramejj(uint32_t width, uint32_t height);

void __wrap__Z11ScaledFramejj(uint32_t width, uint32_t height) {
  if (seam) seam->scaledFrames.push_back({width, height});
  __real__Z11ScaledFramejj(width, height);
}

void __real__Z9CountWork4Workj(Work kind, uint32_t amount);

void __wrap__Z9CountWork4Workj(Work kind, uint32_t amount) {
  if (seam && seam->onWork) seam->onWork(kind, amount);
  __real__Z9CountWork4Workj(kind, amount);
}

uint32_t __real__Z9WaitFramev();
ModulePosition __real__Z11ModuleQueryv();
void* __real__Z10AllocBlockj(uint32_t size);
uint8_t* __real__Z8LoadFilePKcPj(const char* name, uint32_t* size);

uint32_t __wrap__Z9WaitFramev() {
  uint32_t platform = __real__Z9WaitFramev();
  if (!seam) return platform;
  uint32_t n = ++seam->waits;
  uint32_t frames = seam->framesForWait ? seam->framesForWait(n) : 1;
  seam->frames += frames;
  if (seam->afterWait) seam->afterWait(n);
  return frames;
}

ModulePosition __wrap__Z11ModuleQueryv() {
  ModulePosition position = __real__Z11ModuleQueryv();
  if (seam && seam->rowAfterWaits) position.row = seam->rowAfterWaits(seam->waits);
  return position;
}

void* __wrap__Z10AllocBlockj(uint32_t size) {
  if (!seam) return __real__Z10AllocBlockj(size);
  seam->calls.push_back("alloc " + std::to_string(size));
  if (++seam->allocations == seam->failAllocation) return nullptr;
  // Contents are undefined: fill with a pattern so nothing relies on zeros.
  return KeepBlock(std::vector<uint8_t>(size ? size : 1, 0xA5));
}

uint8_t* __wrap__Z8LoadFilePKcPj(const char* name, uint32_t* size) {
  if (!seam || seam->files.empty()) return __real__Z8LoadFilePKcPj(name, size);
  seam->calls.push_back(std::string("load ") + name);
  auto it = seam->files.find(name);
  if (it == seam->files.end()) {
    ADD_FAILURE() << "LoadFile of a file the test does not serve: " << name;
    std::abort();
  }
  if (size) *size = uint32_t(it->second.size());
  return KeepBlock(it->second);
}
}
