// Build-time tool: turns a PSF console font (gzip-compressed, PSF1 or PSF2,
// with a Unicode table) into the 256-glyph 8 x 16 font of the emulated VGA,
// in code page 437 order. Each CP437 character is looked up through the font's
// Unicode table, so the result does not depend on the font's own glyph order.
//
//   farhaven-fontgen FONT.psf.gz OUT.cpp
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "farhaven-fontgen: %s\n", message.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadGzip(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) Fail(std::string(path) + ": cannot open");
  std::vector<uint8_t> data;
  uint8_t chunk[4096];
  int n;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  bool bad = n < 0;
  gzclose(f);
  if (bad) Fail(std::string(path) + ": bad gzip data");
  return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
         uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 character at d[at]; advances `at`.
char32_t NextUtf8(const std::vector<uint8_t>& d, size_t& at, size_t end) {
  uint8_t b = d[at++];
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  for (int i = 0; i < extra; ++i) {
    if (at >= end) Fail("truncated UTF-8 in the Unicode table");
    c = c << 6 | (d[at++] & 0x3F);
  }
  return c;
}

struct Font {
  uint32_t glyphs = 0, height = 0, bytesPerGlyph = 0;
  size_t glyphOffset = 0;
  std::map<char32_t, uint32_t> glyphOf;  // first glyph that lists the character
};

Font ParsePsf(const std::vector<uint8_t>& d) {
  Font font;
  size_t table = 0;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
    uint8_t mode = d[2];
    font.glyphs = mode & 1 ? 512 : 256;
    font.height = font.bytesPerGlyph = d[3];
    font.glyphOffset = 4;
    if (!(mode & 6)) Fail("the font has no Unicode table");
    table = 4 + size_t(font.glyphs) * font.bytesPerGlyph;
    if (table > d.size()) Fail("truncated font");
    size_t at = table;
    for (uint32_t g = 0; g < font.glyphs; ++g) {
      bool inSequence = false;
      for (;;) {
        if (at + 2 > d.size()) Fail("truncated Unicode table");
        uint16_t u = uint16_t(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) inSequence = true;
        if (!inSequence) font.glyphOf.emplace(u, g);
      }
    }
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {  // PSF2
    uint32_t headerSize = Le32(d, 8), flags = Le32(d, 12);
    font.glyphs = Le32(d, 16);
    font.bytesPerGlyph = Le32(d, 20);
    font.height = Le32(d, 24);
    uint32_t width = Le32(d, 28);
    if (width != 8) Fail("the font is not 8 pixels wide");
    if (!(flags & 1)) Fail("the font has no Unicode table");
    font.glyphOffset = headerSize;
    table = headerSize + size_t(font.glyphs) * font.bytesPerGlyph;
    if (table > d.size()) Fail("truncated font");
    size_t at = table;
    for (uint32_t g = 0; g < font.glyphs; ++g) {
      bool inSequence = false;
      for (;;) {
        if (at >= d.size()) Fail("truncated Unicode table");
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          inSequence = true;
          ++at;
          continue;
        }
        char32_t c = NextUtf8(d, at, d.size());
        if (!inSequence) font.glyphOf.emplace(c, g);
      }
    }
  } else {
    Fail("not a PSF font");
  }
  if (font.height != 16 || font.bytesPerGlyph != 16) Fail("the font is not 8 x 16");
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: farhaven-fontgen FONT.psf.gz OUT.cpp");
  std::vector<uint8_t> data = ReadGzip(argv[1]);
  Font font = ParsePsf(data);

  std::string out =
      "// Generated at build time by farhaven-fontgen from the console font\n"
      "// default8x16.psf.gz (Debian console-data), looked up through its Unicode\n"
      "// table in code page 437 order. Do not edit.\n"
      "#include <cstdint>\n\n"
      "extern const uint8_t kConsoleFont[256][16];\n"
      "const uint8_t kConsoleFont[256][16] = {\n";
  for (int c = 0; c < 256; ++c) {
    char32_t u = cp437::kUnicode[c];
    const uint8_t* rows = nullptr;
    static const uint8_t kBlank[16] = {};
    if (c == 0) {
      rows = kBlank;  // NUL shows as a blank cell
    } else {
      auto it = font.glyphOf.find(u);
      if (it == font.glyphOf.end()) {
        char message[80];
        std::snprintf(message, sizeof message, "no glyph for CP437 %02X (U+%04X)", c, unsigned(u));
        Fail(message);
      }
      rows = &data[font.glyphOffset + size_t(it->second) * font.bytesPerGlyph];
    }
    char line[160];
    int n = std::snprintf(line, sizeof line, "    {");
    for (int r = 0; r < 16; ++r)
      n +=
          std::snprintf(line + n, sizeof line - size_t(n), "0x%02X%s", rows[r], r < 15 ? ", " : "");
    std::snprintf(line + n, sizeof line - size_t(n), "},  // %02X\n", c);
    out += line;
  }
  out += "};\n";

  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
    Fail(std::string(argv[2]) + ": cannot write");
  return 0;
}
