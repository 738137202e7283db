// The program's own rules for the page, so that the page keeps no copy of
// them: how each look lays a picture out (viewer/look.h) and which keys are
// the viewer's (the window's keys, window_keys.h). The page calls these
// through the module's exports (Module._Farhaven...), with memory from
// Module._malloc.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "backends/sdl/window_keys.h"
#include "viewer/look.h"

namespace {

// The page's keys, as the window takes them. One program serves one run of
// the page, which starts with no Alt held.
WindowKeys pageKeys;

}  // namespace

extern "C" {

// The look named `name` in any case (0 sharp, 1 pixels, 2 crt), -1 for none.
EMSCRIPTEN_KEEPALIVE int FarhavenLookOfName(const char* name) {
  Look look;
  return name && LookFromName(name, &look) ? int(look) : -1;
}

// The name of look `look`, "" for a number that is none.
EMSCRIPTEN_KEEPALIVE const char* FarhavenLookName(int look) {
  return look >= 0 && look <= int(Look::kCrt) ? LookName(Look(look)) : "";
}

// "sharp, pixels or crt", for a line that refuses any other name.
EMSCRIPTEN_KEEPALIVE const char* FarhavenLookNames() {
  return kLookNames;
}

EMSCRIPTEN_KEEPALIVE int FarhavenNextLook(int look) {
  return look >= 0 && look <= int(Look::kCrt) ? int(NextLook(Look(look))) : 0;
}

// How look `look` shows a sourceWidth x sourceHeight picture on a width x
// height screen, into out[0..7]: the size of the canvas the picture is drawn
// into with nearest neighbour (for sharp and crt enlarged by whole factors
// to at least the 4:3 box; for pixels the picture's own), where that canvas
// goes on the screen (x, y, width, height), for crt the lines drawn (else
// 0), and 1 when the screen scales the canvas with nearest neighbour too
// (pixels), 0 when it smooths it down.
EMSCRIPTEN_KEEPALIVE void FarhavenLookLayout(int look, int sourceWidth, int sourceHeight, int width,
                                             int height, int32_t* out) {
  if (Look(look) == Look::kPixels || sourceWidth <= 0 || sourceHeight <= 0) {
    const LookRect rect = PlacePixels(sourceWidth, sourceHeight, width, height).rect;
    const int32_t layout[8] = {sourceWidth, sourceHeight, rect.x, rect.y,
                               rect.width,  rect.height,  0,      1};
    std::copy(layout, layout + 8, out);
    return;
  }
  const LookRect box = PictureBox(width, height);
  const bool crt = Look(look) == Look::kCrt;
  const int lines = crt ? CrtLines(sourceHeight) : sourceHeight;
  const auto enlarged = [](int size, int atLeast) { return size * ((atLeast + size - 1) / size); };
  const int32_t layout[8] = {enlarged(sourceWidth, box.width),
                             enlarged(lines, box.height),
                             box.x,
                             box.y,
                             box.width,
                             box.height,
                             crt ? lines : 0,
                             0};
  std::copy(layout, layout + 8, out);
}

// The crt look's level of each of `height` screen rows showing `lines` lines.
EMSCRIPTEN_KEEPALIVE void FarhavenCrtRowLevels(int lines, int height, uint8_t* levels) {
  CrtRowLevels(lines, height, levels);
}

// A key of the page, as the window takes it: `usage` its USB HID usage,
// `flags` bit 0 pressed (else let go), bit 1 the keyboard's repeat, bit 2
// an Alt key is down, bit 3 Space and K pause (the run is past its menu).
// Into out[0..1] the usages for the intro, in order; returns their count
// plus 4 times the viewer's command (WindowCommand: 0 none, 1 fullscreen,
// 2 pause, 3 previous chapter, 4 next chapter, 5 restart, 6 next look).
EMSCRIPTEN_KEEPALIVE int FarhavenTakeKey(int usage, int flags, int32_t* out) {
  pageKeys.SetPauseKeys(flags & 8);
  // The window's rules carry the key's code through as they are given it:
  // here the usage, which the program turns into a scan code when it takes it.
  const WindowKeyOutcome outcome =
      pageKeys.Take(WindowKeyEvent{(flags & 1) != 0, (flags & 2) != 0, WindowKeyOfUsage(usage),
                                   uint8_t(usage), (flags & 4) != 0});
  for (int i = 0; i < outcome.count; ++i) out[i] = outcome.toIntro[i];
  return outcome.count + 4 * int(outcome.command);
}

// Forgets an Alt held back (a pause, the page losing the keyboard).
EMSCRIPTEN_KEEPALIVE void FarhavenForgetKeys() {
  pageKeys.Reset();
}

}  // extern "C"
