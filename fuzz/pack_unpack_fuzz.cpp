// What `farhaven-pack unpack` makes of any file: its directory, its entries'
// names and streams, or the file as a separate packed or plain file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "farhaven-pack/pack_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  std::vector<UnpackedFile> files;
  PackError error;
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, std::vector<std::string>{"LAND.DAT", "a"}}) {
    if (!UnpackImage(image, "FUZZ.BIN", names, files, &error)) continue;
    for (const UnpackedFile& f : files) {
      std::string reason;
      if (!SafeEntryName(f.name, &reason)) std::abort();  // would be written outside
    }
  }
  return 0;
}
