// The flag scene with the real logo, its palette and the small font: in every
// pass of both pages, every greeting pixel that lands on the waving plate
// (its dark ground or its low relief) stands out from it, by the
// letter's face or by its dark shadow, and the bright steel keeps clear of
// the greetings, with a margin, as the flag waves, though it fills an eighth
// of the picture.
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
  // The plate's ground (grey 8), its frame and the steel's cast shadow are
  // dark, up to grey 10; the steel of the badge and the plates is lighter,
  // its faces and lit edges from grey 24 up (only its narrow unlit chamfers
  // are darker).
  constexpr int kPlateTop = 10, kSteel = 24;

  // At wait n the back buffer holds pass n's freshly waved flag, before that
  // pass's lines are drawn over it; the screen shows the previous pass.
  std::vector<uint8_t> plate(kFrameBytes);
  bool havePlate = false;
  // The lowest contrast on the plate per font shade (lit top edge 6, middle
  // 8, dark edge 9), taking for each pixel the better of the face's and the
  // shadow's (shade 11) contrast with it.
  constexpr int kShadowGrey = 64 - 4 * 11;
  std::array<double, 13> lowest;
  lowest.fill(1e9);
  // Greeting pixels on the picture, on the plate and on the steel; the
  // steel's share of the waving picture.
  size_t onPicture = 0, onPlate = 0, onSteel = 0, pictureShown = 0, steelShown = 0;
  // Greeting pixels with steel within two pixels of them: the steel keeps a
  // margin of plain plate round every line.
  constexpr int kMargin = 2;
  size_t besideSteel = 0;
  auto compare = [&](const uint8_t* shown) {
    for (int y = 40; y < 160; ++y) {
      for (int x = 70; x < 250; ++x) {
        const size_t i = size_t(y) * 320 + x;
        if (plate[i] < 64) continue;  // the margin
        const int under = grey(plate[i]);
        ++pictureShown;
        steelShown += under >= kSteel;
        if (shown[i] == plate[i]) continue;  // no text here
        ++onPicture;
        const int shade = shown[i] / 4;
        ASSERT_TRUE(shown[i] % 4 == 0 && shade >= 1 && shade <= 12) << int(shown[i]);
        onSteel += under >= kSteel;
        bool near = false;
        for (int dy = -kMargin; dy <= kMargin && !near; ++dy)
          for (int dx = -kMargin; dx <= kMargin && !near; ++dx) {
            const uint8_t c = plate[i + dy * 320 + dx];
            near = c >= 64 && grey(c) >= kSteel;
          }
        besideSteel += near;
        if (under <= kPlateTop) {
          ++onPlate;
          const double face = Contrast(grey(shown[i]), under);
          const double shadow = Contrast(kShadowGrey, under);
          lowest[shade] = std::min(lowest[shade], std::max(face, shadow));
        }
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
  // The letters' faces (lit and middle shades) at 3:1 at least on the plate,
  // by themselves or by their shadow.
  EXPECT_GE(lowest[6], 3.0);
  EXPECT_GE(lowest[8], 3.0);
  EXPECT_GE(lowest[9], 3.0);
  // The steel is a large part of the picture, yet hardly ever under a line
  // (a layout that ignores the lines' rows puts about as large a share of
  // the greetings on it as it has of the picture).
  const double steel = double(steelShown) / pictureShown;
  const double underText = double(onSteel) / onPicture;
  EXPECT_GT(steel, 0.11);
  EXPECT_EQ(besideSteel, 0u) << "greeting pixels right beside the steel";
  EXPECT_LT(underText, 0.002) << underText << " of the greetings on the steel, " << steel
                              << " of the picture";
  std::printf(
      "lowest contrast on the plate: lit %.2f, middle %.2f, edge %.2f; steel %.1f %% of the "
      "picture, %.2f %% of the greetings on it\n",
      lowest[6], lowest[8], lowest[9], 100 * steel, 100 * underText);
}
