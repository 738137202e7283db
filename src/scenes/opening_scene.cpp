// OpeningScene: four lines of large letters pulsing in bright blue, each frame
// dimmed and smoothed so the letters trail a halo, until the music reaches row
// 60 or a key is pressed; then the afterglow fades for a while on its own.
#include "scenes/opening_scene.h"

#include <cstring>

#include "pc/services.h"
#include "present/present.h"
#include "startup/assets.h"

namespace {

constexpr int16_t kEndRow = 60;  // the music has started row 59 of its pattern
constexpr int kTailPasses = 20;

// Grey ramp 0 to 62, white 63 to 125, then blue 100 to 162 (overwriting the
// white from 100 on: 32 at entry 100 rising to 63 at entry 162). Entries 163
// to 255 keep the mode's standard palette.
void ProgramOpeningPalette() {
  PortOut(kDacWriteIndex, 0);
  for (int k = 0; k <= 62; ++k) {
    PortOut(kDacData, uint8_t(k));
    PortOut(kDacData, uint8_t(k));
    PortOut(kDacData, uint8_t(k));
  }
  PortOut(kDacWriteIndex, 63);
  for (int k = 63; k <= 125; ++k) {
    PortOut(kDacData, 63);
    PortOut(kDacData, 63);
    PortOut(kDacData, 63);
  }
  PortOut(kDacWriteIndex, 100);
  for (int k = 100; k <= 162; ++k) {
    PortOut(kDacData, 0);
    PortOut(kDacData, 0);
    PortOut(kDacData, uint8_t(63 - (163 - k) / 2));
  }
}

}  // namespace

// Draws every letter at its present size, then steps the sizes. The guards let
// the first long movement pass through 20 (height, coming down) and 12 (width,
// coming up); afterwards both stay between 12 and 20.
void AnimateLetterLine(const LetterLine& line) {
  uint8_t n = line.text[0];
  for (int i = 0; i < n; ++i) {
    LetterState& letter = line.letters[i];
    DrawScaledGlyph(line.text[1 + i], letter.x, letter.y, letter.width, letter.height);

    letter.height = uint8_t(letter.height + letter.heightStep);
    if (letter.height == 20 && letter.heightStep == 1) letter.heightStep = -1;
    if (letter.height == 12) letter.heightStep = int8_t(-letter.heightStep);

    letter.width = uint8_t(letter.width + letter.widthStep);
    if (letter.width == 20) letter.widthStep = int8_t(-letter.widthStep);
    if (letter.width == 12 && letter.widthStep == -1) letter.widthStep = 1;
  }
}

// Groups of four neighbouring pixels: a group all below 8 goes black at once,
// otherwise each pixel loses an eighth (so 1 to 7 stay while a neighbour is
// still bright).
void DecayFrame() {
  for (int p = 0; p < kFrameBytes; p += 4) {
    uint8_t* group = BackBuffer + p;
    uint32_t word;
    std::memcpy(&word, group, 4);
    if ((word & 0xF8F8F8F8u) == 0) {  // every value below 8 (or all zero)
      if (word) std::memset(group, 0, 4);
      continue;
    }
    for (int k = 0; k < 4; ++k) group[k] = uint8_t(group[k] - group[k] / 8);
  }
}

void OpeningScene() {
  ClearFrame();
  ProgramOpeningPalette();

  for (;;) {
    for (const LetterLine& line : LetterLines) AnimateLetterLine(line);
    DecayFrame();
    SmoothFrame();
    PresentFrame();
    WaitFrame();
    if (int16_t(ModuleQuery().row) >= kEndRow) break;  // compared as a signed 16-bit number
    if (KeyHit != 0) break;
  }
  KeyHit = 0;

  // Each pass of the afterglow is shown for two frames; a further key ends it.
  for (int pass = 0; pass < kTailPasses; ++pass) {
    DecayFrame();
    SmoothFrame();
    PresentFrame();
    WaitFrame();
    WaitFrame();
    if (KeyHit != 0) break;
  }
  KeyHit = 0;
}
