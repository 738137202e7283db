// The sharp-pixel scaler. Both directions are separable: each target column
// and row takes two source columns or rows and a weight, computed once for a
// pair of sizes. A source row is filtered across once and kept while the
// target rows still need it; a target row is then a copy of one such row or a
// blend of two. Only the columns and rows that take from the changed part of
// the source are drawn.
#include "backends/sdl/sdl_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "viewer/look.h"

namespace {

struct Tap {
  int first;        // source pixel (column or row)
  int second;       // its neighbour on the far side of the sampling point
  uint32_t weight;  // share of `second` in 1/256; 0 when both are the same pixel
};

// The taps of `to` target pixels over `from` source pixels. The source is
// enlarged by k = ceil(to / from) to from * k pixels; target pixel i samples
// it at (i + 1/2) * from * k / to, between enlarged pixels t and t + 1 (the
// last one repeated at the edge). Nearest: the source pixel at that point
// alone. Each of the `from` pixels is source pixel (its index / repeat).
std::vector<Tap> Taps(int from, int to, bool nearest, int repeat) {
  std::vector<Tap> taps(size_t(to > 0 ? to : 0));
  if (nearest) {
    for (int i = 0; i < to; ++i) {
      const int t = int((2 * int64_t(i) + 1) * from / (2 * int64_t(to)));
      taps[size_t(i)] = Tap{t / repeat, t / repeat, 0};
    }
    return taps;
  }
  const int64_t k = (to + from - 1) / from;
  const int64_t enlarged = from * k;
  for (int i = 0; i < to; ++i) {
    // Sampling point less half an enlarged pixel, in units of 1 / (2 * to);
    // never negative, as enlarged >= to.
    int64_t point = (2 * int64_t(i) + 1) * enlarged - to;
    int64_t t = point / (2 * to);
    int64_t next = t + 1 < enlarged ? t + 1 : enlarged - 1;
    Tap& tap = taps[size_t(i)];
    tap.first = int(t / k) / repeat;
    tap.second = int(next / k) / repeat;
    tap.weight = tap.first == tap.second ? 0 : uint32_t(point % (2 * to) * 256 / (2 * to));
  }
  return taps;
}

// a and b mixed, b with `weight` in 1/256 (exactly a for weight 0 or for
// a == b); red and blue share one multiply.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t keep = 256 - weight;
  uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8;
  uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8;
  return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

// `count` pixels between two filtered rows, the same as Mix for each, done
// byte by byte in 16-bit steps (255 * 256 fits), sixteen bytes at a time so
// that the compiler can do them side by side.
void MixRows(uint32_t* __restrict out, const uint32_t* __restrict upper,
             const uint32_t* __restrict lower, int count, uint32_t weight) {
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto* a = reinterpret_cast<const uint8_t*>(upper);
  const auto* b = reinterpret_cast<const uint8_t*>(lower);
  const uint16_t keep = uint16_t(256 - weight), take = uint16_t(weight);
  const int bytes = 4 * count;
  int i = 0;
  for (; i + 16 <= bytes; i += 16)
    for (int j = 0; j < 16; ++j)
      o[i + j] = uint8_t(uint16_t(a[i + j] * keep + b[i + j] * take) >> 8);
  for (; i < bytes; ++i) o[i] = uint8_t(uint16_t(a[i] * keep + b[i] * take) >> 8);
}

struct Scaler {
  int sourceWidth = 0, sourceHeight = 0, width = 0, height = 0;
  bool nearest = false;
  int rowRepeat = 1;
  std::vector<Tap> columns, rows;
  bool columnsNearest = false;  // no column weights: each target column copies one source column
  int wholeFactor = 0;          // with it, each source column repeated this many times (else 0)
  // Two source rows filtered across: which rows they are (-1: none).
  std::vector<uint32_t> across[2];
  int acrossRow[2] = {-1, -1};
};
Scaler scaler;

void Prepare(int sourceWidth, int sourceHeight, int width, int height, const ScaleLook& look) {
  if (scaler.sourceWidth != sourceWidth || scaler.sourceHeight != sourceHeight ||
      scaler.width != width || scaler.height != height || scaler.nearest != look.nearest ||
      scaler.rowRepeat != look.rowRepeat) {
    scaler.sourceWidth = sourceWidth;
    scaler.sourceHeight = sourceHeight;
    scaler.width = width;
    scaler.height = height;
    scaler.nearest = look.nearest;
    scaler.rowRepeat = look.rowRepeat;
    scaler.columns = Taps(sourceWidth, width, look.nearest, 1);
    scaler.columnsNearest = true;
    for (const Tap& tap : scaler.columns) scaler.columnsNearest &= tap.weight == 0;
    scaler.wholeFactor = width % sourceWidth == 0 ? width / sourceWidth : 0;
    scaler.rows = Taps(sourceHeight * look.rowRepeat, height, look.nearest, look.rowRepeat);
    for (auto& row : scaler.across) row.assign(size_t(width), 0);
  }
  scaler.acrossRow[0] = scaler.acrossRow[1] = -1;  // the source is new every call
}

// Target pixels from..end (exclusive) that take from source pixels
// first..end (exclusive): the taps go up monotonically, so they are one run.
void Affected(const std::vector<Tap>& taps, int first, int end, int* from, int* to) {
  *from = int(
      std::partition_point(taps.begin(), taps.end(),
                           [&](const Tap& t) { return (t.weight ? t.second : t.first) < first; }) -
      taps.begin());
  *to = int(
      std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.first < end; }) -
      taps.begin());
}

// Target columns from..to of a row whose source pixels are each repeated k
// times, for the common whole factors with k fixed at compile time.
template <int k>
void RepeatFixed(const uint32_t* __restrict in, uint32_t* __restrict out, int from, int to) {
  int x = from;
  for (; x < to && x % k != 0; ++x) out[x] = in[x / k];
  for (; x + k <= to; x += k) {
    const uint32_t pixel = in[x / k];
    for (int j = 0; j < k; ++j) out[x + j] = pixel;
  }
  for (; x < to; ++x) out[x] = in[x / k];
}

void RepeatColumns(const uint32_t* __restrict in, uint32_t* __restrict out, int from, int to,
                   int k) {
  switch (k) {
    case 1:
      std::memcpy(out + from, in + from, size_t(to - from) * 4);
      return;
    case 2:
      RepeatFixed<2>(in, out, from, to);
      return;
    case 3:
      RepeatFixed<3>(in, out, from, to);
      return;
    case 4:
      RepeatFixed<4>(in, out, from, to);
      return;
    case 6:
      RepeatFixed<6>(in, out, from, to);
      return;
    default:
      for (int x = from; x < to; ++x) out[x] = in[x / k];
  }
}

// Source row `row` filtered across for target columns from..to, from one of
// the two slots; a row that is not there replaces the one above it (target
// rows go down the source).
const uint32_t* Across(const uint32_t* __restrict source, int row, int from, int to) {
  for (int slot = 0; slot < 2; ++slot)
    if (scaler.acrossRow[slot] == row) return scaler.across[slot].data();
  int slot = scaler.acrossRow[0] <= scaler.acrossRow[1] ? 0 : 1;
  scaler.acrossRow[slot] = row;
  uint32_t* __restrict out = scaler.across[slot].data();
  const uint32_t* __restrict in = source + size_t(row) * size_t(scaler.sourceWidth);
  const Tap* taps = scaler.columns.data();
  if (scaler.wholeFactor > 0) {
    RepeatColumns(in, out, from, to, scaler.wholeFactor);
  } else if (scaler.columnsNearest) {
    for (int x = from; x < to; ++x) out[x] = in[taps[x].first];
  } else {
    for (int x = from; x < to; ++x) {
      const Tap& tap = taps[x];
      uint32_t a = in[tap.first], b = in[tap.second];
      out[x] = a == b ? a : Mix(a, b, tap.weight);  // neighbours are mostly alike
    }
  }
  return out;
}

}  // namespace

TargetRect ScaleSharp(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                      int targetPitch, int width, int height, const SourceChange* change,
                      const ScaleLook& look) {
  TargetRect drawn{0, 0, 0, 0};
  if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || look.rowRepeat < 1)
    return drawn;
  Prepare(sourceWidth, sourceHeight, width, height, look);
  int from = 0, to = width;
  if (change) Affected(scaler.columns, change->firstColumn, change->endColumn, &from, &to);
  if (from >= to) return drawn;
  const size_t bytes = size_t(to - from) * sizeof(uint32_t);
  int firstRow = height, endRow = 0;
  for (int y = 0; y < height; ++y) {
    const Tap& tap = scaler.rows[size_t(y)];
    if (change && !change->rows[tap.first] && !(tap.weight && change->rows[tap.second])) continue;
    firstRow = std::min(firstRow, y);
    endRow = y + 1;
    uint32_t* out = target + size_t(y) * size_t(targetPitch);
    const uint32_t* upper = Across(source, tap.first, from, to);
    if (tap.weight == 0) {
      std::memcpy(out + from, upper + from, bytes);
    } else {
      const uint32_t* lower = Across(source, tap.second, from, to);
      MixRows(out + from, upper + from, lower + from, to - from, tap.weight);
    }
    if (look.rowLevels && look.rowLevels[y] != 255)
      for (int x = from; x < to; ++x) out[x] = AtLevel(out[x], look.rowLevels[y]);
  }
  if (endRow == 0) return drawn;
  return TargetRect{from, firstRow, to - from, endRow - firstRow};
}
