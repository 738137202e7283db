// Emulated VGA (minimal first cut: video memory and the DAC ports).
#include "platform/services.h"

namespace {
uint8_t videoMemory[65536];
uint8_t dac[768];
uint16_t dacWrite = 0, dacRead = 0;
}  // namespace

uint8_t* const ScreenBuffer = videoMemory;

void SetVideoMode(uint8_t) {
  for (auto& b : videoMemory) b = 0;
}
void SetCursorShape(uint8_t, uint8_t) {}
void PortOut(uint16_t port, uint8_t value) {
  if (port == 0x3C8) dacWrite = uint16_t(value * 3);
  if (port == 0x3C7) dacRead = uint16_t(value * 3);
  if (port == 0x3C9) {
    dac[dacWrite] = value & 0x3F;
    dacWrite = uint16_t((dacWrite + 1) % 768);
  }
}
uint8_t PortIn(uint16_t port) {
  if (port == 0x3C9) {
    uint8_t v = dac[dacRead];
    dacRead = uint16_t((dacRead + 1) % 768);
    return v;
  }
  return 0;
}
void DisableInterrupts() {}
void EnableInterrupts() {}
