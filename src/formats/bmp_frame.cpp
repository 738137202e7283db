#include "formats/bmp_frame.h"

#include <cstring>

namespace headless {

namespace {

void Put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value), at[1] = uint8_t(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFF), Put16(at + 2, value >> 16);
}

}  // namespace

// Rows top to bottom (a negative height); both widths give rows of a multiple
// of 4 bytes, so there is no row padding.
void EncodeBmp(const vga::Picture& picture, std::vector<uint8_t>* out) {
  constexpr uint32_t kHeaderSize = 14 + 40;
  uint32_t pixels = uint32_t(picture.width) * uint32_t(picture.height);
  uint32_t tableSize = picture.indexed ? 256 * 4 : 0;
  uint32_t dataStart = kHeaderSize + tableSize;
  uint32_t fileSize = dataStart + (picture.indexed ? pixels : pixels * 3);
  out->assign(fileSize, 0);
  uint8_t* b = out->data();
  b[0] = 'B', b[1] = 'M';
  Put32(b + 2, fileSize);
  Put32(b + 10, dataStart);
  Put32(b + 14, 40);
  Put32(b + 18, uint32_t(picture.width));
  Put32(b + 22, uint32_t(-picture.height));
  Put16(b + 26, 1);                          // planes
  Put16(b + 28, picture.indexed ? 8 : 24);   // bits per pixel
  Put32(b + 46, picture.indexed ? 256 : 0);  // colours in the table
  uint8_t* data = b + dataStart;
  if (picture.indexed) {
    for (int i = 0; i < 256; ++i) {  // blue, green, red, unused
      const uint8_t* c = &picture.palette[i * 3];
      b[kHeaderSize + i * 4] = c[2], b[kHeaderSize + i * 4 + 1] = c[1];
      b[kHeaderSize + i * 4 + 2] = c[0];
    }
    std::memcpy(data, picture.indices, pixels);
  } else {
    for (uint32_t i = 0; i < pixels; ++i, data += 3) {
      uint32_t c = picture.rgb[i];
      data[0] = uint8_t(c), data[1] = uint8_t(c >> 8), data[2] = uint8_t(c >> 16);
    }
  }
}

}  // namespace headless
