// Packed files on the project's asset set: decode speed beside zlib's inflate
// of the same files, and packed size against a greedy parse, gzip -9 and xz -9.
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/packed/packed_file.h"

namespace {

struct BenchFile {
  std::string name;
  std::vector<uint8_t> data, packed, greedy, gzip, xz;
};

// A mixed set in the shapes the intro's assets take, for when none are built.
std::vector<BenchFile> SyntheticSet() {
  std::mt19937 g(1996);
  std::vector<BenchFile> set;
  auto add = [&](const char* name, std::vector<uint8_t> data) {
    set.push_back({name, std::move(data), {}, {}, {}, {}});
  };
  for (int k = 0; k < 3; ++k) {  // full pictures: flat areas, shading, dithered parts
    std::vector<uint8_t> v(64000);
    for (size_t i = 0; i < v.size(); ++i) {
      int x = int(i % 320), y = int(i / 320), cx = x - 160 - 20 * k, cy = y - 100;
      int r2 = cx * cx + cy * cy;
      v[i] = r2 < 3000 * (k + 1) ? uint8_t(32 + r2 / 200)
                                 : (y % 40 < 30 ? uint8_t(k) : uint8_t(g() % 4 + 200));
    }
    add("picture", v);
  }
  std::vector<uint8_t> half(16000);  // a half picture
  for (size_t i = 0; i < half.size(); ++i) half[i] = uint8_t((i % 160) / 10 + (i / 1600) * 16);
  add("half picture", half);
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < 768; ++i) palette[i] = uint8_t((i / 3) * 63 / 255);
  add("palette", palette);
  std::vector<uint8_t> table(65536);  // a 256 x 256 lookup table
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = uint8_t(((i & 255) * (i >> 8)) >> 8 ^ (i >> 10));
  add("table", table);
  std::string text;
  const char* words[] = {"the ", "harbour ", "lights ", "turn ", "over ", "a ", "flag ", "\r\n"};
  while (text.size() < 12000) text += words[g() % 8];
  add("text", {text.begin(), text.end()});
  std::vector<uint8_t> module;  // pattern data, then 8-bit samples
  for (int i = 0; i < 64 * 4 * 6 * 4; ++i) module.push_back(i % 24 < 4 ? uint8_t(g() % 64) : 0);
  for (int s = 0; s < 6; ++s)
    for (int i = 0; i < 12000; ++i)
      module.push_back(uint8_t(int(60 * ((i * (s + 3) / 7) % 32 - 16) / 16 + int(g() % 9)) & 255));
  add("module", module);
  return set;
}

std::vector<uint8_t> Gzip9(const std::vector<uint8_t>& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // gzip -9
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> Xz9(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(lzma_stream_buffer_bound(data.size()));
  size_t used = 0;
  lzma_easy_buffer_encode(9, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), out.data(), &used,
                          out.size());  // xz -9
  out.resize(used);
  return out;
}

void Inflate(const std::vector<uint8_t>& gz, uint8_t* out, size_t size) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  z.next_in = const_cast<Bytef*>(gz.data());
  z.avail_in = uInt(gz.size());
  z.next_out = out;
  z.avail_out = uInt(size);
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

struct BenchSet {
  std::vector<BenchFile> files;
  bool synthetic = false;
  size_t largest = 0;
};

const BenchSet& Set() {
  static BenchSet set = [] {
    BenchSet s;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(FARHAVEN_ASSET_DIR, ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
      if (!data.empty() && data.size() <= kMaxUnpackedSize)
        s.files.push_back({entry.path().filename().string(), std::move(data), {}, {}, {}, {}});
    }
    std::sort(s.files.begin(), s.files.end(),
              [](const BenchFile& a, const BenchFile& b) { return a.name < b.name; });
    if (s.files.empty()) {
      s.files = SyntheticSet();
      s.synthetic = true;
    }
    for (BenchFile& f : s.files) {
      f.packed = EncodePackedStream(f.data.data(), f.data.size());
      f.greedy = EncodePackedStreamGreedy(f.data.data(), f.data.size());
      f.gzip = Gzip9(f.data);
      f.xz = Xz9(f.data);
      s.largest = std::max(s.largest, f.data.size());
    }
    return s;
  }();
  return set;
}

void DecodeAll(const BenchSet& set, std::vector<uint8_t>& out) {
  for (const BenchFile& f : set.files) {
    PackedInput in = PackedMemoryInput(f.packed.data(), f.packed.size());
    DecodePackedStream(in, out.data(), uint32_t(f.data.size()));
  }
}

void InflateAll(const BenchSet& set, std::vector<uint8_t>& out) {
  for (const BenchFile& f : set.files) Inflate(f.gzip, out.data(), f.data.size());
}

int64_t TotalBytes(const BenchSet& set) {
  int64_t n = 0;
  for (const BenchFile& f : set.files) n += int64_t(f.data.size());
  return n;
}

void BM_PackedDecode(benchmark::State& state) {
  const BenchSet& set = Set();
  std::vector<uint8_t> out(set.largest);
  for (auto _ : state) {
    DecodeAll(set, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(set));
  state.SetLabel(set.synthetic ? "synthetic set (no assets built)" : "asset set");
}
BENCHMARK(BM_PackedDecode);

void BM_ZlibInflate(benchmark::State& state) {
  const BenchSet& set = Set();
  std::vector<uint8_t> out(set.largest);
  for (auto _ : state) {
    InflateAll(set, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes(set));
  state.SetLabel(set.synthetic ? "synthetic set (no assets built)" : "asset set");
}
BENCHMARK(BM_ZlibInflate);

// The figures the goals are stated in: decode time against inflate's, each
// the best of several passes over the whole set, taken alternately; and the
// sizes of the set in each form. Prints one table of the files once.
void BM_PackedAgainstOthers(benchmark::State& state) {
  const BenchSet& set = Set();
  std::vector<uint8_t> out(set.largest);
  using Clock = std::chrono::steady_clock;
  double bestDecode = 1e30, bestInflate = 1e30;
  for (auto _ : state) {
    for (int pass = 0; pass < 5; ++pass) {
      auto t0 = Clock::now();
      DecodeAll(set, out);
      auto t1 = Clock::now();
      InflateAll(set, out);
      auto t2 = Clock::now();
      bestDecode = std::min(bestDecode, std::chrono::duration<double>(t1 - t0).count());
      bestInflate = std::min(bestInflate, std::chrono::duration<double>(t2 - t1).count());
    }
  }
  double raw = 0, packed = 0, greedy = 0, gzip = 0, xz = 0;
  for (const BenchFile& f : set.files) {
    raw += double(f.data.size());
    packed += double(f.packed.size() + kPackedHeaderSize);
    greedy += double(f.greedy.size() + kPackedHeaderSize);
    gzip += double(f.gzip.size());
    xz += double(f.xz.size());
  }
  state.counters["decode_speed_vs_inflate"] = bestInflate / bestDecode;
  state.counters["packed_vs_greedy"] = packed / greedy;
  state.counters["packed_vs_gzip9"] = packed / gzip;
  state.counters["packed_vs_xz9"] = packed / xz;
  state.counters["packed_vs_raw"] = packed / raw;
  state.SetLabel(set.synthetic ? "synthetic set (no assets built)" : "asset set");

  static bool printed = false;
  if (printed) return;
  printed = true;
  std::printf("%s: %zu files, %.0f bytes\n",
              set.synthetic ? "Synthetic mixed set (no assets in " FARHAVEN_ASSET_DIR ")"
                            : "Asset set " FARHAVEN_ASSET_DIR,
              set.files.size(), raw);
  std::printf("%-14s %9s %9s %9s %9s %9s %12s\n", "file", "size", "packed", "greedy", "gzip -9",
              "xz -9", "vs inflate");
  for (const BenchFile& f : set.files) {
    double decode = 1e30, inflate = 1e30;
    for (int pass = 0; pass < 20; ++pass) {
      auto t0 = Clock::now();
      PackedInput in = PackedMemoryInput(f.packed.data(), f.packed.size());
      DecodePackedStream(in, out.data(), uint32_t(f.data.size()));
      auto t1 = Clock::now();
      Inflate(f.gzip, out.data(), f.data.size());
      auto t2 = Clock::now();
      decode = std::min(decode, std::chrono::duration<double>(t1 - t0).count());
      inflate = std::min(inflate, std::chrono::duration<double>(t2 - t1).count());
    }
    std::printf("%-14s %9zu %9zu %9zu %9zu %9zu %11.2fx\n", f.name.c_str(), f.data.size(),
                f.packed.size() + kPackedHeaderSize, f.greedy.size() + kPackedHeaderSize,
                f.gzip.size(), f.xz.size(), inflate / decode);
  }
  std::printf("%-14s %9.0f %9.0f %9.0f %9.0f %9.0f\n", "total", raw, packed, greedy, gzip, xz);
  std::printf("decode %.1f MB/s, inflate %.1f MB/s\n", raw / bestDecode / 1e6,
              raw / bestInflate / 1e6);
}
BENCHMARK(BM_PackedAgainstOthers)->Iterations(3);

}  // namespace
