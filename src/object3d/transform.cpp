// Fixed-point sine, the object matrix, and the transformation, projection and
// shading of the points. Every product is rounded on its own, in the order
// the formulas give them, so the picture is exactly reproducible.
#include "object3d/object3d.h"
#include "startup/assets.h"

const int16_t QuarterSine[129] = {
    0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  63,  69,  75,  81,  88,  94,  100, 106, 112,
    118, 124, 130, 137, 143, 149, 155, 161, 167, 172, 178, 184, 190, 196, 202, 207, 213, 219, 225,
    230, 236, 241, 247, 252, 258, 263, 269, 274, 279, 284, 290, 295, 300, 305, 310, 315, 320, 325,
    330, 334, 339, 344, 348, 353, 358, 362, 366, 371, 375, 379, 384, 388, 392, 396, 400, 404, 407,
    411, 415, 419, 422, 426, 429, 433, 436, 439, 442, 445, 449, 452, 454, 457, 460, 463, 465, 468,
    471, 473, 475, 478, 480, 482, 484, 486, 488, 490, 492, 493, 495, 497, 498, 500, 501, 502, 503,
    504, 505, 506, 507, 508, 509, 510, 510, 511, 511, 511, 512, 512, 512, 512};

ObjectPoseRecord ObjectPose;
int32_t ObjectMatrix[4][4];

namespace {

constexpr int kPointRecordBytes = 16;
constexpr int kNormalRecordBytes = 16;

int32_t ReadInt32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

// Sums of products are 32-bit register sums: they wrap rather than overflow.
int32_t Add32(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t Sub32(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) - uint32_t(b));
}

}  // namespace

int32_t Sine(int32_t angle) {
  int32_t i = angle & 511;
  if (i < 256) {
    if (i > 128) i = 256 - i;
    return QuarterSine[i];
  }
  i -= 256;
  if (i >= 128) i = 256 - i;
  return -QuarterSine[i];
}

int32_t Cosine(int32_t angle) {
  return Sine(angle + 128);
}

int32_t FixedMul(int32_t a, int32_t b) {
  return int32_t((int64_t(a) * b) >> 9);  // low 32 bits of the shifted product
}

void BuildObjectMatrix() {
  for (auto& row : ObjectMatrix) {
    for (int32_t& entry : row) entry = 0;
  }
  int32_t sa = Sine(ObjectPose.angleX), ca = Cosine(ObjectPose.angleX);
  int32_t sb = Sine(ObjectPose.angleY), cb = Cosine(ObjectPose.angleY);
  int32_t sc = Sine(ObjectPose.angleZ), cc = Cosine(ObjectPose.angleZ);
  int32_t p = FixedMul(cc, sb);
  int32_t q = FixedMul(sc, sb);

  int32_t sx = ObjectPose.scaleX;
  ObjectMatrix[0][0] = FixedMul(FixedMul(cc, cb), sx);
  ObjectMatrix[0][1] = FixedMul(Sub32(FixedMul(p, sa), FixedMul(sc, ca)), sx);
  ObjectMatrix[0][2] = FixedMul(Add32(FixedMul(sc, sa), FixedMul(p, ca)), sx);
  ObjectMatrix[0][3] = FixedMul(ObjectPose.offsetX, sx);

  int32_t sy = ObjectPose.scaleY;
  ObjectMatrix[1][0] = FixedMul(FixedMul(sc, cb), sy);
  ObjectMatrix[1][1] = FixedMul(Add32(FixedMul(cc, ca), FixedMul(q, sa)), sy);
  ObjectMatrix[1][2] = FixedMul(Sub32(FixedMul(q, ca), FixedMul(cc, sa)), sy);
  ObjectMatrix[1][3] = FixedMul(ObjectPose.offsetY, sy);

  int32_t sz = ObjectPose.scaleZ;
  ObjectMatrix[2][0] = FixedMul(-sb, sz);
  ObjectMatrix[2][1] = FixedMul(FixedMul(cb, sa), sz);
  ObjectMatrix[2][2] = FixedMul(FixedMul(cb, ca), sz);
  ObjectMatrix[2][3] = FixedMul(ObjectPose.offsetZ, sz);

  ObjectMatrix[3][3] = 512;
}

void TransformPoint(int32_t x, int32_t y, int32_t z, int32_t* out) {
  for (int r = 0; r < 3; ++r) {
    const int32_t* m = ObjectMatrix[r];
    int32_t sum = Add32(FixedMul(x, m[0]), FixedMul(y, m[1]));
    sum = Add32(sum, FixedMul(z, m[2]));
    out[r] = Add32(sum, m[3]);
  }
}

// The divisor is the depth in whole units, so the scale changes in steps; a
// divisor of 0 leaves the point where it was last projected.
void ProjectPoint(const int32_t* transformed, int32_t* screen) {
  int32_t d = transformed[2] >> 9;
  if (d == 0) return;
  screen[0] = Add32(160, transformed[0] / d);
  screen[1] = Add32(100, transformed[1] / d);
}

// The full matrix, move included, on each normal; the shade is the depth's
// size cut to 16 bits, quartered, plus one, cut to 8 bits. A point with no
// record in the normals file is shaded as a zero normal, and nothing past the
// file is read.
void ShadePoints() {
  for (uint32_t k = 0; k < ObjectPointCount; ++k) {
    int32_t nx = 0, ny = 0, nz = 0;
    uint32_t record = k * kNormalRecordBytes;
    if (record + 12 <= ObjectNormalsSize) {
      const uint8_t* n = ObjectNormals + record;
      nx = ReadInt32(n);
      ny = ReadInt32(n + 4);
      nz = ReadInt32(n + 8);
    }
    int32_t t[3];
    TransformPoint(nx, ny, nz, t);
    uint32_t v = t[2] < 0 ? 0u - uint32_t(t[2]) : uint32_t(t[2]);
    PointShades[k] = uint8_t(((v & 0xFFFF) >> 2) + 1);
  }
}

// The per-frame pipeline: matrix, all points transformed, all projected, shades.
void TransformObject() {
  BuildObjectMatrix();
  for (uint32_t k = 0; k < ObjectPointCount; ++k) {
    const uint8_t* p = ObjectPoints + 2 + k * kPointRecordBytes;
    TransformPoint(ReadInt32(p), ReadInt32(p + 4), ReadInt32(p + 8), TransformedPoints + 3 * k);
  }
  for (uint32_t k = 0; k < ObjectPointCount; ++k) {
    ProjectPoint(TransformedPoints + 3 * k, ScreenPoints + 2 * k);
  }
  ShadePoints();
}
