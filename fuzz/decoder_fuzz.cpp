// The stream decoder on any input, read as a separate packed file (17-byte
// header, then the stream). The output goes into one buffer kept from run to
// run, with everything past the header's unpacked size poisoned, so that a
// write beyond it is caught as it would be in a block of exactly that size,
// without taking and clearing a new megabyte for every input.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/packed/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPackedHeaderSize) return 0;
  // Sizes up to 1 MiB keep each run short; the decoder treats them all alike.
  constexpr uint32_t kLargest = 1 << 20;
  static std::vector<uint8_t> buffer(kLargest);
  uint32_t unpacked = ReadPackedHeader(data).unpackedSize & (kLargest - 1);
  // Poisoned from the first byte past the block (a granule's first bytes can
  // stay addressable, so the cut is exact); before the block lies the heap's
  // own guard.
  ASAN_POISON_MEMORY_REGION(buffer.data() + unpacked, kLargest - unpacked);
  PackedInput in = PackedMemoryInput(data, size, kPackedHeaderSize);
  DecodeResult r = DecodePackedStream(in, buffer.data(), unpacked);
  ASAN_UNPOISON_MEMORY_REGION(buffer.data(), kLargest);
  if (r.written > unpacked || r.consumed > size - kPackedHeaderSize) std::abort();
  if (r.status == DecodeStatus::kOk && r.written != unpacked) std::abort();
  return 0;
}
