// File loading: the packed files linked to the end of the executable and
// found through its LinkedFileDirectory, or separate files (packed or plain)
// when the executable carries no directory.
#include "pc/files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/packed/packed_file.h"
#include "host/host_system.h"
#include "pc/services.h"

namespace {

namespace fs = std::filesystem;

fs::path AssetSource;      // empty: the running executable
bool AssetFolder = false;  // AssetSource is a folder of separate files
bool DirectoryRead = false;
DirectoryStatus DirectoryState = DirectoryStatus::kNone;
LinkedDirectory Directory;

enum class LoadOutcome { kLoaded, kNotFound, kCorrupt };

// The running executable's own file, or the file a backend named.
fs::path DirectorySourcePath() {
  return AssetSource.empty() ? ExecutablePath() : AssetSource;
}

[[noreturn]] void StopLoading(const char* what, const char* name, bool upperCase) {
  // Static: the program ends inside ExitProgram, where no local is destroyed.
  static std::string line;
  line = "    \xFE ";
  line += what;
  line += " : ";
  for (const char* p = name; *p; ++p) line += (upperCase && *p >= 'a' && *p <= 'z') ? *p - 32 : *p;
  line += "\r\n$";
  PrintText(line.c_str());
  ExitProgram(1);
}

[[noreturn]] void FileNotFound(const char* name) {
  StopLoading("File Not Found", name, true);
}

// Once, at the first load: the directory of the executable (or of the file a
// backend named), or none. `loading` is the name being loaded, for the
// message when the directory itself is malformed.
void ReadDirectoryOnce(const char* loading) {
  if (DirectoryRead) return;
  DirectoryRead = true;
  if (AssetFolder) return;  // separate files only, none linked
  fs::path path = DirectorySourcePath();
  std::FILE* file = path.empty() ? nullptr : OpenFile(path, "rb");
  if (!file) StopLoading("File Not Found", Utf8FromPath(path).c_str(), false);  // shown as it is
  PackedInput in = PackedFileInput(file);
  DirectoryState = ReadLinkedDirectory(in, Directory);
  std::fclose(file);
  if (DirectoryState == DirectoryStatus::kTooMany || DirectoryState == DirectoryStatus::kTruncated)
    FileCorrupt(loading);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Opens a separate file. Names match without regard to case, as on DOS: when
// the name as given is not there, its folder is searched for a file whose name
// differs only in case (the first in sorted order, should there be several).
std::FILE* OpenSeparateFile(const char* name) {
  std::error_code ec;
  fs::path path = AssetFolder ? AssetSource / PathFromUtf8(name) : PathFromUtf8(name);
  if (fs::is_regular_file(path, ec)) return OpenFile(path, "rb");
  std::string base = Utf8FromPath(path.filename());
  if (base.empty()) return nullptr;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  fs::path found;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    fs::path candidate = it->path();
    if (!SameIgnoringCase(Utf8FromPath(candidate.filename()), base)) continue;
    if (!fs::is_regular_file(candidate, ec)) continue;
    if (found.empty() || candidate.filename() < found.filename()) found = candidate;
  }
  return found.empty() ? nullptr : OpenFile(found, "rb");
}

// Unpacks the stream that follows a header just read from `file`.
LoadOutcome UnpackFrom(std::FILE* file, const uint8_t* headerBytes, uint32_t extra, uint8_t** block,
                       uint32_t* size) {
  PackedHeader header = ReadPackedHeader(headerBytes);
  auto* out = static_cast<uint8_t*>(AllocBlock(header.unpackedSize + extra));
  if (!out) return LoadOutcome::kNotFound;
  PackedInput in = PackedFileInput(file);
  if (DecodePackedStream(in, out, header.unpackedSize).status != DecodeStatus::kOk)
    return LoadOutcome::kCorrupt;
  *block = out;
  *size = header.unpackedSize;
  return LoadOutcome::kLoaded;
}

LoadOutcome LoadLinked(int entry, uint32_t extra, uint8_t** block, uint32_t* size) {
  std::FILE* file = OpenFile(DirectorySourcePath(), "rb");
  if (!file) return LoadOutcome::kNotFound;
  uint8_t header[kPackedHeaderSize];
  LoadOutcome outcome = LoadOutcome::kCorrupt;
  if (std::fseek(file, long(DirectoryEntryOffset(Directory, uint32_t(entry))), SEEK_SET) == 0 &&
      std::fread(header, 1, kPackedHeaderSize, file) == kPackedHeaderSize &&
      ReadPackedSignature(header, kPackedHeaderSize) == PackedSignature::kLinked)
    outcome = UnpackFrom(file, header, extra, block, size);
  std::fclose(file);
  return outcome;
}

// A separate file: "dlz" in its header makes it packed; anything else is a
// plain file, read whole from its first byte into a block of its own length.
LoadOutcome LoadSeparate(const char* name, uint32_t extra, uint8_t** block, uint32_t* size) {
  if (!*name) return LoadOutcome::kNotFound;
  std::FILE* file = OpenSeparateFile(name);
  if (!file) return LoadOutcome::kNotFound;
  uint8_t header[kPackedHeaderSize];
  size_t got = std::fread(header, 1, kPackedHeaderSize, file);
  LoadOutcome outcome = LoadOutcome::kNotFound;
  if (ReadPackedSignature(header, got) == PackedSignature::kSeparate) {
    outcome = got == kPackedHeaderSize ? UnpackFrom(file, header, extra, block, size)
                                       : LoadOutcome::kCorrupt;
  } else {
    // The size from the file system, against the memory budget (AllocBlock)
    // before a byte of it is read: a file too large for it is not found.
    PackedInput in = PackedFileInput(file);
    int64_t length = PackedInputLength(in);
    if (length >= 0 && length <= int64_t(0xFFFFFFFF) && std::fseek(file, 0, SEEK_SET) == 0) {
      auto* out = static_cast<uint8_t*>(AllocBlock(uint32_t(length)));
      if (out && std::fread(out, 1, size_t(length), file) == size_t(length)) {
        *block = out;
        *size = uint32_t(length);
        outcome = LoadOutcome::kLoaded;
      }
    }
  }
  std::fclose(file);
  return outcome;
}

// The files as first read from the asset source, kept until the source is set
// again: the runs that replay the intro within the process read the same
// bytes, whatever happens to the files on the disk meanwhile. A file found
// corrupt stays so; one not found (or with no memory for it) is looked for again.
struct KeptFile {
  LoadOutcome outcome;
  std::vector<uint8_t> bytes;
};
std::map<std::string, KeptFile> Kept;  // by the kind of load and the name asked for

using Loader = LoadOutcome (*)(const char* name, uint32_t extra, uint8_t** block, uint32_t* size);

LoadOutcome LoadKept(const std::string& key, const char* name, uint32_t extra, uint8_t** block,
                     uint32_t* size, Loader load) {
  auto it = Kept.find(key);
  if (it == Kept.end()) {
    LoadOutcome outcome = load(name, extra, block, size);
    if (outcome == LoadOutcome::kLoaded)
      Kept[key] = KeptFile{outcome, std::vector<uint8_t>(*block, *block + *size)};
    if (outcome == LoadOutcome::kCorrupt) Kept[key] = KeptFile{outcome, {}};
    return outcome;
  }
  const KeptFile& file = it->second;
  if (file.outcome != LoadOutcome::kLoaded) return file.outcome;
  auto* out = static_cast<uint8_t*>(AllocBlock(uint32_t(file.bytes.size()) + extra));
  if (!out) return LoadOutcome::kNotFound;
  if (!file.bytes.empty()) std::memcpy(out, file.bytes.data(), file.bytes.size());
  *block = out;
  *size = uint32_t(file.bytes.size());
  return LoadOutcome::kLoaded;
}

// Through the linked directory when there is one, else a separate file.
LoadOutcome LoadFromSource(const char* name, uint32_t extra, uint8_t** block, uint32_t* size) {
  if (DirectoryState != DirectoryStatus::kOk) return LoadSeparate(name, extra, block, size);
  // A name that is not in the directory is not looked for as a separate file.
  int entry = FindDirectoryEntry(Directory, name);
  return entry < 0 ? LoadOutcome::kNotFound : LoadLinked(entry, extra, block, size);
}

}  // namespace

void FileCorrupt(const char* name) {
  StopLoading("File Corrupt", name, true);
}

const char* AssetSourcePath() {
  static std::string path;  // UTF-8
  path = Utf8FromPath(DirectorySourcePath());
  return path.c_str();
}

void SetAssetSource(const char* path) {
  AssetSource = PathFromUtf8(path ? path : "");
  std::error_code ec;
  AssetFolder = !AssetSource.empty() && fs::is_directory(AssetSource, ec);
  DirectoryRead = false;  // read again, from the new source, at the next load
  DirectoryState = DirectoryStatus::kNone;
  Kept.clear();
}

uint8_t* LoadFile(const char* name, uint32_t* size) {
  return LoadFileWithExtra(name, size, 0);
}

uint8_t* LoadFileWithExtra(const char* name, uint32_t* size, uint32_t extra) {
  ReadDirectoryOnce(name);
  uint8_t* block = nullptr;
  uint32_t length = 0;
  LoadOutcome outcome =
      LoadKept(std::string("asset:") + name, name, extra, &block, &length, LoadFromSource);
  if (outcome == LoadOutcome::kNotFound) FileNotFound(name);
  if (outcome == LoadOutcome::kCorrupt) FileCorrupt(name);
  if (size) *size = length;
  return block;
}

uint8_t* LoadSeparateFile(const char* name, uint32_t* size, uint32_t extra) {
  uint8_t* block = nullptr;
  uint32_t length = 0;
  if (LoadKept(std::string("separate:") + name, name, extra, &block, &length, LoadSeparate) !=
      LoadOutcome::kLoaded)
    return nullptr;
  if (size) *size = length;
  return block;
}
