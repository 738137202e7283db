/*
 * Turns full-colour pixels into palette entry numbers. RenderColours keeps three of the render's
 * four bytes per pixel and EntryRange gathers candidate entries; Remap widens those entries with
 * Shown and picks one per free pixel by weighted squared distance. Its searches yield positions in
 * the candidate list, which become entry numbers only when a pixel is written. Rows must run top
 * to bottom, since diffusion hands error from one row to the next.
 */
#include "quantise.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Distance(Colour8 a, Colour8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// How far a carried colour may stray, so that error cannot run away in a
// corner the palette cannot reach.
int Hold(int v) {
  return std::clamp(v, -64, 319);
}

}  // namespace

Colour8 Shown(const Palette& palette, int entry) {
  // Repeating the top two bits at the bottom maps the full range onto 0 to 255: 63 gives 252 | 3 =
  // 255, and 32 gives 128 | 2 = 130.
  auto widen = [](int v) { return (v << 2) | (v >> 4); };
  return {widen(palette[entry][0]), widen(palette[entry][1]), widen(palette[entry][2])};
}

std::vector<Colour8> RenderColours(const RenderImage& image) {
  std::vector<Colour8> colours(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {image.rgba[4 * i], image.rgba[4 * i + 1], image.rgba[4 * i + 2]};
  return colours;
}

std::vector<uint8_t> EntryRange(int first, int last, const std::vector<int>& fixed) {
  std::vector<uint8_t> entries;
  // Both ends are included, and the int counter lets the loop end when last is 255.
  for (int e = first; e <= last; ++e)
    if (std::find(fixed.begin(), fixed.end(), e) == fixed.end())
      entries.push_back(static_cast<uint8_t>(e));
  return entries;
}

Picture Remap(const std::vector<Colour8>& colours, int width, const Palette& palette,
              const std::vector<uint8_t>& entries, DitherStyle dither,
              const std::vector<int>& forced) {
  const int height = static_cast<int>(colours.size()) / width;
  std::vector<Colour8> shown;
  for (uint8_t e : entries) shown.push_back(Shown(palette, e));
  auto nearest = [&](Colour8 c) {
    size_t best = 0;
    int bestDistance = INT_MAX;
    for (size_t k = 0; k < shown.size(); ++k) {
      const int d = Distance(c, shown[k]);
      // The strict test settles ties for the earlier position in entries.
      if (d < bestDistance) bestDistance = d, best = k;
    }
    return best;
  };
  // The nearest and the second nearest entry, with their distances.
  auto nearestTwo = [&](Colour8 c, size_t& first, size_t& second, int& d1, int& d2) {
    first = second = 0;
    d1 = d2 = INT_MAX;
    for (size_t k = 0; k < shown.size(); ++k) {
      const int d = Distance(c, shown[k]);
      if (d < d1) {
        // The old best moves down to second. With a single candidate d2 stays INT_MAX, which the
        // checker tests for.
        second = first, d2 = d1;
        first = k, d1 = d;
      } else if (d < d2) {
        second = k, d2 = d;
      }
    }
  };
  // A non-empty map is indexed by pixel, so it needs a value for each one.
  auto isForced = [&](size_t i) { return !forced.empty() && forced[i] != kFreePixel; };

  Picture picture(colours.size());
  // The error carried to this row and the next, per pixel (diffusion only).
  std::vector<Colour8> here(width), next(width);
  for (int y = 0; y < height; ++y) {
    // After the swap this row still holds error that has already been spent.
    std::fill(next.begin(), next.end(), Colour8{});
    const bool backwards = dither.kind == Dither::kDiffusion && (y & 1);
    for (int step = 0; step < width; ++step) {
      const int x = backwards ? width - 1 - step : step;
      const size_t i = static_cast<size_t>(y) * width + x;
      if (isForced(i)) {
        picture[i] = static_cast<uint8_t>(forced[i]);
        continue;
      }
      Colour8 c = colours[i];
      if (dither.kind == Dither::kOrdered) {
        // The first factor runs from -15 to 15 in steps of 2, centred on zero; amount 16 gives
        // shifts of -7 to 7.
        const int t = (2 * kBayer[y & 3][x & 3] - 15) * dither.amount / 32;
        c = {c.r + t, c.g + t, c.b + t};
      } else if (dither.kind == Dither::kDiffusion) {
        c = {Hold(c.r + here[x].r), Hold(c.g + here[x].g), Hold(c.b + here[x].b)};
      }
      if (dither.kind == Dither::kChecker) {
        size_t first, second;
        int d1, d2;
        nearestTwo(c, first, second, d1, d2);
        // With amount 50, distances 30 and 50 give 3000 >= 2500, so the pixel joins the checker.
        // The products are 64-bit to avoid overflow.
        const bool between = d2 != INT_MAX && 100LL * d1 >= 1LL * dither.amount * d2;
        // The lower entry number on the even squares, so that the checker's
        // phase does not flip along a transition.
        const size_t low = std::min(first, second), high = std::max(first, second);
        // low and high are positions, so they follow entry numbers only while entries is
        // ascending.
        picture[i] = entries[between ? ((x + y) & 1 ? high : low) : first];
        continue;
      }
      const size_t k = nearest(c);
      picture[i] = entries[k];
      if (dither.kind != Dither::kDiffusion) continue;
      // Floyd-Steinberg: 7/16 ahead, 3/16 behind below, 5/16 below, 1/16
      // ahead below, each scaled by the amount carried.
      const Colour8 e = {c.r - shown[k].r, c.g - shown[k].g, c.b - shown[k].b};
      const int ahead = backwards ? -1 : 1;
      auto carry = [&](std::vector<Colour8>& row, int cx, int weight) {
        if (cx < 0 || cx >= width) return;
        // Sixteenths of weight times sixteenths of amount give the 256: error 32, weight 7 and
        // amount 16 carry 14. Division truncates towards zero, so small errors fade out.
        const int w = weight * dither.amount;
        row[cx].r += e.r * w / 256;
        row[cx].g += e.g * w / 256;
        row[cx].b += e.b * w / 256;
      };
      carry(here, x + ahead, 7);
      carry(next, x - ahead, 3);
      carry(next, x, 5);
      carry(next, x + ahead, 1);
    }
    std::swap(here, next);
  }
  return picture;
}
