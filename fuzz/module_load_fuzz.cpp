// ModuleLoad's own parsing on any bytes: the signature, the channel count and
// the sizes of patterns and samples must never read past the file, and what
// loads must also mix. The first byte chooses the flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/module_layout.h"
#include "pc/module_player.h"
#include "pc/services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t flags = data[0] & kModuleAssume15;
  // An exact-size copy, so that any read past the end is seen.
  std::vector<uint8_t> file(data + 1, data + size);
  ModuleLayout layout;
  bool fits = ReadModuleLayout(file.data(), uint32_t(file.size()), flags != 0, &layout);
  if (fits && (layout.channels < 1 || layout.channels > 32 || layout.requiredSize > file.size()))
    std::abort();
  bool loaded = ModuleLoadBytes(file.data(), uint32_t(file.size()), 22000, flags);
  if (loaded && !fits) std::abort();
  if (loaded) {
    ModuleStart();
    int16_t out[2 * 256];
    ModuleRender(out, 256);
    ModuleHeard(ModuleRendered());
    ModuleQuery();
  }
  ModuleFree();
  return 0;
}
