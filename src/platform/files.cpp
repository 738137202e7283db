// File loading (minimal first cut: plain separate files only).
#include <cstdio>
#include <cstdlib>

#include "platform/services.h"

uint8_t* LoadSeparateFile(const char* name, uint32_t* size, uint32_t extra) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return nullptr;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  auto* block = static_cast<uint8_t*>(AllocBlock(uint32_t(n) + extra));
  if (!block || std::fread(block, 1, size_t(n), f) != size_t(n)) {
    std::fclose(f);
    return nullptr;
  }
  std::fclose(f);
  if (size) *size = uint32_t(n);
  return block;
}

uint8_t* LoadFile(const char* name, uint32_t* size) {
  uint8_t* block = LoadSeparateFile(name, size, 0);
  if (!block) {
    PrintText("    \xFE File Not Found : $");
    PrintText(name);
    PrintText("\r\n$");
    ExitProgram(1);
  }
  return block;
}

#include "platform/files.h"

uint32_t PackedBlockExtra = 0;
void SetAssetSource(const char*) {}
