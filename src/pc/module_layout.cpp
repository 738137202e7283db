// The ProTracker layout: 20-byte title, 31 (or 15) sample headers of 30 bytes,
// song length, restart byte, 128 order entries, the signature (31 samples
// only), the patterns (64 rows of 4 bytes per channel), then the sample data.
#include "pc/module_layout.h"

#include <cstring>

namespace {

constexpr uint32_t kTitleBytes = 20;
constexpr uint32_t kSampleHeaderBytes = 30;
constexpr uint32_t kOrderEntries = 128;
constexpr uint32_t kSignatureOffset = 1080;
constexpr uint32_t kRowsPerPattern = 64;
constexpr uint32_t kCellBytes = 4;
constexpr uint16_t kMostChannels = 32;

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool Matches(const uint8_t signature[4], const char* text) {
  return std::memcmp(signature, text, 4) == 0;
}

// Channel count of a known signature, or -1 when it is not one.
int SignatureCount(const uint8_t s[4]) {
  if (Matches(s, "M.K.") || Matches(s, "FLT4")) return 4;
  if (Matches(s, "FLT8")) return 8;
  if (IsDigit(s[0]) && s[1] == 'C' && s[2] == 'H' && s[3] == 'N') return s[0] - '0';
  if (IsDigit(s[0]) && IsDigit(s[1]) && s[2] == 'C' && s[3] == 'H')
    return (s[0] - '0') * 10 + (s[1] - '0');
  return -1;
}

}  // namespace

bool ModuleSignatureKnown(const uint8_t signature[4]) {
  return SignatureCount(signature) >= 0;
}

uint16_t ModuleSignatureChannels(const uint8_t signature[4]) {
  int count = SignatureCount(signature);
  if (count < 1 || count > kMostChannels) return 0;
  return uint16_t(count);
}

bool ReadModuleLayout(const uint8_t* data, uint32_t size, bool assume15, ModuleLayout* layout) {
  ModuleLayout found{};
  bool flt8 = false;
  if (size >= kSignatureOffset + 4 && ModuleSignatureKnown(data + kSignatureOffset)) {
    found.channels = ModuleSignatureChannels(data + kSignatureOffset);
    if (found.channels == 0) return false;
    found.sampleCount = 31;
    flt8 = Matches(data + kSignatureOffset, "FLT8");
  } else {
    if (!assume15) return false;
    found.channels = 4;
    found.sampleCount = 15;
  }

  // Song length and restart byte come before the order list; the signature after it.
  uint32_t ordersAt = kTitleBytes + found.sampleCount * kSampleHeaderBytes + 2;
  uint32_t patternsAt = ordersAt + kOrderEntries + (found.sampleCount == 31 ? 4 : 0);
  if (size < patternsAt) return false;

  uint32_t highest = 0;
  for (uint32_t i = 0; i < kOrderEntries; ++i)
    if (data[ordersAt + i] > highest) highest = data[ordersAt + i];
  uint64_t patternBytes;
  if (flt8) {
    // Startrekker's eight channels: each pattern is two 4-channel halves
    // stored one after the other; the order list names the first half.
    uint32_t halves = (highest & ~1u) + 2;
    found.patterns = uint16_t(halves / 2);
    patternBytes = uint64_t(halves) * kRowsPerPattern * 4 * kCellBytes;
  } else {
    found.patterns = uint16_t(highest + 1);
    patternBytes = uint64_t(found.patterns) * kRowsPerPattern * found.channels * kCellBytes;
  }

  uint64_t sampleBytes = 0;
  for (uint32_t i = 0; i < found.sampleCount; ++i) {
    const uint8_t* header = data + kTitleBytes + i * kSampleHeaderBytes;
    uint32_t words = uint32_t(header[22]) << 8 | header[23];  // big-endian, in words
    sampleBytes += uint64_t(words) * 2;
  }

  uint64_t required = patternsAt + patternBytes + sampleBytes;
  if (required > size) return false;
  found.requiredSize = uint32_t(required);
  *layout = found;
  return true;
}
