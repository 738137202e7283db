// The packed asset format: the 17-byte PackedFile header, the compressed
// stream (decoder and encoder) and the LinkedFileDirectory at the end of an
// executable. Shared by the loader and farhaven-pack; no platform dependency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// ---- Where bytes come from ---------------------------------------------------

// A file (read from its current position on) or a block of memory.
struct PackedInput {
  std::FILE* file = nullptr;      // when set, bytes come from here
  const uint8_t* data = nullptr;  // otherwise from data[offset..size)
  size_t size = 0;
  size_t offset = 0;
};

PackedInput PackedFileInput(std::FILE* file);
PackedInput PackedMemoryInput(const uint8_t* data, size_t size, size_t offset = 0);

// Reads up to `count` bytes; fewer only at the end of the input.
size_t ReadPackedInput(PackedInput& in, uint8_t* out, size_t count);

// Moves to absolute `offset` (of the file, or of the memory block); false when
// the offset cannot be reached.
bool SeekPackedInput(PackedInput& in, uint64_t offset);

// Total length of the file or the memory block, or -1 when unknown.
int64_t PackedInputLength(PackedInput& in);

// ---- PackedFile header ----------------------------------------------------------

constexpr uint32_t kPackedHeaderSize = 17;
constexpr uint32_t kMaxUnpackedSize = 0x3FFFFF;  // 22 bits
constexpr uint32_t kMaxStreamLength = 0xFFFF;    // 16 bits

enum class PackedSignature : uint8_t {
  kNone,      // neither: a plain file
  kLinked,    // "EOS": a file linked into the executable
  kSeparate,  // "dlz": a separate file
};

struct PackedHeader {
  PackedSignature signature;
  uint16_t streamLength;
  uint16_t crc;
  uint32_t unpackedSize;
};

// The signature in bytes 6 to 8 of `bytes` (at least `count` of them are
// there); kNone when there are fewer than 9.
PackedSignature ReadPackedSignature(const uint8_t* bytes, size_t count);

// Reads the fields of a complete 17-byte header.
PackedHeader ReadPackedHeader(const uint8_t* header);

// Writes a complete 17-byte header (signature kLinked or kSeparate).
void WritePackedHeader(uint8_t* header, const PackedHeader& fields);

// CRC-16/ARC: polynomial 8005h reflected (A001h), initial 0, no final XOR.
uint16_t PackedCrc(const uint8_t* data, size_t count);

// ---- Decoder --------------------------------------------------------------------

// The stream is read through a buffer of 32,768 bytes plus a margin. Right
// after each control-word fetch, once 32,768 or more bytes of the buffer are
// consumed, the rest moves to the front and the buffer is filled again. Between
// two fetches at most 18 bytes are consumed (the data byte of the token whose
// flag ended the previous control word, 15 more data bytes, the next control
// word), so a check taken at 32,767 consumed bytes is followed by reads up to
// index 32,767 + 18 - 1: the margin is 17 bytes.
constexpr size_t kPackedRefillPoint = 32768;
constexpr size_t kPackedMargin = 17;
constexpr size_t kPackedBufferSize = kPackedRefillPoint + kPackedMargin;

enum class DecodeStatus : uint8_t {
  kOk,           // end token reached with exactly the expected size written
  kBeforeStart,  // a copy reaches back before the start of the output
  kOverrun,      // the output would run past the unpacked size
  kTruncated,    // the input ends before the end token
  kShort,        // the end token came before the unpacked size was reached
};

struct DecodeResult {
  DecodeStatus status;
  uint32_t written;   // output bytes produced
  uint64_t consumed;  // stream bytes consumed, up to and including the end token
};

// Decodes one stream from `in` into out[0..size). Reads may run past the end
// of the stream (into whatever follows it); those bytes are never decoded.
DecodeResult DecodePackedStream(PackedInput& in, uint8_t* out, uint32_t size);

// One line of text for a status that is not kOk.
const char* DecodeStatusText(DecodeStatus status);

// ---- Encoder --------------------------------------------------------------------

// The smallest stream the format allows for `data`: an optimal parse over the
// exact size of every token, control words included.
std::vector<uint8_t> EncodePackedStream(const uint8_t* data, size_t size);

// A greedy parse (longest match at each position), for comparison.
std::vector<uint8_t> EncodePackedStreamGreedy(const uint8_t* data, size_t size);

// Header + optimal stream, ready to write or link. `signature` is kLinked or
// kSeparate. False when `size` exceeds kMaxUnpackedSize or the stream exceeds
// kMaxStreamLength (the header cannot record them).
[[nodiscard]] bool MakePackedFile(const uint8_t* data, size_t size, PackedSignature signature,
                                  std::vector<uint8_t>& file);

// ---- LinkedFileDirectory ----------------------------------------------------------

constexpr uint32_t kDirectoryHeaderSize = 20;
constexpr uint32_t kDirectoryEntrySize = 20;
constexpr uint32_t kDirectoryNameSize = 12;
constexpr uint32_t kMaxDirectoryEntries = 64;

struct LinkedDirectory {
  uint32_t count;
  uint8_t entries[kMaxDirectoryEntries * kDirectoryEntrySize];  // unscrambled
};

enum class DirectoryStatus : uint8_t {
  kNone,       // no "EOS" directory header: separate files are used
  kOk,         // read and unscrambled
  kTooMany,    // more than 64 entries
  kTruncated,  // the entries run past the end of the file
};

// Reads the directory whose header offset is in the last 4 bytes of `in`.
DirectoryStatus ReadLinkedDirectory(PackedInput& in, LinkedDirectory& directory);

// XOR with the 8-bit key stream; scrambling and unscrambling are the same.
void ScrambleDirectoryEntries(uint8_t* bytes, size_t count);

// Name lookup: the normalised name (no drive or directory part, a to z in
// upper case) against the entries in stored order, at most 12 positions, an
// entry's zero byte ending a match. -1 when not there (an empty name is never
// there).
int FindDirectoryEntry(const LinkedDirectory& directory, const char* name);

// Entry fields.
uint32_t DirectoryEntryOffset(const LinkedDirectory& directory, uint32_t index);
void DirectoryEntryName(const LinkedDirectory& directory, uint32_t index,
                        char name[kDirectoryNameSize + 1]);

// Everything after the packed files: the 20-byte header at `headerOffset`, the
// scrambled entries and the 4-byte offset. `names` are at most 12 bytes each.
struct DirectoryRecord {
  const char* name;
  uint32_t value;   // entry bytes 12 to 15 (we store the unpacked size)
  uint32_t offset;  // absolute offset of the PackedFile header
};
std::vector<uint8_t> WriteLinkedDirectory(const std::vector<DirectoryRecord>& records,
                                          uint32_t headerOffset);

// Little-endian helpers.
inline uint16_t ReadLe16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
