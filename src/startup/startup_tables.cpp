// The start-up tables: the opening letters, the shuffle generator, the picture
// doubling and the rotozoom texture.
#include <cstring>

#include "pc/services.h"
#include "present/present.h"
#include "startup/assets.h"

// ---- Opening-scene letters -----------------------------------------------------

namespace {

constexpr int kLetterSpacing = 18;

}  // namespace

// Every letter starts tall and narrow, one frame out of step with its
// neighbour, wrapping every five letters.
bool InitLetterLine(LetterLine& line, uint16_t xBase, uint16_t y) {
  uint8_t n = line.text[0];
  line.letters = static_cast<LetterState*>(AllocBlock(n * uint32_t(sizeof(LetterState))));
  if (!line.letters) return false;
  for (int i = 0; i < n; ++i) {
    uint8_t phase = uint8_t((n - i) % 5);
    LetterState& letter = line.letters[i];
    letter.heightStep = -1;
    letter.widthStep = +1;
    letter.height = uint8_t(30 - phase);
    letter.width = uint8_t(6 + phase);
    letter.x = uint16_t(xBase + kLetterSpacing * i);
    letter.y = y;
  }
  return true;
}

// ---- Shuffle generator -----------------------------------------------------------

uint16_t ShuffleRandom(uint16_t n) {
  ShuffleState = ShuffleState * 129u + 0x361962E9u;  // modulo 2^32 by unsigned wrap-around
  return uint16_t((ShuffleState >> 16) % n);
}

// ---- Pictures ----------------------------------------------------------------------

void DoublePicture(const uint8_t* half, uint8_t* full) {
  for (int y = 0; y < 100; ++y) {
    uint8_t* upper = full + (2 * y) * kScreenWidth;
    uint8_t* lower = upper + kScreenWidth;
    for (int x = 0; x < 160; ++x) {
      uint8_t p = half[y * 160 + x];
      upper[2 * x] = upper[2 * x + 1] = p;
      lower[2 * x] = lower[2 * x + 1] = p;
    }
  }
}

namespace {

constexpr int kTextureSize = 256;
constexpr int kPictureRows = 200;
constexpr uint8_t kGroundColour = 156;

}  // namespace

// 320 columns squeezed into 256 by dropping every fifth one; below the picture
// a band of its ground so the texture tiles vertically.
void BuildRotozoomTexture() {
  for (int r = kPictureRows - 1; r >= 0; --r) {
    const uint8_t* source = FlagPicture + r * kScreenWidth;
    uint8_t* texels = RotozoomTexture + r * kTextureSize;
    for (int c = kTextureSize - 1; c >= 0; --c) texels[c] = source[c * kScreenWidth / kTextureSize];
  }
  std::memset(RotozoomTexture + kPictureRows * kTextureSize, kGroundColour,
              (kTextureSize - kPictureRows) * kTextureSize);
}
