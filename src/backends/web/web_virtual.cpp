// The page on the virtual clock: the headless rules and frame hashes
// (viewer/virtual_clock.h), as fast as the browser allows, giving it the
// thread back now and then to draw the picture of the moment.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "backends/web/web_internal.h"
#include "driver/run_intro.h"
#include "pc/module_player.h"
#include "pc/vga.h"
#include "viewer/virtual_clock.h"

namespace {

constexpr double kYieldMs = 25;  // the run's turns between the browser's

struct VirtualPage {
  virtual_clock::Rules rules;
  realtime::PictureCache picture{realtime::PixelLayout::kRgba};
  char hash[17] = {};
  char* hashesText = nullptr;  // the frame list, complete once `hashes` is closed
  size_t hashesLength = 0;
  std::FILE* hashes = nullptr;
  double lastYieldMs = 0;
};
VirtualPage page;

void Show(const vga::Picture& composed) {
  if (page.picture.Take(composed)) ShowOnCanvas(page.picture, composed, page.hash);
}

}  // namespace

namespace page_virtual_clock {

void Start(const WebSettings& settings, const std::string&) {
  page.rules = settings.rules;
  page.hashes = open_memstream(&page.hashesText, &page.hashesLength);
  virtual_clock::Start(page.rules, page.hashes);
  page.lastYieldMs = emscripten_get_now();
}

void Play() {
  RunIntro();
}

uint32_t Boundary() {
  virtual_clock::Frame frame = virtual_clock::CloseFrame(false, false);
  if (emscripten_get_now() - page.lastYieldMs >= kYieldMs) {
    if (frame.picture) Show(*frame.picture);
    emscripten_sleep(0);
    page.lastYieldMs = emscripten_get_now();
  }
  return 1;
}

void WaitKey() {
  virtual_clock::WaitKey();
}

bool HasSound() {
  return page.rules.sound;
}

void Chapter(const char* name) {
  virtual_clock::Chapter(name);
}

void Exit(int code) {
  virtual_clock::HoldFinalScreen(false, false, nullptr);
  if (page.hashes) std::fclose(page.hashes);
  // The final screen stays on the canvas.
  Show(vga::ComposePicture());
  ReleaseModulePlayer();  // nothing mixes any more
  std::fflush(stdout);
  PageEnded(code, page.hashesText, int(page.hashesLength));
  std::exit(code);
}

}  // namespace page_virtual_clock
