// Module player (first cut: the no-sound-card behaviour).
#include "platform/module_player.h"

#include "platform/services.h"

void SoundDetect(uint8_t, bool report) {
  if (report) PrintText("    \xFE No sound card detected\r\n$");
}
bool ModuleLoad(const char*, uint32_t, uint32_t) {
  return true;
}
void ModuleStart() {}
void ModuleStop() {}
void ModuleFree() {}
void ModuleVolume(uint8_t) {}
ModulePosition ModuleQuery() {
  return {0, 0, 0, 64};
}
uint32_t ModuleMixRate() {
  return 0;
}
void ModuleRender(int16_t* out, uint32_t count) {
  for (uint32_t i = 0; i < 2 * count; ++i) out[i] = 0;
}
void ModuleHeard(uint64_t) {}
