// Builds the object of the rotating object scene and its palette into the
// directory given: "HRMOBI03.PTS", "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL".
//
// The object is a trefoil knot drawn as a tube: 56 rings of seven points
// along the knot, each turned half a side from the one before, with the rings
// and the slanting lines between them drawn, a woven band of triangles. From
// any angle it keeps the outline of three interlaced loops, and the rings
// show how each loop turns in depth. Each face is one triangle of the band;
// the other triangles' lines are all drawn by their neighbours. The file
// holds 40 more faces after the drawn ones that the scene never reads; they
// repeat the first 40.
//
// The knot is as large as the scene's poses allow: the generator finds the
// largest size to a point unit at which it stays on the screen and no line of
// it runs into one of the scene's text lines while that shows, with the knot
// set out from the turning point along a direction that every pose keeps on
// the upper side of the screen, so it fills the middle of the screen rather
// than the lower part, where the pose puts the turning point.
//
// Every normal has length 56 and points into the solid. In the scene's pose
// a normal's depth r gives the shade 129 - r / 4, so the lines' shades run
// from 115 (an edge on the far side) to 143 (one turned to the viewer): the
// palette's line ramp climbs there from a dim violet through magenta, orange
// and gold to a warm white, so the far lines lie dim behind the near ones.
// The normal mixes the tube's own with the direction from the knot's middle,
// so the far loops are dimmer than the near ones.
//
// The scene's glow averages colour numbers towards 0: lines whose colours
// average 129 end up between 48 and about 113, the thinly drawn parts low and
// the crowded, near parts high, and the wide fringe under 48 falls on the mid grey
// of 1 to 47. The colours below the line ramp are kept for that smear alone,
// a bloom brighter than the grey around it: rose at its rim, then red-orange,
// orange and gold to white where the lines crowd most, so the knot's loops
// show as hot cores in the blur.
//
// The generator runs the scene's 1,401 poses through an integer model of the
// transformation and fails unless every point of a drawn face has a divisor
// other than 0 and lands inside screen columns 2 to 317 and rows 2 to 197,
// every drawn face's colour lies on the line ramp and every line keeps clear of the
// text that shows in its frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "object_model.h"

namespace {

using object_model::Face;
using object_model::Vec;

// The knot, in point units: a trefoil, the (2, 3) torus knot, its core
// circle of radius kCore turned twice about the axis while it winds three
// times about the core, kWind out from it. A tube of kSides sides follows the
// curve in kSegments steps.
constexpr int kSegments = 56;  // even, so the rings' half-step stagger closes
constexpr int kSides = 7;
constexpr double kCore = 1.0, kWind = 0.5, kTube = 0.2;  // in units of the knot's size
// How the knot lies in the object's own space, found by trying many: turned
// so that its widest spread never swings onto the bottom of the screen, where
// the scene's pose leaves the least room.
constexpr double kTiltX = std::numbers::pi / 2, kTiltY = 5 * std::numbers::pi / 8;
// The scene's turns keep one direction of the object's space on the upper
// side of the screen in every pose: (cos, 0, sin) of this angle, in the
// file's axes. The knot sits out along it by kLift of its size, so it rides
// in the middle of the screen, bobbing, instead of round the turning point
// low down where the pose puts it.
constexpr double kLiftTurn = 0.6, kLift = 0.8;
// Each point's normal mixes the tube's own (out from the curve) with the
// direction from the knot's middle: the near side of the tube lights up, and
// the far loops of the see-through knot stay dim behind the near ones.
constexpr double kTubeWeight = 1.0, kRadialWeight = 0.6;
constexpr double kNormalLength = 56.0;
constexpr int kSpareFaces = 40;

constexpr int kMarginLeft = 2, kMarginRight = 317, kMarginTop = 2, kMarginBottom = 197;

// The scene's text lines at the top left: first row, glyphs (9 pixels apart,
// 8 x 8 each, from column 1) and the frames in which each shows. No line of
// the knot may enter a line's box, from the screen's top down to the glyphs'
// last row and out past the last glyph, with kTextAir pixels to spare: the
// glow spreads the knot two rows up and a pixel to the left.
struct Caption {
  int y, glyphs, first, last;
};
constexpr Caption kCaptions[] = {
    {10, 29, 210, 400},  {20, 10, 400, 600},   {10, 23, 600, 800},
    {20, 28, 800, 1000}, {10, 10, 1000, 1200}, {20, 14, 1200, 1400},
};
constexpr int kTextAir = 4;
constexpr int kRampFirst = 115;  // first colour of the palette's line ramp

struct V3 {
  double x, y, z;
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double k) const { return {x * k, y * k, z * k}; }
};
double Dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Unit(V3 a) {
  return a * (1.0 / std::sqrt(Dot(a, a)));
}

// The knot's curve at t (one turn for t from 0 to 1) and its direction there.
V3 KnotAt(double t) {
  const double a = 2.0 * std::numbers::pi * t;
  const double r = kCore + kWind * std::cos(3 * a);
  return {r * std::cos(2 * a), kWind * std::sin(3 * a), r * std::sin(2 * a)};
}
V3 KnotDirection(double t) {
  const double a = 2.0 * std::numbers::pi * t;
  const double r = kCore + kWind * std::cos(3 * a), dr = -3 * kWind * std::sin(3 * a);
  return Unit({dr * std::cos(2 * a) - 2 * r * std::sin(2 * a), 3 * kWind * std::cos(3 * a),
               dr * std::sin(2 * a) + 2 * r * std::cos(2 * a)});
}

V3 Tilt(V3 v, double tiltX, double tiltY) {
  const double cx = std::cos(tiltX), sx = std::sin(tiltX);
  const double cy = std::cos(tiltY), sy = std::sin(tiltY);
  v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
  return {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
}

struct Mesh {
  std::vector<Vec> points;
  std::vector<Vec> normals;
  std::vector<Face> faces;  // the drawn faces
};

Vec Round(V3 v) {
  return {static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y)),
          static_cast<int32_t>(std::lround(v.z))};
}

// The tube as kSegments rings of kSides points, every other ring turned by
// half a side, so the tube's surface is a band of triangles between each pair
// of rings. One face for each side of a ring, the triangle it makes with the
// point of the next ring between its ends, draws every line of the band: the
// ring's side and the two slanting lines to the next ring. The projection's
// divisor is negative, which turns both screen axes over; screen rows already
// run downwards, so only x is mirrored. The normal points into the solid: a
// side turned to the viewer then gets the highest shade, the brightest colour
// of the ramp.
Mesh BuildMesh(double size, double tiltX, double tiltY, double lift = kLift) {
  const V3 shift = V3{std::cos(kLiftTurn), 0, std::sin(kLiftTurn)} * (lift * size);
  Mesh mesh;
  for (int s = 0; s < kSegments; ++s) {
    const double t = double(s) / kSegments;
    const V3 centre = KnotAt(t), along = KnotDirection(t);
    const V3 side = Unit(Cross(along, {0, 1, 0})), up = Cross(side, along);
    for (int k = 0; k < kSides; ++k) {
      const double a = 2.0 * std::numbers::pi * (k + 0.5 * (s % 2)) / kSides;
      const V3 out = side * std::cos(a) + up * std::sin(a);
      const V3 onTube = centre + out * kTube;
      const V3 p = Tilt(onTube, tiltX, tiltY) * size;
      const V3 normal = Tilt(out * kTubeWeight + Unit(onTube) * kRadialWeight, tiltX, tiltY);
      const Vec q = Round(V3{-p.x, p.y, p.z} + shift), n = Round(Unit(normal) * -kNormalLength);
      mesh.points.push_back(q);
      mesh.normals.push_back({-n.x, n.y, n.z});
    }
  }
  auto at = [](int s, int k) {
    return static_cast<uint16_t>((s + kSegments) % kSegments * kSides + (k + kSides) % kSides);
  };
  for (int s = 0; s < kSegments; ++s)
    for (int k = 0; k < kSides; ++k) {
      mesh.faces.push_back({at(s, k), at(s, k + 1), at(s + 1, k + s % 2)});
    }
  return mesh;
}

// Whether the segment from a to b meets the box from (x0, y0) to (x1, y1).
bool Crosses(object_model::ScreenPoint a, object_model::ScreenPoint b, int x0, int y0, int x1,
             int y1) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(a.x - x0), double(x1 - a.x), double(a.y - y0), double(y1 - a.y)};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    (p[i] < 0 ? t0 : t1) = p[i] < 0 ? std::max(t0, t) : std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// The first face with an edge inside the box of a text line shown in the
// frame, or -1.
int FaceOverText(const Mesh& mesh, const std::vector<object_model::ScreenPoint>& screen,
                 int frame) {
  for (const Caption& c : kCaptions) {
    if (frame < c.first || frame > c.last) continue;
    const int right = 9 * c.glyphs + kTextAir, bottom = c.y + 7 + kTextAir;
    for (size_t j = 0; j < mesh.faces.size(); ++j) {
      const Face& f = mesh.faces[j];
      const auto a = screen[f.a], b = screen[f.b], d = screen[f.c];
      if (Crosses(a, b, 0, 0, right, bottom) || Crosses(b, d, 0, 0, right, bottom) ||
          Crosses(a, d, 0, 0, right, bottom))
        return static_cast<int>(j);
    }
  }
  return -1;
}

// Whether every point lands inside the safe area with a divisor other than 0,
// and the knot keeps off the text, in every frame of the scene.
bool Fits(const Mesh& mesh) {
  std::vector<object_model::ScreenPoint> screen(mesh.points.size());
  for (int frame = 0; frame < object_model::kSceneFrames; ++frame) {
    const object_model::Matrix m = object_model::BuildMatrix(object_model::ScenePose(frame));
    for (size_t k = 0; k < mesh.points.size(); ++k) {
      const Vec t = object_model::Transform(m, mesh.points[k]);
      if (object_model::Divisor(t) == 0) return false;
      const object_model::ScreenPoint s = object_model::Project(t);
      if (s.x < kMarginLeft || s.x > kMarginRight || s.y < kMarginTop || s.y > kMarginBottom)
        return false;
      screen[k] = s;
    }
    if (FaceOverText(mesh, screen, frame) >= 0) return false;
  }
  return true;
}

// The largest knot, to a point unit, that fits every pose.
double LargestSize(double tiltX, double tiltY, double lift = kLift) {
  int low = 100, high = 20000;  // low fits, high does not
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (Fits(BuildMesh(mid, tiltX, tiltY, lift)) ? low : high) = mid;
  }
  return low;
}

// Runs every pose of the scene; false (with the reason) when a drawn point is
// off the screen's safe area or has a divisor of 0, a colour is off the ramps
// or a line of the knot runs into a text line that shows.
bool CheckPoses(const Mesh& mesh, bool report) {
  std::vector<bool> drawn(mesh.points.size(), false), third(mesh.points.size(), false);
  for (const Face& f : mesh.faces) {
    drawn[f.a] = drawn[f.b] = drawn[f.c] = true;
    third[f.c] = true;
  }
  int minX = 1 << 30, maxX = -minX, minY = minX, maxY = maxX, minD = minX, maxD = maxX;
  int minShade = 256, maxShade = -1;
  std::vector<object_model::ScreenPoint> screen(mesh.points.size());
  for (int frame = 0; frame < object_model::kSceneFrames; ++frame) {
    object_model::Matrix m = object_model::BuildMatrix(object_model::ScenePose(frame));
    for (size_t k = 0; k < mesh.points.size(); ++k) {
      if (!drawn[k]) continue;
      Vec t = object_model::Transform(m, mesh.points[k]);
      int32_t d = object_model::Divisor(t);
      if (d == 0) {
        std::fprintf(stderr, "farhaven-object: point %zu has divisor 0 in frame %d\n", k, frame);
        return false;
      }
      object_model::ScreenPoint s = object_model::Project(t);
      if (s.x < kMarginLeft || s.x > kMarginRight || s.y < kMarginTop || s.y > kMarginBottom) {
        std::fprintf(stderr, "farhaven-object: point %zu at (%d, %d) in frame %d\n", k, s.x, s.y,
                     frame);
        return false;
      }
      screen[k] = s;
      minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
      minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
      minD = std::min(minD, d), maxD = std::max(maxD, d);
      if (third[k]) {
        int shade = object_model::Shade(m, mesh.normals[k]);
        if (shade < kRampFirst) {
          std::fprintf(stderr, "farhaven-object: point %zu has shade %d in frame %d\n", k, shade,
                       frame);
          return false;
        }
        minShade = std::min(minShade, shade), maxShade = std::max(maxShade, shade);
      }
    }
    if (const int j = FaceOverText(mesh, screen, frame); j >= 0) {
      std::fprintf(stderr, "farhaven-object: face %d crosses a text line in frame %d\n", j, frame);
      return false;
    }
  }
  if (report)
    std::printf("points %zu, faces %zu + %d; x %d..%d, y %d..%d, d %d..%d, shades %d..%d\n",
                mesh.points.size(), mesh.faces.size(), kSpareFaces, minX, maxX, minY, maxY, minD,
                maxD, minShade, maxShade);
  return true;
}

// Colour 0 black, 1 to 47 a mid grey (the scene's text), 48 black, then the
// glow's bloom from 49 to 114, its brightness rising all the way to white, and
// from 115 the line ramp over many hues, dim to bright; above 143, which no
// line reaches, on to pure white.
std::vector<uint8_t> BuildPalette() {
  struct Key {
    int index, r, g, b;
  };
  const Key keys[] = {
      {48, 0, 0, 0},     {49, 52, 14, 40},  {56, 60, 20, 32},  {64, 63, 24, 14},  {72, 63, 36, 8},
      {80, 63, 48, 16},  {88, 63, 57, 34},  {96, 63, 62, 54},  {114, 63, 63, 63}, {115, 30, 6, 52},
      {118, 50, 10, 50}, {122, 63, 18, 36}, {125, 63, 26, 22}, {129, 63, 35, 10}, {132, 63, 43, 6},
      {135, 63, 50, 12}, {138, 63, 56, 26}, {141, 63, 59, 32}, {143, 63, 62, 38}, {255, 63, 63, 63},
  };
  std::vector<uint8_t> pal(2058, 0);  // only the first 768 bytes are read
  for (int c = 1; c <= 47; ++c) pal[c * 3] = pal[c * 3 + 1] = pal[c * 3 + 2] = 32;
  for (size_t k = 0; k + 1 < std::size(keys); ++k) {
    const Key &a = keys[k], &b = keys[k + 1];
    for (int c = a.index; c <= b.index; ++c) {
      double t = static_cast<double>(c - a.index) / (b.index - a.index);
      pal[c * 3] = static_cast<uint8_t>(std::lround(a.r + (b.r - a.r) * t));
      pal[c * 3 + 1] = static_cast<uint8_t>(std::lround(a.g + (b.g - a.g) * t));
      pal[c * 3 + 2] = static_cast<uint8_t>(std::lround(a.b + (b.b - a.b) * t));
    }
  }
  return pal;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "farhaven-object: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool report = argc == 3 && std::strcmp(argv[2], "--report") == 0;
  if (argc != 2 && !report) {
    std::fprintf(stderr, "usage: farhaven-object OUTDIR [--report]\n");
    return 2;
  }
  std::string dir = argv[1];
  Mesh mesh = BuildMesh(LargestSize(kTiltX, kTiltY), kTiltX, kTiltY);
  if (!CheckPoses(mesh, report)) return 1;

  std::vector<uint8_t> pts, fac, nor;
  PutLe(pts, static_cast<uint32_t>(mesh.points.size()), 2);
  for (const Vec& p : mesh.points) {
    PutLe(pts, static_cast<uint32_t>(p.x), 4);
    PutLe(pts, static_cast<uint32_t>(p.y), 4);
    PutLe(pts, static_cast<uint32_t>(p.z), 4);
    PutLe(pts, 0, 4);
  }
  for (const Vec& n : mesh.normals) {
    PutLe(nor, static_cast<uint32_t>(n.x), 4);
    PutLe(nor, static_cast<uint32_t>(n.y), 4);
    PutLe(nor, static_cast<uint32_t>(n.z), 4);
    PutLe(nor, 0, 4);
  }
  std::vector<Face> faces = mesh.faces;
  for (int k = 0; k < kSpareFaces; ++k) faces.push_back(mesh.faces[k]);
  PutLe(fac, static_cast<uint32_t>(faces.size()), 2);
  for (const Face& f : faces) {
    PutLe(fac, f.a, 2);
    PutLe(fac, f.b, 2);
    PutLe(fac, f.c, 2);
  }
  if (!WriteFile(dir + "/HRMOBI03.PTS", pts) || !WriteFile(dir + "/HRMOBI03.FAC", fac) ||
      !WriteFile(dir + "/HRMOBI03.NOR", nor) || !WriteFile(dir + "/3DFHV.PAL", BuildPalette()))
    return 1;
  return 0;
}
