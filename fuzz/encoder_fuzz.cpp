// The encoder's round trip on any bytes: the optimal stream is never longer
// than the greedy one, and decodes to exactly the input. Inputs are cut to
// 160 bytes: the parses cost in proportion to the input's length, and 160
// bytes reach every kind of token and length; the farther distance classes
// are the tests' (packed_test.cpp).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/packed/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargest = 160;  // also the -max_len that scripts/fuzz.sh gives
  if (size > kLargest) size = kLargest;
  std::vector<uint8_t> stream = EncodePackedStream(data, size);
  std::vector<uint8_t> greedy = EncodePackedStreamGreedy(data, size);
  if (stream.size() > greedy.size()) std::abort();
  std::vector<uint8_t> back(size);
  PackedInput in = PackedMemoryInput(stream.data(), stream.size());
  DecodeResult r = DecodePackedStream(in, back.data(), uint32_t(size));
  if (r.status != DecodeStatus::kOk || r.consumed != stream.size()) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
