// LoadAssets: every block the scenes work in and every asset file, taken and
// loaded once, in a fixed order, while the loading text is on the screen.
#include <cstdint>
#include <cstring>

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "startup/assets.h"

// The half pictures stay loaded like every other block (nothing is ever
// released); only their doubled copies are used after the start-up.
const uint8_t* PlanetHalfPicture = nullptr;  // "image.dat"
const uint8_t* TitleHalfPicture = nullptr;   // "farhaven.dat"

namespace {

// The opening scene's four lines of large-font letters (14, 12, 14 and 12),
// padded with blanks so the words sit in the middle of the screen.
constexpr auto kOpeningLine1 = LargeText("THE HARVANE 96");
constexpr auto kOpeningLine2 = LargeText("  PRESENTS  ");
constexpr auto kOpeningLine3 = LargeText("   FARHAVEN   ");
constexpr auto kOpeningLine4 = LargeText("PLAY IT LOUD");
static_assert(kOpeningLine1.glyphs == 14 && kOpeningLine2.glyphs == 12);
static_assert(kOpeningLine3.glyphs == 14 && kOpeningLine4.glyphs == 12);

struct LetterLineLayout {
  const uint8_t* text;
  uint16_t xBase;
  uint16_t y;
};

constexpr LetterLineLayout kOpeningLayout[4] = {
    {kOpeningLine1.data(), 40, 15},
    {kOpeningLine2.data(), 50, 60},
    {kOpeningLine3.data(), 33, 105},
    {kOpeningLine4.data(), 50, 170},
};

constexpr uint32_t kParticlePoolBytes = kParticleCount * sizeof(TunnelParticle);  // 40,960
constexpr uint32_t kAngleCount = 256;
constexpr uint32_t kTextureBytes = 256 * 256;
constexpr uint32_t kTransformedPointBytes = 16;  // per point
constexpr uint32_t kScreenPointBytes = 8;        // per point
constexpr uint32_t kTriangleCornerBytes = 3 * 8;
constexpr uint32_t kUndrawnFaces = 40;  // the object file's last 40 faces

uint16_t FirstWord(const uint8_t* file) {
  return uint16_t(file[0] | file[1] << 8);  // little-endian
}

// The bytes the intro reads from each file, in whole records of its layout.
// A counted file holds its count in its first word, then that many records,
// of which the last `unreadRecords` are never read.
struct AssetSize {
  const char* name;
  uint32_t bytes;
  uint32_t recordBytes = 0;  // per counted record
  uint32_t unreadRecords = 0;
};

constexpr AssetSize kAssetSizes[] = {
    {"TABLEAU.DAT", kFrameBytes},
    {"Land.dat", 32 * 160},
    {"Waves.dat", 64 * 128},
    {"HRVNEW2.DAT", 160 * 100},
    {"HRVNEW2.PAL", 768},
    {"FONT2.DAT", 66 * 64},  // 66 glyphs of 8 x 8
    {"ZEP.DAT", 76 * 93},
    {"TUVA.DAT", 82 * 97},
    {"image.dat", 160 * 100},
    {"farhaven.dat", 160 * 100},
    {"sincos.rot", 4 * 256 * 2},
    {"HRMOBI03.PTS", 2, 16},
    {"HRMOBI03.FAC", 2, 6, kUndrawnFaces},
    {"HRMOBI03.NOR", 0},     // shading reads only the records that are there
    {"3DFHV.PAL", 768},      // the rest of the file is not read
    {"FONT.DAT", 51 * 272},  // 51 glyphs of 16 x 16 and 16 unused bytes
};

// Every value 0 to 255 once: a descending start, then 127 shuffling passes.
void BuildAnglePermutation() {
  for (uint32_t i = 0; i < kAngleCount; ++i) AnglePermutation[i] = uint16_t(255 - i);
  for (int pass = 0; pass < 127; ++pass) {
    for (int c = 255; c >= 1; --c) {
      uint16_t r = ShuffleRandom(255);
      uint16_t swap = AnglePermutation[r];
      AnglePermutation[r] = AnglePermutation[c];
      AnglePermutation[c] = swap;
    }
  }
}

// The projection divides the transformed sums by the depth: no sum may wrap
// or be -2^31, whose division by -1 overflows. A sum is three products and the
// move; with the object scene's pose (scales of at most 512, 1.0, and moves
// of at most 7680) a matrix entry is at most 1024, two products of sines of at
// most 512, so each product is at most 2 |coordinate| + 1, rounded down.
constexpr int64_t kLargestEntry = 1024;
constexpr int64_t kLargestMove = 7680;
constexpr int64_t kLargestCoordinate =
    (INT32_MAX - kLargestMove - 3) / (3 * kLargestEntry / 512);  // 357,912,660
static_assert(3 * (kLargestCoordinate * kLargestEntry / 512 + 1) + kLargestMove < INT32_MAX);

int32_t ReadInt32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

// Every point's x, y and z within what the transformation holds.
bool PointsInRange() {
  for (uint32_t k = 0; k < ObjectPointCount; ++k) {
    const uint8_t* point = ObjectPoints + 2 + 16 * k;
    for (int c = 0; c < 3; ++c) {
      int64_t v = ReadInt32(point + 4 * c);
      if (v < -kLargestCoordinate || v > kLargestCoordinate) return false;
    }
  }
  return true;
}

// Every byte of the map is a column of the wave table's rows.
bool LandMapInRange() {
  for (uint32_t i = 0; i < 32 * 160; ++i) {
    if (LandMap[i] >= 128) return false;
  }
  return true;
}

// Every face that is drawn names three points of the object.
bool FacesNameKnownPoints() {
  for (int j = 0; j < int(ObjectFaceCount) - int(kUndrawnFaces); ++j) {
    const uint8_t* face = ObjectFaces + 2 + 6 * j;
    for (int c = 0; c < 3; ++c) {
      if (FirstWord(face + 2 * c) >= ObjectPointCount) return false;
    }
  }
  return true;
}

}  // namespace

uint8_t* LoadAsset(const char* name, uint32_t* size) {
  uint32_t length = 0;
  uint8_t* file = LoadFile(name, &length);
  const AssetSize* need = nullptr;
  for (const AssetSize& a : kAssetSizes) {
    if (std::strcmp(a.name, name) == 0) need = &a;
  }
  uint64_t bytes = need ? need->bytes : 0;
  if (length < bytes) FileCorrupt(name);
  if (need && need->recordBytes) {
    uint32_t count = FirstWord(file);
    if (count > need->unreadRecords)
      bytes += uint64_t(count - need->unreadRecords) * need->recordBytes;
    if (length < bytes) FileCorrupt(name);
  }
  if (size) *size = length;
  return file;
}

bool LoadAssets() {
  BackBuffer = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  if (!BackBuffer) return false;

  for (int i = 0; i < 4; ++i) {
    LetterLines[i].text = kOpeningLayout[i].text;
    if (!InitLetterLine(LetterLines[i], kOpeningLayout[i].xBase, kOpeningLayout[i].y)) return false;
  }

  TableauPicture = LoadAsset("TABLEAU.DAT");

  ParticlePool = static_cast<TunnelParticle*>(AllocBlock(kParticlePoolBytes));
  if (!ParticlePool) return false;
  AnglePermutation = static_cast<uint16_t*>(AllocBlock(kAngleCount * sizeof(uint16_t)));
  if (!AnglePermutation) return false;
  BuildAnglePermutation();
  std::memset(ParticlePool, 0, kParticlePoolBytes);

  LandMap = LoadAsset("Land.dat");
  if (!LandMapInRange()) FileCorrupt("Land.dat");
  WaveTable = LoadAsset("Waves.dat");
  FlagLogo = LoadAsset("HRVNEW2.DAT");
  FlagPalette = LoadAsset("HRVNEW2.PAL");

  FlagPicture = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  if (!FlagPicture) return false;
  DoublePicture(FlagLogo, FlagPicture);

  SmallFont = LoadAsset("FONT2.DAT");
  ZepPortrait = LoadAsset("ZEP.DAT");
  TuvaPortrait = LoadAsset("TUVA.DAT");
  PlanetHalfPicture = LoadAsset("image.dat");
  PlanetPicture = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  if (!PlanetPicture) return false;
  DoublePicture(PlanetHalfPicture, PlanetPicture);

  TitlePicture = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  if (!TitlePicture) return false;
  TitleHalfPicture = LoadAsset("farhaven.dat");
  DoublePicture(TitleHalfPicture, TitlePicture);

  RotozoomTexture = static_cast<uint8_t*>(AllocBlock(kTextureBytes));
  if (!RotozoomTexture) return false;
  SinCosTables = reinterpret_cast<int16_t*>(LoadAsset("sincos.rot"));
  BuildRotozoomTexture();

  ObjectPoints = LoadAsset("HRMOBI03.PTS");
  ObjectPointCount = FirstWord(ObjectPoints);
  if (!PointsInRange()) FileCorrupt("HRMOBI03.PTS");
  ObjectFaces = LoadAsset("HRMOBI03.FAC");
  ObjectFaceCount = FirstWord(ObjectFaces);
  ObjectNormals = LoadAsset("HRMOBI03.NOR", &ObjectNormalsSize);
  ObjectPalette = LoadAsset("3DFHV.PAL");
  if (!FacesNameKnownPoints()) FileCorrupt("HRMOBI03.FAC");

  uint32_t n = ObjectPointCount;
  TransformedPoints = static_cast<int32_t*>(AllocBlock(n * kTransformedPointBytes));
  if (!TransformedPoints) return false;
  ObjectFrame = static_cast<uint8_t*>(AllocBlock(kFrameBytes));
  if (!ObjectFrame) return false;
  PointShades = static_cast<uint8_t*>(AllocBlock(n));
  if (!PointShades) return false;
  TriangleCorners = static_cast<int16_t*>(AllocBlock(kTriangleCornerBytes));
  if (!TriangleCorners) return false;
  ScreenPoints = static_cast<int32_t*>(AllocBlock(n * kScreenPointBytes));
  return ScreenPoints != nullptr;
}
