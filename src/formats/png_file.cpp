// PNG output through libpng: frames are written with light compression, as a
// long run writes thousands of them.
#include "formats/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_files.h"
#include "host/host_system.h"

namespace headless {

namespace {

// libpng reports errors by longjmp to here; nothing with a destructor lives in
// this frame.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, const vga::Picture& picture,
                uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, uint32_t(picture.width), uint32_t(picture.height), 8,
               picture.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture.indexed) {
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
      palette[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    }
    png_set_PLTE(png, info, palette, 256);
  }
  // No row filters: the frames are mostly flat areas that deflate packs well
  // as they are, and choosing filters costs more than all the rest.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    if (picture.indexed) {
      png_write_row(png, picture.indices + size_t(y) * size_t(picture.width));
      continue;
    }
    const uint32_t* in = picture.rgb + size_t(y) * size_t(picture.width);
    for (int x = 0; x < picture.width; ++x) {
      row[x * 3] = uint8_t(in[x] >> 16);
      row[x * 3 + 1] = uint8_t(in[x] >> 8);
      row[x * 3 + 2] = uint8_t(in[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const vga::Picture& picture, std::string* reason) {
  host::PendingFile pending;  // a frame is there whole or not at all
  std::string why;
  bool ok = pending.Create(path, &why);
  if (ok) {
    std::FILE* file = pending.File();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t(picture.width) * 3);
    errno = 0;
    ok = png && info && WriteImage(png, info, file, picture, row.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) why = errno ? std::strerror(errno) : "the PNG could not be made";
    ok = ok && pending.Commit(&why);
  }
  if (!ok && reason) *reason = why;
  return ok;
}

bool ReadPng(const std::string& path, PngImage* image) {
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  std::FILE* file = OpenFile(PathFromUtf8(path), "rb");
  if (!file) return false;
  if (!png_image_begin_read_from_stdio(&in, file)) {
    std::fclose(file);
    return false;
  }
  image->indexed = (in.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  in.format = PNG_FORMAT_RGB;
  image->width = int(in.width);
  image->height = int(in.height);
  image->rgb.resize(PNG_IMAGE_SIZE(in));
  bool ok = png_image_finish_read(&in, nullptr, image->rgb.data(), 0, nullptr) != 0;
  png_image_free(&in);
  std::fclose(file);
  return ok;
}

}  // namespace headless
