// GlyphText: a count byte n, then n glyph numbers of one font. The texts are
// written in the code as readable literals and encoded at compile time through
// the fonts' glyph maps; the font generator draws the glyphs in the same order,
// so the two cannot disagree. A character a font lacks does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Glyph g of each font shows character Map[g].
inline constexpr std::string_view kLargeFontMap =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?'-:()&/+*=";
inline constexpr std::string_view kSmallFontMap =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,!";

static_assert(kLargeFontMap.size() == 51, "FONT.DAT holds 51 glyphs");
static_assert(kSmallFontMap.size() == 66, "FONT2.DAT holds 66 glyphs");

consteval uint8_t GlyphNumber(std::string_view map, char c) {
  for (size_t g = 0; g < map.size(); ++g) {
    if (map[g] == c) return static_cast<uint8_t>(g);
  }
  // Not a constant expression: the compiler reports the missing character here.
  throw "character missing from the font";
}

template <size_t N>
struct GlyphLine {
  std::array<uint8_t, N> bytes;  // count, then the glyph numbers
  constexpr const uint8_t* data() const { return bytes.data(); }
  static constexpr size_t glyphs = N - 1;
};

template <size_t Len>
consteval GlyphLine<Len> EncodeGlyphs(std::string_view map, const char (&text)[Len]) {
  static_assert(Len >= 2 && Len <= 256, "a GlyphText holds 1 to 255 glyphs");
  GlyphLine<Len> line{};
  line.bytes[0] = static_cast<uint8_t>(Len - 1);
  for (size_t i = 0; i + 1 < Len; ++i) line.bytes[i + 1] = GlyphNumber(map, text[i]);
  return line;
}

// Small-font and large-font lines: constexpr auto kLine = SmallText("Hello");
template <size_t Len>
consteval GlyphLine<Len> SmallText(const char (&text)[Len]) {
  return EncodeGlyphs(kSmallFontMap, text);
}
template <size_t Len>
consteval GlyphLine<Len> LargeText(const char (&text)[Len]) {
  return EncodeGlyphs(kLargeFontMap, text);
}
