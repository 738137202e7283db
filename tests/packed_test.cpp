// The packed stream, its header and the linked directory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "formats/packed/packed_file.h"
#include "packed_test_util.h"

using namespace packed_test;

namespace {

DecodeResult Decode(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out, uint32_t size) {
  out.assign(size, 0xEE);
  PackedInput in = PackedMemoryInput(stream.data(), stream.size());
  return DecodePackedStream(in, out.data(), size);
}

std::vector<uint8_t> Letters(char from, char to) {
  std::vector<uint8_t> v;
  for (char c = from; c <= to; ++c) v.push_back(uint8_t(c));
  return v;
}

TEST(PackedStream, WorkedStreamsDecodeAsGiven) {
  // Control word 0477h: three literals, a 6-byte copy from distance 3, the end.
  std::vector<uint8_t> abc = {0x77, 0x04, 0x61, 0x62, 0x63, 0xFD, 0xFF};
  // The second control word stands between o and p: it is fetched as soon as
  // the sixteenth bit (the flag of p) is taken.
  std::vector<uint8_t> aq = {0xFF, 0xFF};
  for (char c = 'a'; c <= 'o'; ++c) aq.push_back(uint8_t(c));
  aq.insert(aq.end(), {0x01, 0x00, 'p', 'q', 0xFF});

  std::vector<uint8_t> out;
  DecodeResult r = Decode(abc, out, 9);
  EXPECT_EQ(r.status, DecodeStatus::kOk);
  EXPECT_EQ(r.consumed, 7u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabc");

  r = Decode(aq, out, 17);
  EXPECT_EQ(r.status, DecodeStatus::kOk);
  EXPECT_EQ(r.consumed, aq.size());
  EXPECT_EQ(out, Letters('a', 'q'));
}

// Every distance and length class, each as one copy after a prefix of
// literals, checked against copying byte by byte from the given distance.
TEST(PackedStream, EveryTokenClassCopiesFromItsDistance) {
  struct Case {
    std::vector<StreamItem> token;
    uint32_t distance, length;
  };
  const Case cases[] = {
      // 2-byte copies: distance 256 - L, and 2304 - 256 k - L.
      {{Bits("00"), Byte(254), Bits("0")}, 2, 2},
      {{Bits("00"), Byte(0), Bits("0")}, 256, 2},
      {{Bits("00"), Byte(255), Bits("1111")}, 257, 2},
      {{Bits("00"), Byte(0), Bits("1000")}, 2304, 2},
      {{Bits("00"), Byte(0x34), Bits("1010")}, 2304 - 512 - 0x34, 2},
      // Long copies, each distance row: 256 * (256 - H) - L.
      {{Bits("01"), Byte(255), Bits("11"), Bits("1")}, 1, 3},
      {{Bits("01"), Byte(0), Bits("01"), Bits("1")}, 512, 3},
      {{Bits("01"), Byte(0), Bits("101"), Bits("1")}, 768, 3},
      {{Bits("01"), Byte(255), Bits("001"), Bits("1")}, 769, 3},
      {{Bits("01"), Byte(0), Bits("10001"), Bits("1")}, 1536, 3},
      {{Bits("01"), Byte(0), Bits("00011"), Bits("1")}, 1792, 3},
      {{Bits("01"), Byte(0), Bits("1001011"), Bits("1")}, 2304, 3},
      {{Bits("01"), Byte(0), Bits("0000001"), Bits("1")}, 4096, 3},
      {{Bits("01"), Byte(255), Bits("10010101"), Bits("1")}, 4097, 3},
      {{Bits("01"), Byte(0), Bits("00000000"), Bits("1")}, 8192, 3},
      // Each length row, at distance 3 (c = 1, then 1).
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("01")}, 3, 4},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("001")}, 3, 5},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("0001")}, 3, 6},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000010")}, 3, 7},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000011")}, 3, 8},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000000"), Bits("000")}, 3, 9},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000000"), Bits("101")}, 3, 14},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000001"), Byte(0)}, 3, 17},
      {{Bits("01"), Byte(0xFD), Bits("11"), Bits("000001"), Byte(255)}, 3, 272},
      // Distance 1 repeats the last byte.
      {{Bits("01"), Byte(255), Bits("11"), Bits("000001"), Byte(100)}, 1, 117},
  };
  const std::vector<uint8_t> prefix = RandomBytes(8192, 7);
  for (const Case& c : cases) {
    std::vector<StreamItem> items;
    for (uint8_t b : prefix) items.insert(items.end(), {Bits("1"), Byte(b)});
    items.insert(items.end(), c.token.begin(), c.token.end());
    items.insert(items.end(), {Bits("00"), Byte(255), Bits("00")});
    std::vector<uint8_t> expected = prefix;
    for (uint32_t i = 0; i < c.length; ++i)
      expected.push_back(expected[expected.size() - c.distance]);

    AssembledStream s = Assemble(items);
    std::vector<uint8_t> out;
    DecodeResult r = Decode(s.bytes, out, uint32_t(expected.size()));
    EXPECT_EQ(r.status, DecodeStatus::kOk) << "distance " << c.distance << " length " << c.length;
    EXPECT_EQ(out, expected) << "distance " << c.distance << " length " << c.length;
    EXPECT_EQ(r.consumed, s.bytes.size());
  }
}

TEST(PackedStream, NoOperationChangesNothing) {
  AssembledStream s =
      Assemble({Bits("1"), Byte('x'), Bits("00"), Byte(255), Bits("01"), Bits("00"), Byte(255),
                Bits("01"), Bits("1"), Byte('y'), Bits("00"), Byte(255), Bits("00")});
  std::vector<uint8_t> out;
  DecodeResult r = Decode(s.bytes, out, 2);
  EXPECT_EQ(r.status, DecodeStatus::kOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), "xy");
}

TEST(PackedStream, MalformedStreamsFailInsideTheirBounds) {
  const std::vector<uint8_t> abc = {0x77, 0x04, 0x61, 0x62, 0x63, 0xFD, 0xFF};
  // Twelve literals and the end token fill one word exactly.
  std::vector<StreamItem> twelve;
  for (int i = 0; i < 12; ++i) twelve.insert(twelve.end(), {Bits("1"), Byte('a' + i)});
  twelve.insert(twelve.end(), {Bits("00"), Byte(255), Bits("00")});
  std::vector<uint8_t> twelveBytes = Assemble(twelve).bytes;
  twelveBytes.resize(twelveBytes.size() - 2);

  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint32_t size;
    DecodeStatus status;
  };
  const Case cases[] = {
      {"copy before the start",
       Assemble({Bits("1"), Byte('a'), Bits("00"), Byte(254), Bits("0")}).bytes, 8,
       DecodeStatus::kBeforeStart},
      {"long copy before the start",
       Assemble({Bits("1"), Byte('a'), Bits("01"), Byte(0), Bits("00000000"), Bits("1")}).bytes, 8,
       DecodeStatus::kBeforeStart},
      {"copy past the unpacked size", abc, 8, DecodeStatus::kOverrun},
      {"literal past the unpacked size", abc, 2, DecodeStatus::kOverrun},
      {"end token before the unpacked size", abc, 10, DecodeStatus::kShort},
      {"cut inside a token", {abc.begin(), abc.begin() + 6}, 9, DecodeStatus::kTruncated},
      {"cut inside the first word", {0x77}, 9, DecodeStatus::kTruncated},
      {"empty", {}, 0, DecodeStatus::kTruncated},
      {"literals and no end", {0xFF, 0xFF, 'a', 'b'}, 100, DecodeStatus::kTruncated},
      // The word fetched after the end token's last bit is never decoded: a
      // file may end without it.
      {"end token on a word boundary", twelveBytes, 12, DecodeStatus::kOk},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    DecodeResult r = Decode(c.stream, out, c.size);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_LE(r.written, c.size) << c.what;
  }
}

// A check taken at 32,767 consumed bytes does not refill; the 18 bytes read
// before the next check (a data byte, 15 literals, a control word) must still
// be in the buffer.
TEST(PackedStream, BufferMarginHoldsTheLongestRunBetweenRefills) {
  const std::vector<uint8_t> data = RandomBytes(40000, 11);
  bool hit = false;
  for (int nops = 0; nops < 18 && !hit; ++nops) {
    std::vector<StreamItem> items;
    for (int i = 0; i < nops; ++i) items.insert(items.end(), {Bits("00"), Byte(255), Bits("01")});
    for (uint8_t b : data) items.insert(items.end(), {Bits("1"), Byte(b)});
    items.insert(items.end(), {Bits("00"), Byte(255), Bits("00")});
    AssembledStream s = Assemble(items);
    for (size_t i = 0; i + 1 < s.fetchEnds.size(); ++i)
      if (s.fetchEnds[i] == kPackedRefillPoint - 1 && s.fetchEnds[i + 1] == kPackedRefillPoint + 17)
        hit = true;
    if (!hit) continue;
    std::vector<uint8_t> out;
    DecodeResult r = Decode(s.bytes, out, uint32_t(data.size()));
    EXPECT_EQ(r.status, DecodeStatus::kOk);
    EXPECT_EQ(out, data);
  }
  EXPECT_TRUE(hit) << "no stream put a check at 32,767 consumed bytes";
}

// ---- Encoder ------------------------------------------------------------------------------

struct Sample {
  const char* name;
  std::vector<uint8_t> data;
};

std::vector<Sample> Samples() {
  std::vector<Sample> s;
  s.push_back({"empty", {}});
  s.push_back({"one byte", {42}});
  s.push_back({"two equal bytes", {7, 7}});
  s.push_back({"zeros", std::vector<uint8_t>(100000, 0)});
  std::vector<uint8_t> runs;
  for (int i = 0; runs.size() < 30000; ++i)
    runs.insert(runs.end(), size_t(1 + i * 37 % 300), uint8_t(i));
  s.push_back({"runs", runs});
  s.push_back({"text", TextBytes(50000, 3)});
  s.push_back({"random", RandomBytes(70000, 5)});
  s.push_back({"picture over 64 KiB", PictureBytes(150000, 9)});
  // Repeats at and just past the farthest distances.
  for (size_t period : {256u, 257u, 2304u, 2305u, 8192u, 8193u}) {
    std::vector<uint8_t> block = RandomBytes(period, uint32_t(period)), v;
    while (v.size() < 3 * period) v.insert(v.end(), block.begin(), block.end());
    s.push_back({"period", v});
  }
  return s;
}

TEST(PackedEncoder, RoundTripsAndNeverLosesToTheGreedyParse) {
  for (const Sample& sample : Samples()) {
    std::vector<uint8_t> optimal = EncodePackedStream(sample.data.data(), sample.data.size());
    std::vector<uint8_t> greedy = EncodePackedStreamGreedy(sample.data.data(), sample.data.size());
    for (const auto* stream : {&optimal, &greedy}) {
      std::vector<uint8_t> out;
      DecodeResult r = Decode(*stream, out, uint32_t(sample.data.size()));
      EXPECT_EQ(r.status, DecodeStatus::kOk) << sample.name;
      EXPECT_EQ(out, sample.data) << sample.name;
      EXPECT_EQ(r.consumed, stream->size()) << sample.name;
    }
    EXPECT_LE(optimal.size(), greedy.size()) << sample.name;
  }
}

// A random block repeated packs to about one block's size (its literals cost
// 9 bits a byte, its repeats next to nothing) while its period is within the
// farthest distance, 8192; one byte farther nothing can be copied.
TEST(PackedEncoder, RepeatsPackToOneBlockUpToTheFarthestDistance) {
  for (size_t period : {256u, 2304u, 2305u, 8192u, 8193u}) {
    SCOPED_TRACE(period);
    std::vector<uint8_t> block = RandomBytes(period, uint32_t(period) + 1), data;
    while (data.size() < 3 * period) data.insert(data.end(), block.begin(), block.end());
    const size_t size = EncodePackedStream(data.data(), data.size()).size();
    if (period <= 8192)
      EXPECT_LT(size, period * 9 / 8 + period / 32 + 16);
    else
      EXPECT_GT(size, 3 * period);
  }
}

// The smallest stream, found by trying every distance for every length at
// every position (no pruning, no match finder), over (position, bits mod 16).
size_t SmallestStreamSize(const std::vector<uint8_t>& d) {
  const uint32_t kNone = 0xFFFFFFFF;
  size_t n = d.size();
  std::vector<uint32_t> best((n + 1) * 16, kNone);  // 8 * data bytes + control bits
  best[0] = 0;
  auto relax = [&](size_t to, uint32_t r, uint32_t from, uint32_t bits, uint32_t bytes) {
    uint32_t& slot = best[to * 16 + ((r + bits) & 15)];
    slot = std::min(slot, from + bits + 8 * bytes);
  };
  auto distanceBits = [](uint32_t dist) {
    uint32_t q = (dist + 255) / 256;
    return q <= 2 ? 2u : q <= 4 ? 3u : q <= 8 ? 5u : q <= 16 ? 7u : 8u;
  };
  auto lengthBits = [](uint32_t len) {
    return len <= 6 ? len - 2 : len <= 8 ? 6u : len <= 16 ? 9u : 6u;
  };
  struct Copy {
    uint32_t dist, len;
  };
  std::vector<Copy> copies;  // at the position: every distance with 2 bytes or more to copy
  for (size_t p = 0; p < n; ++p) {
    copies.clear();
    for (uint32_t dist = 1; dist <= p && dist <= 8192; ++dist) {
      uint32_t len = 0;
      while (p + len < n && len < 272 && d[p + len] == d[p + len - dist]) ++len;
      if (len >= 2) copies.push_back({dist, len});
    }
    for (uint32_t r = 0; r < 16; ++r) {
      uint32_t v = best[p * 16 + r];
      if (v == kNone) continue;
      relax(p + 1, r, v, 1, 1);
      for (const auto& [dist, len] : copies) {
        if (dist >= 2 && dist <= 2304) relax(p + 2, r, v, dist <= 256 ? 3 : 6, 1);
        for (uint32_t l = 3; l <= len; ++l)
          relax(p + l, r, v, 2 + distanceBits(dist) + lengthBits(l), l >= 17 ? 2 : 1);
      }
    }
  }
  size_t smallest = SIZE_MAX;
  for (uint32_t r = 0; r < 16; ++r) {
    uint32_t v = best[n * 16 + r];
    if (v == kNone) continue;
    // With the end token: B bits and D bytes, v = 8 D + B. The stream holds
    // D bytes and 1 + floor(B / 16) words: D + 2 + 2 floor(B / 16) bytes,
    // which is (v - B mod 16) / 8 + 2.
    uint32_t total = v + 4 + 8;
    smallest = std::min<size_t>(smallest, (total - ((r + 4) & 15)) / 8 + 2);
  }
  return smallest;
}

TEST(PackedEncoder, WritesTheSmallestStreamTheFormatAllows) {
  std::vector<std::vector<uint8_t>> inputs = {
      {},
      {1, 2, 1, 2, 1, 2, 3},
      TextBytes(600, 21),
      PictureBytes(400, 4),
      std::vector<uint8_t>(200, 9),
  };
  // Matches at far distances and of every length class.
  std::vector<uint8_t> mixed = RandomBytes(300, 1);
  for (size_t len : {2u, 3u, 7u, 9u, 16u, 17u, 40u}) {
    mixed.insert(mixed.end(), mixed.begin() + 10, mixed.begin() + 10 + long(len));
    std::vector<uint8_t> filler = RandomBytes(37, uint32_t(len));
    mixed.insert(mixed.end(), filler.begin(), filler.end());
  }
  inputs.push_back(mixed);
  // Copies from the farthest distances, each side of every distance class's
  // edge, after more than 8 KiB of bytes that repeat nothing.
  std::vector<uint8_t> far = RandomBytes(8400, 2);
  const std::pair<uint32_t, uint32_t> farCopies[] = {{8192, 40}, {8192, 3}, {8191, 17}, {4097, 9},
                                                     {4096, 5},  {2305, 2}, {2304, 2},  {257, 2}};
  for (const auto& [distance, length] : farCopies) {
    for (uint32_t i = 0; i < length; ++i) far.push_back(far[far.size() - distance]);
    std::vector<uint8_t> filler = RandomBytes(29, distance + length);
    far.insert(far.end(), filler.begin(), filler.end());
  }
  inputs.push_back(far);
  for (int shift = 0; shift < 20; ++shift)
    inputs.push_back(TextBytes(100 + size_t(shift), uint32_t(shift)));
  for (const auto& data : inputs) {
    std::vector<uint8_t> stream = EncodePackedStream(data.data(), data.size());
    EXPECT_EQ(stream.size(), SmallestStreamSize(data)) << data.size() << " bytes";
  }
}

// ---- Header -----------------------------------------------------------------------------------

TEST(PackedHeader, LayoutAndCrc) {
  const uint8_t check[] = "123456789";
  EXPECT_EQ(PackedCrc(check, 9), 0xBB3D);  // the CRC-16/ARC check value

  struct Case {
    uint32_t size;
    uint8_t byte14, byte15, byte16;
  };
  const Case cases[] = {{64000, 0x00, 0x00, 0xFA},
                        {65535, 0x00, 0xFF, 0xFF},
                        {65536, 0x04, 0x00, 0x00},
                        {150000, 0x08, 0xF0, 0x49},
                        {kMaxUnpackedSize, 0xFC, 0xFF, 0xFF}};
  for (const Case& c : cases) {
    uint8_t h[kPackedHeaderSize];
    WritePackedHeader(h, {PackedSignature::kSeparate, 0x1234, 0xBEEF, c.size});
    EXPECT_EQ(h[14], c.byte14) << c.size;
    EXPECT_EQ(h[15], c.byte15) << c.size;
    EXPECT_EQ(h[16], c.byte16) << c.size;
    PackedHeader back = ReadPackedHeader(h);
    EXPECT_EQ(back.unpackedSize, c.size);
    EXPECT_EQ(back.signature, PackedSignature::kSeparate);
    EXPECT_EQ(back.streamLength, 0x1234);
    EXPECT_EQ(back.crc, 0xBEEF);
    const uint8_t leadIn[] = {0xB4, 0x4C, 0xCD, 0x21, 0x9D, 0x89, 'd', 'l', 'z', 0};
    EXPECT_EQ(std::memcmp(h, leadIn, 10), 0);
  }
}

TEST(PackedHeader, PackedFileRecordsItsStream) {
  std::vector<uint8_t> picture = PictureBytes(64000, 2), file;
  ASSERT_TRUE(MakePackedFile(picture.data(), picture.size(), PackedSignature::kLinked, file));
  PackedHeader h = ReadPackedHeader(file.data());
  EXPECT_EQ(h.signature, PackedSignature::kLinked);
  EXPECT_EQ(file[14], 0);
  EXPECT_EQ(h.unpackedSize, 64000u);
  EXPECT_EQ(h.streamLength, file.size() - kPackedHeaderSize);
  EXPECT_EQ(h.crc, PackedCrc(file.data() + kPackedHeaderSize, h.streamLength));

  // Past 22 bits, or a stream too long for 16 bits, cannot be described.
  std::vector<uint8_t> big(kMaxUnpackedSize + 1, 0), noise = RandomBytes(70000, 3);
  EXPECT_FALSE(MakePackedFile(big.data(), big.size(), PackedSignature::kLinked, file));
  EXPECT_FALSE(MakePackedFile(noise.data(), noise.size(), PackedSignature::kLinked, file));
}

// ---- Directory
// -----------------------------------------------------------------------------------

LinkedDirectory DirectoryOf(const std::vector<const char*>& names) {
  std::vector<DirectoryRecord> records;
  for (size_t i = 0; i < names.size(); ++i) records.push_back({names[i], 0, uint32_t(1000 + i)});
  std::vector<uint8_t> image(100, 0xAA);
  std::vector<uint8_t> tail = WriteLinkedDirectory(records, 100);
  image.insert(image.end(), tail.begin(), tail.end());
  LinkedDirectory directory;
  PackedInput in = PackedMemoryInput(image.data(), image.size());
  EXPECT_EQ(ReadLinkedDirectory(in, directory), DirectoryStatus::kOk);
  return directory;
}

TEST(LinkedDirectory, NameLookup) {
  LinkedDirectory d =
      DirectoryOf({"FONT", "FONT.DAT", "LAND.DAT", "WAVES.DAT", "ABCDEFGH.IJK", "HRVNEW2.PAL"});
  struct Case {
    const char* sought;
    int entry;
  };
  const Case cases[] = {
      {"Land.dat", 2},
      {"LAND.DAT", 2},
      {"C:\\FARHAVEN\\DATA\\land.dat", 2},  // drive and directory part
      {"c:land.dat", 2},
      {"DATA\\Land.dat", 2},
      {"land.dat.old", 2},  // a longer name still matches the shorter entry
      {"abcdefgh.ijk", 4},  // all 12 positions
      {"abcdefgh.ijkLMN", 4},
      {"hrvnew2.pal", 5},
      {"font.dat", 0},  // the first entry that matches wins
      {"lan", -1},      // shorter than the entry
      {"land.da", -1},
      {"data/land.dat", -1},  // '/' is not a separator
      {"", -1},
      {"C:\\DATA\\", -1},
      {"WAVES.DAX", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDirectoryEntry(d, c.sought), c.entry) << c.sought;
  EXPECT_EQ(DirectoryEntryOffset(d, 3), 1003u);
}

// The key stream of the entries: the seed 5Bh, then after each byte a rotation
// left by 3, XOR 6Dh and the addition of 29h, all in 8 bits. A round trip
// would cancel any key, so the stream itself is pinned.
const uint8_t kEntryKeys[20] = {0x5B, 0xE0, 0x93, 0x1A, 0xE6, 0x83, 0x9A, 0xE2, 0xA3, 0x99,
                                0xCA, 0x64, 0x77, 0xFF, 0xBB, 0xD9, 0xCC, 0x34, 0xF5, 0xEB};

TEST(LinkedDirectory, EntriesAreStoredUnderTheKeyStream) {
  uint8_t zeros[4] = {};
  ScrambleDirectoryEntries(zeros, 4);
  EXPECT_EQ(std::vector<uint8_t>(zeros, zeros + 4), (std::vector<uint8_t>{0x5B, 0xE0, 0x93, 0x1A}));

  std::vector<uint8_t> image(50, 0);
  std::vector<uint8_t> tail = WriteLinkedDirectory({{"LAND.DAT", 7, 9}}, 50);
  image.insert(image.end(), tail.begin(), tail.end());
  ASSERT_EQ(image.size(), 50u + 20 + 20 + 4);
  EXPECT_EQ(std::memcmp(image.data() + 50, "EOS\0", 4), 0);
  EXPECT_EQ(image[54], 1);
  for (int i = 55; i < 70; ++i) EXPECT_EQ(image[i], 0) << "header byte " << i - 50;
  const std::string name = "LAND";
  EXPECT_EQ(std::search(image.begin(), image.end(), name.begin(), name.end()), image.end())
      << "the entry's name is stored in the clear";
  // The entry as it reads unscrambled: the name zero-padded to 12 bytes, the
  // value, the offset.
  const uint8_t plain[20] = {'L', 'A', 'N', 'D', '.', 'D', 'A', 'T', 0, 0,
                             0,   0,   7,   0,   0,   0,   9,   0,   0, 0};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(image[70 + i], plain[i] ^ kEntryKeys[i]) << "entry byte " << i;
  }
  EXPECT_EQ(ReadLe32(image.data() + image.size() - 4), 50u);

  LinkedDirectory d;
  PackedInput in = PackedMemoryInput(image.data(), image.size());
  ASSERT_EQ(ReadLinkedDirectory(in, d), DirectoryStatus::kOk);
  ASSERT_EQ(d.count, 1u);
  EXPECT_EQ(std::memcmp(d.entries, plain, 20), 0);
}

TEST(LinkedDirectory, MalformedDirectoriesAreTold) {
  std::vector<uint8_t> image(50, 0);
  std::vector<uint8_t> tail = WriteLinkedDirectory({{"LAND.DAT", 7, 9}}, 50);
  image.insert(image.end(), tail.begin(), tail.end());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    DirectoryStatus status;
  };
  const Case cases[] = {
      {"well formed", [](auto&) {}, DirectoryStatus::kOk},
      {"65 entries", [](auto& b) { b[54] = 65; }, DirectoryStatus::kTooMany},
      // The second entry would run into the offset and past the end.
      {"entries cut", [](auto& b) { b[54] = 2; }, DirectoryStatus::kTruncated},
      {"no tag", [](auto& b) { b[51] = 'X'; }, DirectoryStatus::kNone},
      {"no zero after the tag", [](auto& b) { b[53] = 1; }, DirectoryStatus::kNone},
      {"offset past the end", [](auto& b) { WriteLe32(b.data() + b.size() - 4, 0xFFFFFFF0); },
       DirectoryStatus::kNone},
      {"header cut by the end",
       [](auto& b) { WriteLe32(b.data() + b.size() - 4, uint32_t(b.size() - 10)); },
       DirectoryStatus::kNone},
      {"shorter than the offset", [](auto& b) { b.assign(3, 1); }, DirectoryStatus::kNone},
      {"empty", [](auto& b) { b.clear(); }, DirectoryStatus::kNone},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = image;
    c.edit(bytes);
    LinkedDirectory d;
    PackedInput in = PackedMemoryInput(bytes.data(), bytes.size());
    EXPECT_EQ(ReadLinkedDirectory(in, d), c.status) << c.what;
  }
}

}  // namespace
