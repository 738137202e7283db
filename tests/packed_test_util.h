// Helpers shared by the packed-file tests: hand-assembled streams, sample
// data, scratch folders and whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace packed_test {

// One item of a hand-assembled stream, in the order the decoder reads it:
// control bits as a string of '0' and '1' (first read first), or a data byte.
struct StreamItem {
  std::string bits;
  int byte = -1;
};
inline StreamItem Bits(const std::string& bits) {
  return {bits, -1};
}
inline StreamItem Byte(int value) {
  return {"", value & 255};
}

struct AssembledStream {
  std::vector<uint8_t> bytes;
  std::vector<size_t> fetchEnds;  // stream position right after each control-word fetch
};

// Lays the items out as the format does: a control word is placed where the
// decoder will fetch it, right after the bit that used up the previous one.
inline AssembledStream Assemble(const std::vector<StreamItem>& items) {
  AssembledStream s;
  s.bytes = {0, 0};
  s.fetchEnds = {2};
  size_t slot = 0;
  uint32_t word = 0, count = 0;
  for (const StreamItem& item : items) {
    if (item.byte >= 0) {
      s.bytes.push_back(uint8_t(item.byte));
      continue;
    }
    for (char c : item.bits) {
      word |= uint32_t(c == '1') << count;
      if (++count == 16) {
        s.bytes[slot] = uint8_t(word);
        s.bytes[slot + 1] = uint8_t(word >> 8);
        slot = s.bytes.size();
        s.bytes.push_back(0);
        s.bytes.push_back(0);
        s.fetchEnds.push_back(s.bytes.size());
        word = count = 0;
      }
    }
  }
  s.bytes[slot] = uint8_t(word);
  s.bytes[slot + 1] = uint8_t(word >> 8);
  return s;
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(g());
  return v;
}

inline std::vector<uint8_t> TextBytes(size_t n, uint32_t seed) {
  static const char* const words[] = {"the ",     "flag ",   "waves ", "over ",   "a ",
                                      "harbour ", "of ",     "light ", "and ",    "stars ",
                                      "turn ",    "slowly ", "\r\n",   "tunnel ", "ripple "};
  std::mt19937 g(seed);
  std::string s;
  while (s.size() < n) s += words[g() % std::size(words)];
  return {s.begin(), s.begin() + long(n)};
}

// Flat areas, gradients and noise: roughly what a 320 x 200 picture holds.
inline std::vector<uint8_t> PictureBytes(size_t n, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    size_t x = i % 320, y = i / 320;
    if (y % 50 < 20)
      v[i] = uint8_t(16 + (x / 40));
    else if (y % 50 < 35)
      v[i] = uint8_t((x + y) / 3);
    else
      v[i] = uint8_t(g() % 6 + 100);
  }
  return v;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A fresh, empty folder for one test.
inline std::filesystem::path ScratchFolder(const std::string& name) {
  auto path = std::filesystem::temp_directory_path() /
              ("farhaven_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace packed_test
