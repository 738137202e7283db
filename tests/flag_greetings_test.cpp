// The flag scene with the real logo, its palette and the small font: in every
// pass of both pages, every greeting pixel that lands on the waving plate's
// dark ground or on the lettering's bright faces stands out from it, by the
// letter's face or by its dark shadow, and the steel's highlights lie away
// from the greetings: fewer of them under the text than over the plate as a
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform_seam.h"
#include "present/present.h"
#include "scenes/flag_scene.h"
#include "startup/assets.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Asset(const char* name) {
  std::ifstream in(std::filesystem::path(FARHAVEN_ASSET_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Relative luminance of a 6-bit grey, as the DAC shows it.
double Luminance(int grey) {
  const double s = grey / 63.0;
  return std::pow((s + 0.055) / 1.055, 2.4);
}

double Contrast(int a, int b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(FlagGreetings, StandOutFromThePlateInEveryPass) {
  const Bytes logo = Asset("HRVNEW2.DAT"), palette = Asset("HRVNEW2.PAL"),
              font = Asset("FONT2.DAT");
  ASSERT_EQ(logo.size(), 16000u);
  ASSERT_EQ(palette.size(), 768u);
  ASSERT_EQ(font.size(), 66u * 64u);
  std::vector<uint8_t> back(kFrameBytes), picture(kFrameBytes);
  BackBuffer = back.data();
  FlagPicture = picture.data();
  DoublePicture(logo.data(), FlagPicture);
  FlagPalette = const_cast<uint8_t*>(palette.data());
  SmallFont = font.data();
  TextColourBase = 0;
  TypingDelay = 0;
  FlagPhase = 0;
  // The greys the scene shows: its ramp over colours 1 to 63, the logo's
  // palette elsewhere.
  auto grey = [&](uint8_t c) { return c >= 1 && c <= 63 ? 64 - c : palette[3 * c]; };
  // The plate's ground (grey 8) and the steel's shadows are dark; the steel
  // is lighter, its highlights from grey 48 up.
  constexpr int kDarkest = 8, kHighlight = 48;
  // The lettering's faces are bright steel from this grey up.
  constexpr int kSteelFace = 44;
  constexpr uint8_t kGround = 156;

  // At wait n the back buffer holds pass n's freshly waved flag, before that
  // pass's lines are drawn over it; the screen shows the previous pass.
  std::vector<uint8_t> plate(kFrameBytes);
  bool havePlate = false;
  // The lowest contrast on the dark plate per font shade (lit top edge 6,
  // middle 8, dark edge 9), taking for each pixel the better of the face's
  // and the shadow's (shade 11) contrast with it; the greeting pixels on the plate
  // and how many of them lie on a highlight; the same for the plate itself.
  constexpr int kShadowGrey = 64 - 4 * 11;
  std::array<double, 13> lowest, lowestOnSteel;
  lowest.fill(1e9);
  lowestOnSteel.fill(1e9);
  size_t onPlate = 0, onHighlight = 0, plateShown = 0, plateHighlight = 0, onSteel = 0;
  // Greeting pixels anywhere on the lettering, and the lettering's share of
  // the waving picture.
  size_t onLettering = 0, letteringShown = 0;
  auto compare = [&](const uint8_t* shown) {
    for (int y = 40; y < 160; ++y) {
      for (int x = 70; x < 250; ++x) {
        const size_t i = size_t(y) * 320 + x;
        if (plate[i] < 64) continue;  // the margin
        const int under = grey(plate[i]);
        ++plateShown;
        plateHighlight += under >= kHighlight;
        letteringShown += plate[i] != kGround;
        if (shown[i] == plate[i]) continue;  // no text here
        onLettering += plate[i] != kGround;
        const int shade = shown[i] / 4;
        ASSERT_TRUE(shown[i] % 4 == 0 && shade >= 1 && shade <= 12) << int(shown[i]);
        if (under <= kDarkest) {
          const double face = Contrast(grey(shown[i]), under);
          const double shadow = Contrast(kShadowGrey, under);
          lowest[shade] = std::min(lowest[shade], std::max(face, shadow));
        } else if (under >= kSteelFace) {
          const double face = Contrast(grey(shown[i]), under);
          const double shadow = Contrast(kShadowGrey, under);
          lowestOnSteel[shade] = std::min(lowestOnSteel[shade], std::max(face, shadow));
          ++onSteel;
        }
        ++onPlate;
        onHighlight += under >= kHighlight;
      }
    }
  };
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t) {
    if (havePlate) compare(ScreenBuffer);
    plate.assign(BackBuffer, BackBuffer + kFrameBytes);
    havePlate = true;
  };
  FlagScene();
  compare(ScreenBuffer);  // the last pass
  ASSERT_EQ(seam.waits, 311u + 351u);

  EXPECT_GT(onPlate, 100000u) << "the greetings cross the plate";
  // The letters' faces (lit and middle shades) at 3:1 at least on the dark
  // plate, by themselves or by their shadow.
  EXPECT_GE(lowest[6], 3.0);
  EXPECT_GE(lowest[8], 3.0);
  EXPECT_GE(lowest[9], 3.0);
  // Where they cross the bright faces of the lettering, the same by the
  // letter's face or its shadow.
  EXPECT_GT(onSteel, 1000u) << "the greetings cross the lettering";
  EXPECT_GE(lowestOnSteel[6], 3.0);
  EXPECT_GE(lowestOnSteel[8], 3.0);
  // The lettering stands between the lines' rows: as the flag waves it
  // still drifts under them, but clearly less often than an even spread
  // (a layout that ignores the rows comes out at about nine tenths).
  const double underText = double(onLettering) / onPlate;
  const double lettering = double(letteringShown) / plateShown;
  EXPECT_LT(underText, 0.8 * lettering)
      << underText << " of the greetings on the lettering, " << lettering << " of the picture";
  const double textShare = double(onHighlight) / onPlate;
  const double plateShare = double(plateHighlight) / plateShown;
  EXPECT_GT(plateHighlight, 0u) << "the steel has highlights";
  EXPECT_LT(textShare, plateShare) << "highlights under the greetings";
  std::printf(
      "lowest contrast on the dark plate: lit %.2f, middle %.2f, edge %.2f; on the steel: lit "
      "%.2f, middle %.2f; highlights under the greetings %.1f %%, over the plate %.1f %%\n",
      lowest[6], lowest[8], lowest[9], lowestOnSteel[6], lowestOnSteel[8], 100 * textShare,
      100 * plateShare);
}
