// PackedFile headers, the CRC, the input reader and the LinkedFileDirectory.
#include "formats/packed/packed_file.h"

#include <cstring>

// ---- Input ------------------------------------------------------------------------

PackedInput PackedFileInput(std::FILE* file) {
  PackedInput in;
  in.file = file;
  return in;
}

// An offset past the end is clamped to `size`, so that `in.size - in.offset` in ReadPackedInput
// cannot wrap; such an input reads as empty.
PackedInput PackedMemoryInput(const uint8_t* data, size_t size, size_t offset) {
  PackedInput in;
  in.data = data;
  in.size = size;
  in.offset = offset < size ? offset : size;
  return in;
}

// A file is read in a loop, since one fread may return less than asked; only a return of 0 (end or
// error) stops it. Memory gives the smaller of `count` and what is left, and moves the offset by
// that.
size_t ReadPackedInput(PackedInput& in, uint8_t* out, size_t count) {
  if (in.file) {
    size_t got = 0;
    while (got < count) {
      size_t n = std::fread(out + got, 1, count - got, in.file);
      if (n == 0) break;
      got += n;
    }
    return got;
  }
  size_t left = in.size - in.offset;
  size_t n = count < left ? count : left;
  // An input without data may have a null pointer, which memcpy must not be given even for 0
  // bytes.
  if (n) std::memcpy(out, in.data + in.offset, n);
  in.offset += n;
  return n;
}

bool SeekPackedInput(PackedInput& in, uint64_t offset) {
  if (in.file) return std::fseek(in.file, long(offset), SEEK_SET) == 0;
  // An offset equal to the size is accepted, and the next read returns 0. A refused one leaves the
  // position as it was.
  if (offset > in.size) return false;
  in.offset = size_t(offset);
  return true;
}

// A file is measured by going to its end and back, so the caller's read position is kept.
int64_t PackedInputLength(PackedInput& in) {
  if (!in.file) return int64_t(in.size);
  long here = std::ftell(in.file);
  if (here < 0 || std::fseek(in.file, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(in.file);
  std::fseek(in.file, here, SEEK_SET);
  return end;
}

// ---- Header -----------------------------------------------------------------------

namespace {
// B4h 4Ch CDh 21h is "mov ax, 4C00h / int 21h" cut short: a DOS program end.
constexpr uint8_t kLeadIn[6] = {0xB4, 0x4C, 0xCD, 0x21, 0x9D, 0x89};
}  // namespace

// Nine bytes are the least that reach past the signature in bytes 6 to 8. The lead-in in bytes 0
// to 5 is not compared.
PackedSignature ReadPackedSignature(const uint8_t* bytes, size_t count) {
  if (count < 9) return PackedSignature::kNone;
  if (std::memcmp(bytes + 6, "EOS", 3) == 0) return PackedSignature::kLinked;
  if (std::memcmp(bytes + 6, "dlz", 3) == 0) return PackedSignature::kSeparate;
  return PackedSignature::kNone;
}

// The numeric fields are read whatever the signature is, so they mean something only once the
// caller has seen that it is not kNone.
PackedHeader ReadPackedHeader(const uint8_t* header) {
  PackedHeader h;
  h.signature = ReadPackedSignature(header, kPackedHeaderSize);
  h.streamLength = ReadLe16(header + 10);
  h.crc = ReadLe16(header + 12);
  // Byte 14 holds bits 21 to 16 in its upper six bits; bytes 15 and 16 bits 15 to 0.
  h.unpackedSize = uint32_t(header[14] >> 2) << 16 | ReadLe16(header + 15);
  return h;
}

void WritePackedHeader(uint8_t* header, const PackedHeader& fields) {
  std::memcpy(header, kLeadIn, 6);
  std::memcpy(header + 6, fields.signature == PackedSignature::kLinked ? "EOS" : "dlz", 3);
  header[9] = 0;
  WriteLe16(header + 10, fields.streamLength);
  WriteLe16(header + 12, fields.crc);
  // The inverse of the split in ReadPackedHeader. For 12345h, bits 21 to 16 are 1, so byte 14 is
  // 04h and bytes 15 and 16 are 45h 23h; reading gives 04h >> 2 = 1, then 1 << 16 | 2345h. Bits
  // above the 22nd are lost here, so the size must be checked before.
  header[14] = uint8_t((fields.unpackedSize >> 16 & 0x3F) << 2);
  WriteLe16(header + 15, uint16_t(fields.unpackedSize));
}

// Works bit by bit, lowest bit first, without a table. The single byte 01h gives A001h after the
// first shift and C0C1h after the eighth; no bytes at all give 0.
uint16_t PackedCrc(const uint8_t* data, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t(crc >> 1 ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// ---- Directory ------------------------------------------------------------------------

namespace {
// The entry key stream: seed, then after each byte rotate left by 3, XOR 6Dh,
// add 29h (all 8-bit, so the sum wraps).
constexpr uint8_t kKeySeed = 0x5B;
constexpr int kKeyRotation = 3;
constexpr uint8_t kKeyXor = 0x6D;
constexpr uint8_t kKeyAdd = 0x29;

constexpr uint8_t kDirectoryTag[4] = {'E', 'O', 'S', 0};
}  // namespace

// The key depends on the position alone, not on the data, which is why the same pass works both
// ways. It runs on across entries, so the bytes must be handed over in one call from the first
// entry on. The first keys are 5Bh, then E0h: 5Bh rotated is DAh, XOR 6Dh is B7h, plus 29h is E0h.
void ScrambleDirectoryEntries(uint8_t* bytes, size_t count) {
  uint8_t key = kKeySeed;
  for (size_t i = 0; i < count; ++i) {
    bytes[i] ^= key;
    key = uint8_t(key << kKeyRotation | key >> (8 - kKeyRotation));
    key = uint8_t((key ^ kKeyXor) + kKeyAdd);
  }
}

// Goes from the last 4 bytes to the header, then to the entries right behind it. The count stays 0
// until all has been read, so after a failure FindDirectoryEntry finds nothing. The input's
// position is moved and not restored.
DirectoryStatus ReadLinkedDirectory(PackedInput& in, LinkedDirectory& directory) {
  directory.count = 0;
  int64_t length = PackedInputLength(in);
  // This also catches the -1 of an unknown length.
  if (length < 4) return DirectoryStatus::kNone;
  uint8_t tail[4];
  if (!SeekPackedInput(in, uint64_t(length - 4)) || ReadPackedInput(in, tail, 4) != 4)
    return DirectoryStatus::kNone;
  uint64_t headerOffset = ReadLe32(tail);
  uint8_t header[kDirectoryHeaderSize];
  // The sum is taken in 64 bits, so an offset close to 4 GiB cannot wrap round and pass.
  if (headerOffset + kDirectoryHeaderSize > uint64_t(length) ||
      !SeekPackedInput(in, headerOffset) ||
      ReadPackedInput(in, header, kDirectoryHeaderSize) != kDirectoryHeaderSize ||
      std::memcmp(header, kDirectoryTag, 4) != 0)
    return DirectoryStatus::kNone;
  uint32_t count = header[4];
  // The count byte can say up to 255, but `entries` has room for 64; this check must come before
  // the read that fills it.
  if (count > kMaxDirectoryEntries) return DirectoryStatus::kTooMany;
  size_t bytes = size_t(count) * kDirectoryEntrySize;
  if (ReadPackedInput(in, directory.entries, bytes) != bytes) return DirectoryStatus::kTruncated;
  ScrambleDirectoryEntries(directory.entries, bytes);
  directory.count = count;
  return DirectoryStatus::kOk;
}

// The first matching entry in stored order wins. Because a stored zero byte ends the comparison,
// an entry "DATA" also matches the name "DATA1", while "DATA1" does not match "DATA". Stored names
// are compared as they are, without folding their case.
int FindDirectoryEntry(const LinkedDirectory& directory, const char* name) {
  // Normalise: drop everything up to and including the last '\' or ':', then
  // a to z in upper case. Only the first 12 positions take part in a match.
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == ':') base = p + 1;
  uint8_t sought[kDirectoryNameSize] = {};
  for (uint32_t i = 0; i < kDirectoryNameSize && base[i]; ++i) {
    uint8_t c = uint8_t(base[i]);
    sought[i] = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
  }
  // Nothing is left of a name that ends in '\' or ':'. "C:\GFX\a.pic", by contrast, leaves
  // "A.PIC".
  if (sought[0] == 0) return -1;
  for (uint32_t e = 0; e < directory.count; ++e) {
    const uint8_t* entry = directory.entries + e * kDirectoryEntrySize;
    bool match = true;
    for (uint32_t i = 0; i < kDirectoryNameSize && entry[i] != 0; ++i) {
      if (entry[i] != sought[i]) {
        match = false;
        break;
      }
    }
    if (match) return int(e);
  }
  return -1;
}

// `index` must be below `count`; it is not checked. The offset follows 12 name bytes and the
// 4-byte value.
uint32_t DirectoryEntryOffset(const LinkedDirectory& directory, uint32_t index) {
  return ReadLe32(directory.entries + index * kDirectoryEntrySize + 16);
}

// A name that fills all 12 bytes has no zero of its own, hence the 13th byte.
void DirectoryEntryName(const LinkedDirectory& directory, uint32_t index,
                        char name[kDirectoryNameSize + 1]) {
  std::memcpy(name, directory.entries + index * kDirectoryEntrySize, kDirectoryNameSize);
  name[kDirectoryNameSize] = 0;
}

// Two records make 20 + 2 * 20 + 4 = 64 bytes. The buffer starts as zeros, which pads short names
// and the rest of the header. Names are copied unchanged, so they must already be in upper case
// and without a folder for FindDirectoryEntry to find them.
std::vector<uint8_t> WriteLinkedDirectory(const std::vector<DirectoryRecord>& records,
                                          uint32_t headerOffset) {
  std::vector<uint8_t> out(kDirectoryHeaderSize + records.size() * kDirectoryEntrySize + 4, 0);
  std::memcpy(out.data(), kDirectoryTag, 4);
  out[4] = uint8_t(records.size());
  uint8_t* entries = out.data() + kDirectoryHeaderSize;
  for (size_t i = 0; i < records.size(); ++i) {
    uint8_t* entry = entries + i * kDirectoryEntrySize;
    for (uint32_t c = 0; c < kDirectoryNameSize && records[i].name[c]; ++c)
      entry[c] = uint8_t(records[i].name[c]);
    WriteLe32(entry + 12, records[i].value);
    WriteLe32(entry + 16, records[i].offset);
  }
  // Only after every field is in place, and over the entries alone: the reader needs the header
  // and the final offset in plain form.
  ScrambleDirectoryEntries(entries, records.size() * kDirectoryEntrySize);
  WriteLe32(out.data() + out.size() - 4, headerOffset);
  return out;
}
