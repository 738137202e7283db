// A small supersampling rasteriser for the picture generator. Shapes are
// described in picture pixels (x to the right, y downwards, pixel (i, j)
// covering [i, i + 1) x [j, j + 1)); masks and canvases hold kSamples x
// kSamples samples per picture pixel and are averaged down at the end, which
// gives the soft edges that the palette mapping then turns into shades.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kSamples = 4;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k);

struct Point {
  float x, y;
};

// Coverage 0..1 per sample.
struct Mask {
  int width = 0, height = 0;  // in samples
  std::vector<float> a;

  float& at(int x, int y) { return a[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return a[static_cast<size_t>(y) * width + x]; }
  // Sample value with the edges clamped.
  float Clamped(int x, int y) const;
};

// Colour per sample, plus a free tag channel that a picture may use to tell
// kinds of ink apart when it picks palette entries.
struct Canvas {
  int width = 0, height = 0;  // in samples
  std::vector<Rgb> c;
  std::vector<float> tag;
};

Mask EmptyMask(int pictureWidth, int pictureHeight);
Canvas MakeCanvas(int pictureWidth, int pictureHeight, Rgb ground);

// The picture position of a sample's centre.
inline float SampleX(int sx) {
  return (sx + 0.5f) / kSamples;
}
inline float SampleY(int sy) {
  return (sy + 0.5f) / kSamples;
}

// A mask from an inside test on picture coordinates.
Mask ShapeMask(int pictureWidth, int pictureHeight,
               const std::function<bool(float, float)>& inside);

// Common shapes. Angles in degrees, counter-clockwise as seen on screen.
Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry, float angle = 0);
Mask PolygonMask(int w, int h, const std::vector<Point>& corners);
Mask CapsuleMask(int w, int h, Point a, Point b, float radius);
// A stroke of the given radius along a smooth curve through three points
// (a quadratic Bezier from a to c pulled towards b).
Mask CurveMask(int w, int h, Point a, Point b, Point c, float radius);
Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius);

// Mask arithmetic.
Mask Union(const Mask& a, const Mask& b);
Mask Intersect(const Mask& a, const Mask& b);
Mask Subtract(const Mask& a, const Mask& b);
Mask Shift(const Mask& m, float dx, float dy);  // in picture pixels, rounded to samples
Mask Blur(const Mask& m, float radius);         // three box passes, radius in picture pixels
Mask Dilate(const Mask& m, float radius);       // disc dilation of the 0.5 level
Mask Outline(const Mask& m, float width);       // Dilate(m, width) - m

// Painting: the mask's coverage blends the colour over what is there.
void Paint(Canvas& canvas, const Mask& m, Rgb colour, float tag = 0);
void Paint(Canvas& canvas, const Mask& m, const std::function<Rgb(float, float)>& colourAt,
           float tag = 0);

// The canvas averaged down to picture pixels.
struct Resolved {
  int width = 0, height = 0;
  std::vector<Rgb> c;
  std::vector<float> tag;
  std::vector<float> cover;  // mean of a coverage mask, when one is resolved alongside
};
Resolved Resolve(const Canvas& canvas);
std::vector<float> ResolveMask(const Mask& m);

// Lettering through FreeType from a font file.
struct TextStyle {
  std::string fontFile;
  float capHeight = 10;  // height of a capital letter in picture pixels
  float stretch = 1;     // horizontal scale of the glyphs
  float tracking = 0;    // extra space between letters in picture pixels
};

// Width of the text in picture pixels.
float TextWidth(const TextStyle& style, const std::string& text);
// The text with its baseline at y, centred on column cx.
Mask TextMask(int w, int h, const TextStyle& style, const std::string& text, float cx,
              float baseline);
