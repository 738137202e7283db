// Wireframe preview of the object: farhaven-object-preview ASSETDIR OUT.png
//
// Draws the object as the object scene does (every drawn face as three lines
// in the colour of its third point, in the scene's palette) at a few of its
// poses, one of them with the glow, and the palette underneath.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "object_model.h"

namespace {

using object_model::Vec;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

using Frame = std::vector<uint8_t>;  // 320 x 200 colour indices

void Line(Frame& f, int x0, int y0, int x1, int y1, uint8_t colour) {
  int dy = y1 - y0, ystep = 1, dx = x1 - x0, xstep = 1;
  if (dy < 0) ystep = -1, dy = -dy;
  if (dx < 0) xstep = -1, dx = -dx;
  auto plot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < 320 && y < 200) f[y * 320 + x] = colour;
  };
  int x = x0, y = y0, err = 0;
  if (dx >= dy) {
    for (int i = 0; i <= dx; ++i) {
      plot(x, y);
      x += xstep, err += dy;
      if (err > dx / 2) err -= dx, y += ystep;
    }
  } else {
    for (int i = 0; i <= dy; ++i) {
      plot(x, y);
      y += ystep, err += dx;
      if (err > dy / 2) err -= dy, x += xstep;
    }
  }
}

void Glow(Frame& f) {
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < 319; ++x) {
      auto at = [&](int dx, int dy) -> uint8_t& { return f[(y + dy) * 320 + x + dx]; };
      int s = (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + at(-1, -1) + at(1, 1) + at(1, -1) +
               at(-1, 1)) /
              8;
      auto v = static_cast<uint8_t>((s + at(0, 0)) / 2);
      at(-1, -1) = v, at(1, 1) = v, at(1, -1) = v, at(-1, 1) = v;
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: farhaven-object-preview ASSETDIR OUT.png\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<uint8_t> pts = ReadAll(dir + "/HRMOBI03.PTS"), fac = ReadAll(dir + "/HRMOBI03.FAC"),
                       nor = ReadAll(dir + "/HRMOBI03.NOR"), pal = ReadAll(dir + "/3DFHV.PAL");
  if (pts.size() < 2 || fac.size() < 2 || pal.size() < 768) {
    std::fprintf(stderr, "farhaven-object-preview: object files missing in %s\n", dir.c_str());
    return 1;
  }
  size_t n = Le16(pts, 0), faceCount = Le16(fac, 0);
  std::vector<Vec> points(n), normals(n);
  for (size_t k = 0; k < n; ++k) {
    points[k] = {Le32(pts, 2 + 16 * k), Le32(pts, 6 + 16 * k), Le32(pts, 10 + 16 * k)};
    if (16 * k + 12 <= nor.size())
      normals[k] = {Le32(nor, 16 * k), Le32(nor, 4 + 16 * k), Le32(nor, 8 + 16 * k)};
  }

  const int frames[] = {0, 60, 140, 200, 330, 1000};
  const int tilesAcross = 3, zoom = 2;
  const int sheetW = tilesAcross * 320 * zoom, sheetH = 2 * 200 * zoom + 24;
  std::vector<uint8_t> rgb(sheetW * sheetH * 3, 0);
  auto put = [&](int x, int y, uint8_t c) {
    for (int i = 0; i < 3; ++i) {
      int v = pal[c * 3 + i];
      rgb[(y * sheetW + x) * 3 + i] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
  };
  for (int t = 0; t < 6; ++t) {
    int frame = frames[t];
    object_model::Matrix m = object_model::BuildMatrix(object_model::ScenePose(frame));
    std::vector<object_model::ScreenPoint> screen(n, {0, 0});
    std::vector<uint8_t> shade(n);
    for (size_t k = 0; k < n; ++k) {
      Vec tp = object_model::Transform(m, points[k]);
      if (object_model::Divisor(tp) != 0) screen[k] = object_model::Project(tp);
      shade[k] = object_model::Shade(m, normals[k]);
    }
    Frame f(64000, 0);
    for (size_t j = 0; j + 40 < faceCount; ++j) {
      uint16_t a = Le16(fac, 2 + 6 * j), b = Le16(fac, 4 + 6 * j), c = Le16(fac, 6 + 6 * j);
      uint8_t colour = shade[c];
      Line(f, screen[a].x, screen[a].y, screen[b].x, screen[b].y, colour);
      Line(f, screen[b].x, screen[b].y, screen[c].x, screen[c].y, colour);
      Line(f, screen[a].x, screen[a].y, screen[c].x, screen[c].y, colour);
    }
    if (frame > 900) Glow(f);
    int ox = (t % tilesAcross) * 320 * zoom, oy = (t / tilesAcross) * 200 * zoom;
    for (int y = 0; y < 200 * zoom; ++y)
      for (int x = 0; x < 320 * zoom; ++x) put(ox + x, oy + y, f[(y / zoom) * 320 + x / zoom]);
  }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < sheetW; ++x)
      put(x, 2 * 200 * zoom + y, static_cast<uint8_t>(x * 256 / sheetW));

  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, out);
  png_set_IHDR(png, info, sheetW, sheetH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < sheetH; ++y) png_write_row(png, &rgb[y * sheetW * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 ? 0 : 1;
}
