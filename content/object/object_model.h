// An integer model of the object scene's transformation, used by the object
// generator to prove that the object stays on the screen in every pose, and by
// the preview. 512 = 1.0; every product is shifted right by 9 on its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace object_model {

struct Vec {
  int32_t x, y, z;
};

struct Face {
  uint16_t a, b, c;
};

struct Pose {
  uint16_t angleX, angleY, angleZ;
  int32_t scaleX, scaleY, scaleZ;
  int32_t offsetX, offsetY, offsetZ;
};

constexpr int kSceneFrames = 1401;

// The object scene's pose in frame i (0 to 1400): the angles have gone up by
// i + 1 from 0, 0 and 128.
inline Pose ScenePose(int frame) {
  auto turn = static_cast<uint16_t>(frame + 1);
  return {turn, turn, static_cast<uint16_t>(turn + 128), 512, 432, 512, 0, -512, -7680};
}

// a * b >> 9, rounded towards minus infinity, cut to 32 bits.
inline int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 9);
}

// 32-bit sums wrap.
inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// 512 x sin(2 pi a / 512) through a quarter wave of 129 rounded entries.
inline int32_t Sine(uint32_t angle) {
  static const std::vector<int32_t> quarter = [] {
    std::vector<int32_t> q(129);
    for (int i = 0; i <= 128; ++i)
      q[i] = static_cast<int32_t>(std::lround(512.0 * std::sin(i * std::numbers::pi / 256.0)));
    return q;
  }();
  uint32_t i = angle % 512;
  if (i < 256) return quarter[i > 128 ? 256 - i : i];
  i -= 256;
  return -quarter[i >= 128 ? 256 - i : i];
}

inline int32_t Cosine(uint32_t angle) {
  return Sine(angle + 128);
}

struct Matrix {
  int32_t m[3][4];
};

inline Matrix BuildMatrix(const Pose& pose) {
  int32_t sa = Sine(pose.angleX), ca = Cosine(pose.angleX);
  int32_t sb = Sine(pose.angleY), cb = Cosine(pose.angleY);
  int32_t sc = Sine(pose.angleZ), cc = Cosine(pose.angleZ);
  int32_t p = Mul(cc, sb), q = Mul(sc, sb);
  Matrix r{};
  r.m[0][0] = Mul(Mul(cc, cb), pose.scaleX);
  r.m[0][1] = Mul(Mul(p, sa) - Mul(sc, ca), pose.scaleX);
  r.m[0][2] = Mul(Mul(sc, sa) + Mul(p, ca), pose.scaleX);
  r.m[0][3] = Mul(pose.offsetX, pose.scaleX);
  r.m[1][0] = Mul(Mul(sc, cb), pose.scaleY);
  r.m[1][1] = Mul(Mul(cc, ca) + Mul(q, sa), pose.scaleY);
  r.m[1][2] = Mul(Mul(q, ca) - Mul(cc, sa), pose.scaleY);
  r.m[1][3] = Mul(pose.offsetY, pose.scaleY);
  r.m[2][0] = Mul(-sb, pose.scaleZ);
  r.m[2][1] = Mul(Mul(cb, sa), pose.scaleZ);
  r.m[2][2] = Mul(Mul(cb, ca), pose.scaleZ);
  r.m[2][3] = Mul(pose.offsetZ, pose.scaleZ);
  return r;
}

inline Vec Transform(const Matrix& m, const Vec& v) {
  Vec out;
  int32_t* dst[3] = {&out.x, &out.y, &out.z};
  for (int r = 0; r < 3; ++r)
    *dst[r] =
        Add(Add(Add(Mul(v.x, m.m[r][0]), Mul(v.y, m.m[r][1])), Mul(v.z, m.m[r][2])), m.m[r][3]);
  return out;
}

// Divisor of the projection: the depth shifted right by 9 with sign.
inline int32_t Divisor(const Vec& t) {
  return t.z >> 9;
}

struct ScreenPoint {
  int32_t x, y;
};

// Only for a divisor that is not 0.
inline ScreenPoint Project(const Vec& t) {
  int32_t d = Divisor(t);
  return {160 + t.x / d, 100 + t.y / d};
}

// Colour index of a point from its normal transformed with the whole matrix.
inline uint8_t Shade(const Matrix& m, const Vec& normal) {
  int32_t z = Transform(m, normal).z;
  uint32_t v = z < 0 ? 0u - static_cast<uint32_t>(z) : static_cast<uint32_t>(z);
  return static_cast<uint8_t>(((v & 0xFFFF) >> 2) + 1);
}

}  // namespace object_model
