// The stream decoder. Control bits come from 16-bit little-endian words, least
// significant bit first; the next word is fetched as soon as the sixteenth bit
// of the current one is taken, before any data byte the current token still
// needs. Data bytes are read from the stream where they fall.
#include <cstring>

#include "formats/packed/packed_file.h"

namespace {

// Moves the unconsumed rest of the buffer to its front and fills it up again.
// Returns the number of valid bytes; fewer than the buffer only at the end of
// the input.
size_t RefillBuffer(PackedInput& in, uint8_t* buffer, size_t consumed, size_t filled) {
  size_t rest = filled - consumed;
  std::memmove(buffer, buffer + consumed, rest);
  return rest + ReadPackedInput(in, buffer + rest, kPackedBufferSize - rest);
}

}  // namespace

DecodeResult DecodePackedStream(PackedInput& in, uint8_t* out, uint32_t size) {
  // The reader's state lives in locals whose address is never taken, so that
  // the output's byte stores cannot be taken to change them.
  uint8_t buffer[kPackedBufferSize];
  size_t filled = ReadPackedInput(in, buffer, kPackedBufferSize);
  const uint8_t* p = buffer;  // next unread byte
  const uint8_t* limit = buffer + filled;
  uint64_t base = 0;    // stream offset of buffer[0]
  uint32_t bits = 0;    // control word above a marker bit: 1 when all 16 are taken
  bool failed = false;  // the input ended; every later read gives 0

  auto takeByte = [&]() -> uint32_t {
    if (p >= limit) {
      failed = true;
      return 0;
    }
    return *p++;
  };
  // A failed input leaves a full word of zero bits, so that the token in
  // progress runs to its end without fetching again.
  auto fetchControlWord = [&]() {
    uint32_t low = takeByte();
    uint32_t high = takeByte();
    bits = 0x10000 | high << 8 | low;
    size_t consumed = size_t(p - buffer);
    if (consumed >= kPackedRefillPoint) {
      filled = RefillBuffer(in, buffer, consumed, filled);
      base += consumed;
      p = buffer;
      limit = buffer + filled;
    }
  };
  auto takeBit = [&]() -> uint32_t {
    uint32_t bit = bits & 1;
    bits >>= 1;
    if (bits == 1) fetchControlWord();
    return bit;
  };

  fetchControlWord();
  uint8_t* o = out;
  uint8_t* const end = out + size;
  DecodeStatus status = DecodeStatus::kOk;
  for (;;) {
    if (takeBit()) {
      uint32_t literal = takeByte();
      if (failed) {
        status = DecodeStatus::kTruncated;
        break;
      }
      if (o == end) {
        status = DecodeStatus::kOverrun;
        break;
      }
      *o++ = uint8_t(literal);
      continue;
    }
    uint32_t distance, length;
    if (takeBit() == 0) {
      uint32_t low = takeByte();
      length = 2;
      if (takeBit()) {
        uint32_t k = takeBit();
        k = k << 1 | takeBit();
        k = k << 1 | takeBit();
        distance = 2304 - 256 * k - low;
      } else if (low != 255) {
        distance = 256 - low;
      } else {
        if (failed) {
          status = DecodeStatus::kTruncated;
          break;
        }
        if (takeBit()) continue;  // no operation
        break;                    // end of stream
      }
    } else {
      uint32_t low = takeByte();
      // Distance: c, then 1 | 0 1 | 0 0 d1 1 | 0 0 d1 0 d2 1 | 0 0 d1 0 d2 0 d3.
      uint32_t high = takeBit();
      if (takeBit()) {
        high += 254;
      } else if (takeBit()) {
        high += 252;
      } else {
        high = high << 1 | takeBit();
        if (takeBit()) {
          high += 248;
        } else {
          high = high << 1 | takeBit();
          if (takeBit()) {
            high += 240;
          } else {
            high = (high << 1 | takeBit()) + 224;
          }
        }
      }
      distance = 256 * (256 - high) - low;
      // Length: 1 | 0 1 | 0 0 1 | 0 0 0 1 | 0 0 0 0 1 x | 0 0 0 0 0 0 mmm | 0 0 0 0 0 1 N.
      if (takeBit()) {
        length = 3;
      } else if (takeBit()) {
        length = 4;
      } else if (takeBit()) {
        length = 5;
      } else if (takeBit()) {
        length = 6;
      } else if (takeBit()) {
        length = 7 + takeBit();
      } else if (takeBit()) {
        length = 17 + takeByte();
      } else {
        uint32_t m = takeBit();
        m = m << 1 | takeBit();
        m = m << 1 | takeBit();
        length = 9 + m;
      }
    }
    if (failed) {
      status = DecodeStatus::kTruncated;
      break;
    }
    if (distance > uint32_t(o - out)) {
      status = DecodeStatus::kBeforeStart;
      break;
    }
    if (length > uint32_t(end - o)) {
      status = DecodeStatus::kOverrun;
      break;
    }
    // Forward from the source, byte by byte when they overlap, so that a copy
    // longer than its distance repeats the pattern.
    const uint8_t* from = o - distance;
    if (length == 2) {
      o[0] = from[0];
      o[1] = from[1];
    } else if (distance >= length) {
      std::memcpy(o, from, length);
    } else {
      for (uint32_t i = 0; i < length; ++i) o[i] = from[i];
    }
    o += length;
  }
  // When the end token's last bit was the sixteenth of its word, the next word
  // is fetched as always; a separate file may end before it. Those bytes are
  // never decoded, so their absence does not spoil the file.
  if (status == DecodeStatus::kOk && o != end) status = DecodeStatus::kShort;
  return {status, uint32_t(o - out), base + uint64_t(p - buffer)};
}

const char* DecodeStatusText(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::kOk:
      return "ok";
    case DecodeStatus::kBeforeStart:
      return "the stream copies from before the start of the file";
    case DecodeStatus::kOverrun:
      return "the stream runs past the unpacked size";
    case DecodeStatus::kTruncated:
      return "the stream ends before its end token";
    case DecodeStatus::kShort:
      return "the stream ends short of the unpacked size";
  }
  return "bad stream";
}
