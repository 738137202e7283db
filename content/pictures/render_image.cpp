/*
 * Decodes a PNG through libpng into one tightly packed RGBA buffer; any failure it detects ends
 * the process through Fail, so callers have no error result to check.
 */
#include "render_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "farhaven-make-pictures: %s: %s\n", path.c_str(), what);
  std::exit(1);
}

}  // namespace

RenderImage ReadRender(const std::string& path, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) Fail(path, "cannot open");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) Fail(path, "out of memory");
  RenderImage image;
  std::vector<png_bytep> rows;
  // libpng reports its errors by jumping back here, from the header read through to png_read_end.
  if (setjmp(png_jmpbuf(png))) Fail(path, "not a readable PNG");
  png_init_io(png, file);
  png_read_info(png, info);
  // Palette files may have 1, 2 or 4 bit indices, since png_set_expand turns them into 8-bit RGB.
  if (png_get_bit_depth(png, info) != 8 && png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
    Fail(path, "not 8 bits per channel");
  // Everything to 8-bit RGBA, with no gamma handling: the bytes as stored.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Must follow the transforms: the row size checked below is then the converted one, 1280 bytes
  // for width 320.
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  if (image.width != width || image.height != height) Fail(path, "wrong size");
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) Fail(path, "bad layout");
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  // These pointers lead into rgba, so it must not be resized before the read ends.
  for (int y = 0; y < height; ++y) rows.push_back(&image.rgba[static_cast<size_t>(y) * width * 4]);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}
