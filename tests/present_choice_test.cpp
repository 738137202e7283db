// How the real-time window shows its pictures: when a renderer is looked for
// at all, which renderers count as drawing on a graphics card, and which
// fullscreen modes get vsync.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/sdl_present_choice.h"

namespace {

TEST(PresentChoice, RenderersOnAGraphicsCardOnly) {
  struct Case {
    RendererFacts renderer;
    bool onCard;
  };
  const Case cases[] = {
      {{"opengl", false, "NVIDIA GeForce GTX 1060/PCIe/SSE2"}, true},
      {{"opengl", false, "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)"}, true},
      {{"opengles2", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, true},
      {{"direct3d11", false, nullptr}, true},
      {{"metal", false, nullptr}, true},
      {{"opengl", false, nullptr}, true},  // GL_RENDERER unreadable: SDL's word holds
      // Drawing on the CPU: SDL's own renderer, by its flag or by its name, and
      // the GL drivers that rasterise in software.
      {{"software", true, nullptr}, false},
      {{"software", false, nullptr}, false},
      {{"direct3d", true, nullptr}, false},
      {{"opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, false},
      {{"opengles2", false, "llvmpipe (LLVM 15.0.6, 256 bits)"}, false},
      {{"opengl", false, "softpipe"}, false},
      {{"opengl", false, "Mesa X11 Software Rasterizer"}, false},
      {{"opengl", false, "GDI Generic"}, false},
      {{nullptr, false, nullptr}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.renderer.name ? c.renderer.name : "(no name)") + " / " +
                 (c.renderer.glRenderer ? c.renderer.glRenderer : "-"));
    EXPECT_EQ(DrawsOnGraphicsCard(c.renderer), c.onCard);
  }
}

// The paths a test's system has.
std::vector<std::string> systemPaths;
bool OnTestSystem(const char* path) {
  for (const std::string& each : systemPaths)
    if (each == path) return true;
  return false;
}

TEST(PresentChoice, NoGlLoadedWithoutSignOfAGraphicsCard) {
  struct Case {
    std::vector<std::string> paths;
    bool possible;
  };
  const Case cases[] = {
      {{}, false},
      {{"/dev/null", "/dev/snd"}, false},
      {{"/dev/dri"}, true},        // a kernel DRM driver (Intel, AMD, virtio, ...)
      {{"/dev/nvidiactl"}, true},  // NVIDIA's own driver
      {{"/dev/dxg"}, true},        // WSL
  };
  for (const Case& c : cases) {
    systemPaths = c.paths;
    SCOPED_TRACE(c.paths.empty() ? "nothing" : c.paths.back());
#ifdef __linux__
    EXPECT_EQ(GraphicsCardPossible(OnTestSystem), c.possible);
#else
    EXPECT_TRUE(GraphicsCardPossible(OnTestSystem));  // no such signs elsewhere: always look
#endif
  }
}

TEST(PresentChoice, VsyncOnlyAtARefreshThatKeepsTime) {
  struct Case {
    const char* what;
    ModeFacts desktop;
    std::vector<ModeFacts> modes;
    int chosen;
  };
  const Case cases[] = {
      {"a 60 Hz panel", {1920, 1080, 60}, {{1920, 1080, 60}, {1280, 720, 60}}, -1},
      {"70 Hz only at another size (blurred on a panel)",
       {1920, 1080, 60},
       {{1920, 1080, 60}, {720, 400, 70}, {640, 480, 70}},
       -1},
      {"the desktop at 70 Hz", {1920, 1080, 70}, {{1920, 1080, 70}, {1920, 1080, 60}}, 0},
      {"a 70 Hz mode beside the desktop's 60",
       {2560, 1440, 60},
       {{2560, 1440, 144}, {2560, 1440, 140}, {2560, 1440, 70}, {2560, 1440, 60}},
       2},
      {"140 Hz when there is no 70",
       {2560, 1440, 60},
       {{2560, 1440, 144}, {2560, 1440, 140}, {2560, 1440, 60}},
       1},
      {"the desktop's own 140 before a 70",
       {2560, 1440, 140},
       {{2560, 1440, 70}, {2560, 1440, 140}},
       1},
      {"144 Hz and 75 Hz stretch or squeeze time",
       {1920, 1080, 144},
       {{1920, 1080, 144}, {1920, 1080, 75}, {1920, 1080, 72}},
       -1},
      {"refresh unknown", {1280, 1024, 0}, {{1280, 1024, 0}}, -1},
      {"no modes listed", {1280, 1024, 70}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VsyncFullscreenMode(c.desktop, c.modes.data(), int(c.modes.size())), c.chosen);
  }
}

}  // namespace
