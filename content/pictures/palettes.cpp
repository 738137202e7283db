#include "palettes.h"

#include <algorithm>
#include <cmath>

namespace {

// The tunnel's frame colours 0 to 13: black, the frame blue, the label brown,
// then the blue ramp from bright (3) to dark (13).
constexpr uint8_t kTunnelFrame[14][3] = {{0, 0, 0},  {0, 0, 42}, {13, 8, 1}, {0, 0, 47}, {0, 0, 44},
                                         {0, 0, 41}, {0, 0, 38}, {0, 0, 34}, {0, 0, 31}, {0, 0, 28},
                                         {0, 0, 25}, {0, 0, 22}, {0, 0, 19}, {0, 0, 16}};

// The tunnel's colours 161 to 255, in which the planet picture is drawn.
constexpr uint8_t kPlanetColours[95][3] = {
    {0, 0, 0},    {10, 8, 3},   {8, 8, 8},    {14, 11, 5},  {11, 11, 11}, {16, 12, 6},
    {22, 2, 0},   {23, 2, 0},   {18, 14, 6},  {14, 14, 14}, {25, 3, 0},   {21, 15, 7},
    {27, 4, 0},   {23, 16, 8},  {29, 6, 1},   {18, 18, 18}, {31, 7, 1},   {27, 18, 9},
    {33, 8, 1},   {29, 19, 10}, {35, 10, 2},  {21, 21, 21}, {37, 11, 2},  {32, 20, 11},
    {38, 13, 3},  {34, 22, 12}, {40, 14, 4},  {25, 25, 25}, {36, 23, 13}, {42, 16, 4},
    {0, 33, 33},  {44, 17, 5},  {39, 24, 14}, {28, 28, 28}, {40, 25, 15}, {46, 19, 6},
    {49, 10, 10}, {42, 26, 16}, {48, 21, 7},  {49, 19, 10}, {31, 31, 31}, {0, 39, 39},
    {50, 23, 8},  {56, 0, 0},   {45, 28, 17}, {51, 25, 9},  {49, 29, 10}, {59, 0, 0},
    {47, 30, 18}, {53, 27, 10}, {10, 49, 34}, {61, 0, 0},   {35, 35, 35}, {50, 31, 19},
    {63, 0, 0},   {63, 4, 1},   {55, 29, 11}, {63, 9, 2},   {0, 45, 45},  {63, 13, 4},
    {52, 32, 20}, {10, 42, 49}, {63, 18, 6},  {38, 38, 38}, {57, 31, 12}, {63, 22, 8},
    {10, 49, 45}, {55, 34, 21}, {63, 26, 10}, {59, 33, 13}, {63, 30, 12}, {58, 35, 22},
    {61, 35, 14}, {0, 51, 51},  {42, 42, 42}, {63, 34, 14}, {60, 37, 23}, {63, 38, 16},
    {63, 39, 24}, {45, 45, 45}, {63, 41, 28}, {0, 57, 57},  {23, 47, 63}, {48, 48, 48},
    {63, 44, 32}, {63, 46, 36}, {8, 63, 63},  {16, 63, 63}, {21, 63, 63}, {23, 63, 63},
    {31, 63, 62}, {55, 55, 55}, {39, 63, 63}, {46, 63, 63}, {54, 63, 63}};

uint8_t Six(float v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L));
}

// Monotone cubic interpolation through key points (Fritsch and Carlson), so
// that each channel runs smoothly and never overshoots between its keys.
struct Key {
  int entry;
  float value;
};

std::array<float, 256> MonotoneRun(const std::vector<Key>& k) {
  const size_t n = k.size();
  std::vector<float> slope(n - 1), tangent(n);
  for (size_t i = 0; i + 1 < n; ++i)
    slope[i] = (k[i + 1].value - k[i].value) / static_cast<float>(k[i + 1].entry - k[i].entry);
  tangent[0] = slope[0];
  tangent[n - 1] = slope[n - 2];
  for (size_t i = 1; i + 1 < n; ++i)
    tangent[i] = (slope[i - 1] * slope[i] <= 0) ? 0 : (slope[i - 1] + slope[i]) / 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (slope[i] == 0) {
      tangent[i] = tangent[i + 1] = 0;
      continue;
    }
    const float a = tangent[i] / slope[i], b = tangent[i + 1] / slope[i];
    const float s = a * a + b * b;
    if (s > 9) {
      const float t = 3 / std::sqrt(s);
      tangent[i] = t * a * slope[i];
      tangent[i + 1] = t * b * slope[i];
    }
  }
  std::array<float, 256> out{};
  for (size_t i = 0; i + 1 < n; ++i) {
    const float h = static_cast<float>(k[i + 1].entry - k[i].entry);
    for (int e = k[i].entry; e <= k[i + 1].entry; ++e) {
      const float t = (e - k[i].entry) / h, t2 = t * t, t3 = t2 * t;
      out[e] = (2 * t3 - 3 * t2 + 1) * k[i].value + (t3 - 2 * t2 + t) * h * tangent[i] +
               (-2 * t3 + 3 * t2) * k[i + 1].value + (t3 - t2) * h * tangent[i + 1];
    }
  }
  return out;
}

}  // namespace

Palette TunnelPalette() {
  Palette p{};
  for (int c = 0; c < 14; ++c) p[c] = {kTunnelFrame[c][0], kTunnelFrame[c][1], kTunnelFrame[c][2]};
  for (int c = 15; c <= 77; ++c) {
    const uint8_t g = static_cast<uint8_t>(78 - c);
    p[c] = {g, g, g};
  }
  for (int c = 161; c <= 255; ++c)
    p[c] = {kPlanetColours[c - 161][0], kPlanetColours[c - 161][1], kPlanetColours[c - 161][2]};
  return p;
}

Palette CreditsPalette() {
  Palette p{};
  for (int c = 0; c <= 62; ++c) {
    const uint8_t g = static_cast<uint8_t>(63 - c);
    p[c] = {g, g, g};
  }
  for (int c = 64; c <= 255; ++c) p[c] = {30, 30, 30};
  return p;
}

// Entry 0 is the light grey margin of the flag window; 64 to 155 carry the
// steel from white 63 (the bevels' highlights) down to grey 9; 156 is the
// ground's 8 and the only entry of that grey, so that the plate reads as one;
// 157 to 255 the shadows from 7 down to 2. Entries 1 to 63 only continue the
// run (the flag scene writes its own ramp there and the picture never uses
// them).
float LogoGrey(int entry) {
  if (entry < 64) return 43.0f - 3.0f * entry / 64.0f;
  if (entry < 156) return 63.0f - 54.0f * (entry - 64) / 91.0f;
  if (entry == 156) return 8.0f;
  return 7.0f - 5.0f * (entry - 157) / 98.0f;
}

Palette LogoPalette() {
  Palette p{};
  for (int c = 0; c < 256; ++c) {
    const uint8_t g = Six(LogoGrey(c));
    p[c] = {g, g, g};
  }
  return p;
}

Palette FlagScenePalette() {
  Palette p = LogoPalette();
  for (int c = 1; c <= 63; ++c) {
    const uint8_t g = static_cast<uint8_t>(64 - c);
    p[c] = {g, g, g};
  }
  return p;
}

// A fire run: black, dark reds up to 48 (the final scene's text uses 4 to 48),
// oranges through 160, light yellows at the top, whitening in the last entries.
Palette FinalPalette() {
  const auto red = MonotoneRun({{0, 0}, {1, 2}, {4, 6}, {48, 31}, {160, 58}, {252, 63}, {255, 62}});
  const auto green =
      MonotoneRun({{0, 0}, {1, 0}, {4, 3}, {48, 1}, {160, 20}, {252, 59}, {255, 57}});
  const auto blue = MonotoneRun({{0, 0}, {48, 0}, {160, 3}, {252, 22}, {255, 44}});
  Palette p{};
  for (int c = 0; c < 256; ++c) {
    const uint8_t r = Six(red[c]);
    const uint8_t g = std::min(r, Six(green[c]));
    const uint8_t b = std::min(g, Six(blue[c]));
    p[c] = {r, g, b};
  }
  return p;
}

int NearestEntry(const Palette& palette, int first, int last, Rgb colour) {
  int best = first;
  float bestDistance = 1e30f;
  for (int e = first; e <= last; ++e) {
    const float dr = palette[e][0] - colour.r, dg = palette[e][1] - colour.g,
                db = palette[e][2] - colour.b;
    const float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}
