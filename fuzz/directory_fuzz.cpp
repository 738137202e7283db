// The LinkedFileDirectory reader and the name lookup on any executable image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/packed/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LinkedDirectory directory;
  PackedInput in = PackedMemoryInput(data, size);
  DirectoryStatus status = ReadLinkedDirectory(in, directory);
  if (status != DirectoryStatus::kOk) {
    if (directory.count != 0) std::abort();
    return 0;
  }
  if (directory.count > kMaxDirectoryEntries) std::abort();
  for (uint32_t i = 0; i < directory.count; ++i) {
    char name[kDirectoryNameSize + 1];
    DirectoryEntryName(directory, i, name);
    // An entry's own name finds it, or an earlier entry that also matches
    // (names as the tool writes them: upper case, no drive or folder part).
    if (name[0] && !std::strpbrk(name, "\\:abcdefghijklmnopqrstuvwxyz")) {
      int found = FindDirectoryEntry(directory, name);
      if (found < 0 || uint32_t(found) > i) std::abort();
    }
    (void)DirectoryEntryOffset(directory, i);
  }
  // The first bytes of the image as a name to look for.
  std::string sought(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
  (void)FindDirectoryEntry(directory, sought.c_str());
  return 0;
}
