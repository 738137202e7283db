// Start-up loading. First cut: only the BackBuffer is taken; the asset files
// and tables are not loaded yet.
#include "driver/assets.h"
#include "platform/services.h"
#include "present/present.h"

bool LoadAssets() {
  BackBuffer = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  return BackBuffer != nullptr;
}
