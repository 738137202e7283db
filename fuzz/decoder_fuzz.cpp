// The stream decoder on any input, read as a separate packed file (17-byte
// header, then the stream); and the encoder's round trip on the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/packed/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kPackedHeaderSize) {
    // Sizes up to 1 MiB keep each run short; the decoder treats them all alike.
    uint32_t unpacked = ReadPackedHeader(data).unpackedSize & 0xFFFFF;
    std::vector<uint8_t> out(unpacked);
    PackedInput in = PackedMemoryInput(data, size, kPackedHeaderSize);
    DecodeResult r = DecodePackedStream(in, out.data(), unpacked);
    if (r.written > unpacked || r.consumed > size - kPackedHeaderSize) std::abort();
    if (r.status == DecodeStatus::kOk && r.written != unpacked) std::abort();
  }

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
