// The stream decoder. Control bits come from 16-bit little-endian words, least
// significant bit first; the next word is fetched as soon as the sixteenth bit
// of the current one is taken, before any data byte the current token still
// needs. Data bytes are read from the stream where they fall.
#include <cstring>

#include "platform/packed/packed_file.h"

namespace {

struct StreamReader {
  PackedInput* in;
  uint8_t* buffer;  // kPackedBufferSize bytes
  size_t pos;       // next unread byte
  size_t filled;    // valid bytes; fewer than the buffer only at the end of the input
  uint64_t base;    // stream offset of buffer[0]
  uint32_t bits;    // the current control word above a marker bit: 1 when all 16 are taken
  bool failed;      // the input ended; every later read gives 0
};

void RefillStream(StreamReader& r) {
  size_t rest = r.filled - r.pos;
  std::memmove(r.buffer, r.buffer + r.pos, rest);
  r.base += r.pos;
  r.pos = 0;
  r.filled = rest + ReadPackedInput(*r.in, r.buffer + rest, kPackedBufferSize - rest);
}

inline uint32_t TakeByte(StreamReader& r) {
  if (r.pos >= r.filled) {
    r.failed = true;
    return 0;
  }
  return r.buffer[r.pos++];
}

inline void FetchControlWord(StreamReader& r) {
  uint32_t low = TakeByte(r);
  uint32_t high = TakeByte(r);
  r.bits = 0x10000 | high << 8 | low;
  if (r.pos >= kPackedRefillPoint) RefillStream(r);
  // A failed input keeps a full word of zero bits so that the token in
  // progress runs to its end without fetching again.
}

inline uint32_t TakeBit(StreamReader& r) {
  uint32_t bit = r.bits & 1;
  r.bits >>= 1;
  if (r.bits == 1) FetchControlWord(r);
  return bit;
}

// Long copy distance: c, then 1 | 0 1 | 0 0 d1 1 | 0 0 d1 0 d2 1 | 0 0 d1 0 d2 0 d3.
inline uint32_t TakeDistanceHigh(StreamReader& r) {
  uint32_t c = TakeBit(r);
  if (TakeBit(r)) return 254 + c;
  if (TakeBit(r)) return 252 + c;
  uint32_t h = c;
  h = h << 1 | TakeBit(r);
  if (TakeBit(r)) return 248 + h;
  h = h << 1 | TakeBit(r);
  if (TakeBit(r)) return 240 + h;
  h = h << 1 | TakeBit(r);
  return 224 + h;
}

// Long copy length: 1 | 0 1 | 0 0 1 | 0 0 0 1 | 0 0 0 0 1 x | 0 0 0 0 0 0 mmm | 0 0 0 0 0 1 N.
inline uint32_t TakeLength(StreamReader& r) {
  if (TakeBit(r)) return 3;
  if (TakeBit(r)) return 4;
  if (TakeBit(r)) return 5;
  if (TakeBit(r)) return 6;
  if (TakeBit(r)) return 7 + TakeBit(r);
  if (TakeBit(r)) return 17 + TakeByte(r);
  uint32_t m = TakeBit(r);
  m = m << 1 | TakeBit(r);
  m = m << 1 | TakeBit(r);
  return 9 + m;
}

}  // namespace

DecodeResult DecodePackedStream(PackedInput& in, uint8_t* out, uint32_t size) {
  uint8_t buffer[kPackedBufferSize];
  StreamReader r{&in, buffer, 0, 0, 0, 0, false};
  r.filled = ReadPackedInput(in, buffer, kPackedBufferSize);
  FetchControlWord(r);

  uint8_t* o = out;
  uint8_t* const end = out + size;
  DecodeStatus status = DecodeStatus::kOk;
  for (;;) {
    if (TakeBit(r)) {
      uint32_t literal = TakeByte(r);
      if (r.failed) {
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
    if (TakeBit(r) == 0) {
      uint32_t low = TakeByte(r);
      length = 2;
      if (TakeBit(r)) {
        uint32_t k = TakeBit(r);
        k = k << 1 | TakeBit(r);
        k = k << 1 | TakeBit(r);
        distance = 2304 - 256 * k - low;
      } else if (low != 255) {
        distance = 256 - low;
      } else {
        if (r.failed) {
          status = DecodeStatus::kTruncated;
          break;
        }
        if (TakeBit(r)) continue;  // no operation
        break;                     // end of stream
      }
    } else {
      uint32_t low = TakeByte(r);
      uint32_t high = TakeDistanceHigh(r);
      distance = 256 * (256 - high) - low;
      length = TakeLength(r);
    }
    if (r.failed) {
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
    // Byte by byte, so that a copy longer than its distance repeats the pattern.
    const uint8_t* from = o - distance;
    if (distance >= length) {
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
  return {status, uint32_t(o - out), r.base + r.pos};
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
