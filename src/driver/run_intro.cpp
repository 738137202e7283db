// RunIntro: the whole run, from the sound report to the closing sweep, and the
// two colour-bar sweeps that frame the graphics phase.
#include "driver/run_intro.h"

#include "driver/console_texts.h"
#include "pc/services.h"
#include "present/present.h"
#include "scenes/credits_scene.h"
#include "scenes/final_scene.h"
#include "scenes/flag_scene.h"
#include "scenes/object_scene.h"
#include "scenes/opening_scene.h"
#include "scenes/ripple_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

constexpr int kScanLines = 400;
constexpr int kBandLines = 88;

// Hides the cursor, puts DAC entry 255 on the border and blackens all 256 entries.
void SweepPrepare() {
  SetCursorShape(0x20, 0);
  PortIn(kInputStatus);                 // resets the attribute address flip-flop
  PortOut(kAttributeController, 0x31);  // overscan register 11h, bit 5 keeps the display on
  PortOut(kAttributeController, 0xFF);
  PortOut(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) PortOut(kDacData, 0);
}

// One frame of the blue band whose first scan line is `position`: DAC entry 0
// is rewritten in the horizontal blanking before every scan line from 1 to E.
void SweepFrame(int16_t position) {
  WaitFrame();  // returns in vertical blanking: the first wait below ends at line 0
  int end = position + kBandLines;
  if (end > kScanLines) end = kScanLines;
  for (int k = 1; k <= end; ++k) {
    int d = k - position;
    if (d > 43) d = 87 - d;
    if (d < 0) d = 0;
    uint8_t blue = uint8_t(10 + d);
    // The index goes out before the wait so only the three components are
    // left for the blanking interval.
    PortOut(kDacWriteIndex, 0);
    DisableInterrupts();
    while (PortIn(kInputStatus) & kStatusBlanking) {
    }
    while (!(PortIn(kInputStatus) & kStatusBlanking)) {
    }
    PortOut(kDacData, 0);
    PortOut(kDacData, 0);
    PortOut(kDacData, blue);
  }
  // Still the blanking of the last write: black from the next line on.
  while (!(PortIn(kInputStatus) & kStatusBlanking)) {
  }
  PortOut(kDacWriteIndex, 0);
  PortOut(kDacData, 0);
  PortOut(kDacData, 0);
  PortOut(kDacData, 0);
  EnableInterrupts();
}

// The band rises from the bottom and leaves the screen black.
void OpeningSweep() {
  SweepPrepare();
  for (int16_t p = 399; p >= -79; --p) SweepFrame(p);
}

// The band descends from the top; then the text palette comes back.
void ClosingSweep() {
  SweepPrepare();
  for (int16_t p = -80; p <= 398; ++p) SweepFrame(p);
  WritePalette();
  SetCursorShape(6, 7);
}

constexpr uint32_t kMixRate = 22000;
constexpr uint32_t kModuleFlags = kModuleViaLoadFile | kModuleAssume15;

void RunGraphicsPhase() {
  MarkChapter("OpeningSweep");
  OpeningSweep();
  ModuleStart();
  KeyboardHook(true);
  RetraceTimer(true);
  SetVideoMode(0x13);

  MarkChapter("OpeningScene");
  OpeningScene();
  MarkChapter("FadeBackgroundToWhite");
  FadeBackgroundToWhite();
  MarkChapter("CreditsScene");
  CreditsScene();
  MarkChapter("ObjectScene");
  ObjectScene();
  MarkChapter("TunnelScene");
  TunnelScene();
  MarkChapter("RippleScene");
  RippleScene();
  MarkChapter("FlagScene");
  FlagScene();
  MarkChapter("RotozoomScene");
  RotozoomScene();
  MarkChapter("FinalScene");
  FinalScene();

  MarkChapter("MusicFade");
  for (int v = 64; v >= 1; --v) {  // never down to 0
    ModuleVolume(uint8_t(v));
    WaitFrame();
  }
}

}  // namespace

void RunIntro() {
  MarkChapter("Start");
  SoundDetect(0, true);
  PrintText(kStartText);
  WaitKey();  // any key: there is no language setting
  PrintText(kLoadingText);

  // A failed allocation or module load skips straight to the shut-down.
  if (LoadAssets()) {
    LargeFont = LoadAsset("FONT.DAT");
    if (ModuleLoad("FHV7SHIT.MOD", kMixRate, kModuleFlags)) RunGraphicsPhase();
  }

  ModuleStop();
  ModuleFree();
  SetVideoMode(3);
  ReadPalette();
  PrintText(ClosingText());
  MarkChapter("ClosingSweep");
  ClosingSweep();
  ExitProgram(0);
}

uint32_t IntroMixRate() {
  return kMixRate;
}
