// The rules of sdl_present_choice.h.
#include "backends/sdl/sdl_present_choice.h"

#include <cstring>

namespace {

// GL drivers that draw on the CPU, by a part of the name they give (Mesa's,
// Windows' and macOS's own).
constexpr const char* kSoftwareGl[] = {"llvmpipe",    "softpipe",
                                       "swrast",      "Software Rasterizer",
                                       "GDI Generic", "Apple Software Renderer"};

bool Contains(const char* text, const char* part) {
  return std::strstr(text, part) != nullptr;
}

}  // namespace

bool GraphicsCardPossible(bool (*exists)(const char* path)) {
#ifdef __linux__
  const char* const nodes[] = {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"};
  // One node that exists is enough. A yes is only a sign of a card; DrawsOnGraphicsCard judges the
  // renderer itself by what it reports.
  for (const char* node : nodes)
    if (exists(node)) return true;
  return false;
#else
  (void)exists;
  return true;
#endif
}

bool DrawsOnGraphicsCard(const RendererFacts& renderer) {
  if (renderer.softwareFlag || !renderer.name || std::strcmp(renderer.name, "software") == 0)
    return false;
  // Null for a renderer that is not GL, which counts as drawing on a card once it has passed the
  // test above.
  if (renderer.glRenderer)
    for (const char* software : kSoftwareGl)
      if (Contains(renderer.glRenderer, software)) return false;
  return true;
}

bool RefreshKeepsTime(int refreshRate) {
  return refreshRate == 70 || refreshRate == 140;
}

int VsyncFullscreenMode(const ModeFacts& desktop, const ModeFacts* modes, int count) {
  // The desktop's own rate leads, so a 140 Hz desktop takes a 140 Hz mode even when a 70 Hz one is
  // listed. A 60 Hz desktop fails RefreshKeepsTime, and the search goes on with 70, then 140.
  const int preferred[] = {desktop.refreshRate, 70, 140};
  for (int rate : preferred) {
    if (!RefreshKeepsTime(rate)) continue;
    for (int i = 0; i < count; ++i)
      if (modes[i].width == desktop.width && modes[i].height == desktop.height &&
          modes[i].refreshRate == rate)
        return i;
  }
  return -1;
}
