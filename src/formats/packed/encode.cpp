// The stream encoder. Tokens and their sizes (control bits + data bytes):
//
//   literal                              1 + 1
//   2-byte copy, distance 2 to 256       3 + 1
//   2-byte copy, distance 257 to 2304    6 + 1
//   copy of 3 to 272 bytes, distance 1 to 8192
//        2 + distance bits (2, 3, 5, 7, 8) + length bits (1 to 9, or 6 and a byte)  + 1
//   end                                  4 + 1
//
// A stream of D data bytes and B control bits takes D + 2 + 2 * floor(B / 16)
// bytes: the first word, and one more whenever a sixteenth bit is taken (also
// after the end token's last bit). The optimal parse is a shortest path over
// (position, B mod 16), so the size it minimises is exact.
#include <cstring>
#include <memory>

#include "formats/packed/packed_file.h"

namespace {

constexpr uint32_t kMaxLength = 272;
constexpr uint32_t kMaxDistance = 8192;
constexpr uint32_t kMaxShortDistance = 2304;

// ---- Writing --------------------------------------------------------------------------

struct StreamWriter {
  std::vector<uint8_t>* out;
  size_t slot;    // where the control word being filled goes
  uint32_t word;  // its bits so far
  uint32_t count;
};

StreamWriter StartStream(std::vector<uint8_t>& out) {
  out.assign(2, 0);
  return {&out, 0, 0, 0};
}

void PutBit(StreamWriter& w, uint32_t bit) {
  w.word |= bit << w.count;
  if (++w.count == 16) {
    // The decoder fetches the next word as soon as it takes this bit, so its
    // place is here, before any data byte the token still needs.
    WriteLe16(w.out->data() + w.slot, uint16_t(w.word));
    w.slot = w.out->size();
    w.out->push_back(0);
    w.out->push_back(0);
    w.word = 0;
    w.count = 0;
  }
}

void PutBits(StreamWriter& w, uint32_t value, int count) {  // most significant first
  for (int i = count - 1; i >= 0; --i) PutBit(w, value >> i & 1);
}

void PutByte(StreamWriter& w, uint32_t value) {
  w.out->push_back(uint8_t(value));
}

void PutLiteral(StreamWriter& w, uint8_t value) {
  PutBit(w, 1);
  PutByte(w, value);
}

void PutCopy(StreamWriter& w, uint32_t length, uint32_t distance) {
  if (length == 2) {
    PutBit(w, 0);
    PutBit(w, 0);
    if (distance <= 256) {
      PutByte(w, 256 - distance);
      PutBit(w, 0);
    } else {
      uint32_t v = kMaxShortDistance - distance;  // 256 * k + L
      PutByte(w, v & 255);
      PutBit(w, 1);
      PutBits(w, v >> 8, 3);
    }
    return;
  }
  // distance = 256 * (256 - H) - L
  uint32_t q = (distance + 255) >> 8;  // 256 - H, 1 to 32
  uint32_t high = 256 - q;
  PutBit(w, 0);
  PutBit(w, 1);
  PutByte(w, 256 * q - distance);
  if (q <= 2) {
    PutBit(w, high - 254);
    PutBit(w, 1);
  } else if (q <= 4) {
    PutBit(w, high - 252);
    PutBits(w, 0b01, 2);
  } else if (q <= 8) {
    uint32_t v = high - 248;  // 2c + d1
    PutBit(w, v >> 1);
    PutBits(w, 0b00, 2);
    PutBit(w, v & 1);
    PutBit(w, 1);
  } else if (q <= 16) {
    uint32_t v = high - 240;  // 4c + 2d1 + d2
    PutBit(w, v >> 2);
    PutBits(w, 0b00, 2);
    PutBit(w, v >> 1 & 1);
    PutBit(w, 0);
    PutBit(w, v & 1);
    PutBit(w, 1);
  } else {
    uint32_t v = high - 224;  // 8c + 4d1 + 2d2 + d3
    PutBit(w, v >> 3);
    PutBits(w, 0b00, 2);
    PutBit(w, v >> 2 & 1);
    PutBit(w, 0);
    PutBit(w, v >> 1 & 1);
    PutBit(w, 0);
    PutBit(w, v & 1);
  }
  if (length <= 6) {
    PutBits(w, 1, int(length) - 2);  // 1, 01, 001, 0001
  } else if (length <= 8) {
    PutBits(w, 0b00001, 5);
    PutBit(w, length - 7);
  } else if (length <= 16) {
    PutBits(w, 0b000000, 6);
    PutBits(w, length - 9, 3);
  } else {
    PutBits(w, 0b000001, 6);
    PutByte(w, length - 17);
  }
}

void PutEnd(StreamWriter& w) {
  PutBits(w, 0b00, 2);
  PutByte(w, 255);
  PutBits(w, 0b00, 2);
}

void FinishStream(StreamWriter& w) {
  WriteLe16(w.out->data() + w.slot, uint16_t(w.word));
}

// ---- Token sizes --------------------------------------------------------------------------

uint32_t DistanceBits(uint32_t distance) {
  uint32_t q = (distance + 255) >> 8;
  return q <= 2 ? 2 : q <= 4 ? 3 : q <= 8 ? 5 : q <= 16 ? 7 : 8;
}

uint32_t LengthBits(uint32_t length) {
  if (length <= 6) return length - 2;
  if (length <= 8) return 6;
  if (length <= 16) return 9;
  return 6;  // and a data byte
}

// ---- Matches ----------------------------------------------------------------------------------

// For one position: the nearest distance of a 2-byte copy (0: none) and, for
// longer copies, steps of increasing length: lengths above the previous step's
// up to `length` are nearest at `distance`.
struct MatchStep {
  uint32_t length;
  uint32_t distance;
};
struct Matches {
  uint32_t shortDistance;
  uint32_t count;
  MatchStep steps[kMaxLength];
};

struct MatchFinder {
  const uint8_t* data;
  size_t size;
  std::unique_ptr<int32_t[]> previous;  // the last earlier position with the same two bytes, or -1
};

// The last position seen of each two-byte key. The table has at least twice
// as many slots as the file has positions (open addressing, the key kept in
// its slot), and one slot per key once the file is long enough to use them:
// a small file does not pay for clearing all 65,536.
class KeyHeads {
 public:
  explicit KeyHeads(size_t positions) {
    while (bits_ < 16 && (size_t(1) << bits_) < 2 * positions) ++bits_;
    slots_.reset(new Slot[size_t(1) << bits_]);
    std::memset(slots_.get(), 0xFF, sizeof(Slot) << bits_);  // empty, position -1
  }
  int32_t& operator[](uint32_t key) {
    if (bits_ == 16) return slots_[key].position;
    uint32_t mask = (1u << bits_) - 1;
    for (uint32_t i = ((key * 40503u) & 0xFFFF) >> (16 - bits_);; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.key == key || slot.key == kEmpty) {
        slot.key = key;
        return slot.position;
      }
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  struct Slot {
    uint32_t key;
    int32_t position;
  };
  int bits_ = 1;
  std::unique_ptr<Slot[]> slots_;
};

MatchFinder StartMatchFinder(const uint8_t* data, size_t size) {
  MatchFinder f{data, size, std::unique_ptr<int32_t[]>(new int32_t[size ? size : 1])};
  if (size) f.previous[size - 1] = -1;  // the last position starts no pair
  KeyHeads head(size);
  for (size_t p = 0; p + 1 < size; ++p) {
    int32_t& last = head[uint32_t(data[p] | data[p + 1] << 8)];
    f.previous[p] = last;
    last = int32_t(p);
  }
  return f;
}

// Every earlier position with the same first two bytes is visited, nearest
// first, so the distance recorded for each length is the nearest there is.
void FindMatches(const MatchFinder& f, size_t p, Matches& m) {
  m.shortDistance = 0;
  m.count = 0;
  if (p + 2 > f.size) return;
  size_t left = f.size - p;
  uint32_t maxLength = left < kMaxLength ? uint32_t(left) : kMaxLength;
  const uint8_t* here = f.data + p;
  uint32_t best = 2;
  for (int32_t c = f.previous[p]; c >= 0; c = f.previous[size_t(c)]) {
    uint32_t distance = uint32_t(p - size_t(c));
    if (distance > kMaxDistance) break;
    // A 2-byte copy cannot use distance 1 (that code is the end token).
    if (m.shortDistance == 0 && distance >= 2 && distance <= kMaxShortDistance)
      m.shortDistance = distance;
    const uint8_t* there = f.data + c;
    if (best < maxLength && there[best] == here[best]) {
      uint32_t length = 2;
      while (length < maxLength && there[length] == here[length]) ++length;
      if (length > best) {
        m.steps[m.count++] = {length, distance};
        best = length;
      }
    }
    if (best == maxLength && (m.shortDistance != 0 || distance >= kMaxShortDistance)) break;
  }
}

uint32_t LongestMatch(const Matches& m) {
  return m.count ? m.steps[m.count - 1].length : (m.shortDistance ? 2 : 0);
}

uint32_t MatchDistance(const Matches& m, uint32_t length) {
  if (length == 2) return m.shortDistance;
  for (uint32_t i = 0; i < m.count; ++i)
    if (m.steps[i].length >= length) return m.steps[i].distance;
  return 0;
}

// ---- Optimal parse ------------------------------------------------------------------------------

constexpr uint32_t kUnreached = 0xFFFFFFFF;
constexpr size_t kWindow = kMaxLength + 1;  // positions p to p + 272 are open at once

// Cost of a state: 8 * data bytes + control bits so far; the state also knows
// the control bits mod 16 (r). Its size so far, w = cost - r, is a multiple of
// 8, and what follows adds the same to any two states at one position except
// that a larger r can only carry into one more word sooner. So (w1, r1)
// beats (w2, r2) when w1 <= w2 and r1 <= r2, or when w2 >= w1 + 16: at most two
// states per position need to be carried on.
std::vector<uint32_t> OptimalLengths(const MatchFinder& f) {
  size_t n = f.size;
  uint32_t cost[kWindow * 16];
  std::memset(cost, 0xFF, sizeof cost);  // kUnreached
  // length << 4 | previous r; only the entries of reached states are read.
  std::unique_ptr<uint16_t[]> choice(new uint16_t[(n + 1) * 16]);
  Matches m;
  cost[0] = 0;
  uint32_t bestSize = kUnreached, bestR = 0;
  for (size_t p = 0;; ++p) {
    uint32_t* here = &cost[(p % kWindow) * 16];
    if (p == n) {
      for (uint32_t r = 0; r < 16; ++r) {
        if (here[r] == kUnreached) continue;
        uint32_t finalCost = here[r] + 4 + 8;
        uint32_t size = finalCost - ((r + 4) & 15) + 16;
        if (size < bestSize) bestSize = size, bestR = r;
      }
      break;
    }
    // The states worth carrying on.
    uint32_t live[2], liveCount = 0;
    uint32_t wMin = kUnreached;
    for (uint32_t r = 0; r < 16; ++r)
      if (here[r] != kUnreached && here[r] - r < wMin) wMin = here[r] - r;
    uint32_t r0 = 16;
    for (uint32_t r = 0; r < 16 && r0 == 16; ++r)
      if (here[r] != kUnreached && here[r] - r == wMin) r0 = r;
    live[liveCount++] = r0;
    for (uint32_t r = 0; r < r0; ++r) {
      if (here[r] != kUnreached && here[r] - r == wMin + 8) {
        live[liveCount++] = r;
        break;
      }
    }

    FindMatches(f, p, m);
    for (uint32_t i = 0; i < liveCount; ++i) {
      uint32_t r = live[i];
      uint32_t from = here[r];
      auto relax = [&](uint32_t length, uint32_t bits, uint32_t bytes) {
        size_t to = p + length;
        uint32_t toR = (r + bits) & 15;
        uint32_t c = from + bits + 8 * bytes;
        uint32_t& slot = cost[(to % kWindow) * 16 + toR];
        if (c < slot) {
          slot = c;
          choice[to * 16 + toR] = uint16_t(length << 4 | r);
        }
      };
      relax(1, 1, 1);
      if (m.shortDistance) relax(2, m.shortDistance <= 256 ? 3 : 6, 1);
      uint32_t length = 3;
      for (uint32_t s = 0; s < m.count; ++s) {
        uint32_t distanceBits = 2 + DistanceBits(m.steps[s].distance);
        for (; length <= m.steps[s].length; ++length)
          relax(length, distanceBits + LengthBits(length), length >= 17 ? 2 : 1);
      }
    }
    for (uint32_t r = 0; r < 16; ++r) here[r] = kUnreached;
  }

  std::vector<uint32_t> lengths;
  uint32_t r = bestR;
  for (size_t p = n; p > 0;) {
    uint16_t c = choice[p * 16 + r];
    lengths.push_back(c >> 4);
    r = c & 15;
    p -= c >> 4;
  }
  return {lengths.rbegin(), lengths.rend()};
}

}  // namespace

std::vector<uint8_t> EncodePackedStream(const uint8_t* data, size_t size) {
  MatchFinder f = StartMatchFinder(data, size);
  std::vector<uint32_t> lengths = OptimalLengths(f);
  std::vector<uint8_t> out;
  StreamWriter w = StartStream(out);
  Matches m;
  size_t p = 0;
  for (uint32_t length : lengths) {
    if (length == 1) {
      PutLiteral(w, data[p]);
    } else {
      FindMatches(f, p, m);
      PutCopy(w, length, MatchDistance(m, length));
    }
    p += length;
  }
  PutEnd(w);
  FinishStream(w);
  return out;
}

std::vector<uint8_t> EncodePackedStreamGreedy(const uint8_t* data, size_t size) {
  MatchFinder f = StartMatchFinder(data, size);
  std::vector<uint8_t> out;
  StreamWriter w = StartStream(out);
  Matches m;
  for (size_t p = 0; p < size;) {
    FindMatches(f, p, m);
    uint32_t length = LongestMatch(m);
    if (length >= 2) {
      PutCopy(w, length, MatchDistance(m, length));
      p += length;
    } else {
      PutLiteral(w, data[p]);
      ++p;
    }
  }
  PutEnd(w);
  FinishStream(w);
  return out;
}

bool MakePackedFile(const uint8_t* data, size_t size, PackedSignature signature,
                    std::vector<uint8_t>& file) {
  if (size > kMaxUnpackedSize) return false;
  std::vector<uint8_t> stream = EncodePackedStream(data, size);
  if (stream.size() > kMaxStreamLength) return false;
  file.assign(kPackedHeaderSize, 0);
  PackedHeader header{signature, uint16_t(stream.size()), PackedCrc(stream.data(), stream.size()),
                      uint32_t(size)};
  WritePackedHeader(file.data(), header);
  file.insert(file.end(), stream.begin(), stream.end());
  return true;
}
