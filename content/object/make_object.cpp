// Builds the object of the rotating object scene and its palette into the
// directory given: "HRMOBI03.PTS", "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL".
//
// The object is a medallion: a flat ring of square section with the letters
// "FH" standing inside it, cut from a grid of square cells as a shallow slab.
// Seen from the front it is the letters framed by a circle; turned, the ring
// becomes an ellipse around them; edge-on both fold into a thin band and a
// bar, so the wire model reads as one simple shape from every angle. The
// ring's section is a square of four loops joined by a cross-section at every
// second step; the letters' outlines are two loops, front and back, joined at their
// corners. Every face is one straight edge (its third point is its second, so
// its three lines fall on one another): nothing runs across the faces, so each
// part reads as clean lines. The file holds 40 more faces after them that the
// scene never draws; they repeat the first 40.
//
// Every point has a normal of length 255, pointing into the solid. In the
// scene's pose a normal's depth r gives the shade 129 - r / 4, so the shades
// run from 65 (a face turned away) to 193 (a face turned to the viewer): the
// palette's ramps, from dark indigo through purple, red and orange to yellow.
// The ramps grow brighter with the colour number, so the far side of the wire
// model lies dim behind the near one, and the scene's glow, which averages
// colour numbers towards 0, fades the lines outwards.
//
// The generator runs the scene's 1,401 poses through an integer model of the
// transformation and fails unless every point of a drawn face has a divisor
// other than 0 and lands inside screen columns 10 to 309 and rows 5 to 194, and
// every drawn face's colour lies on the ramps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "object_model.h"

namespace {

using object_model::Face;
using object_model::Vec;

// The letters, one cell per '#', row 0 at the top.
const char* const kLetters[] = {
    "#####.#...#",  //
    "#.....#...#",  //
    "#.....#...#",  //
    "####..#####",  //
    "#.....#...#",  //
    "#.....#...#",  //
    "#.....#...#",  //
};
constexpr int kRows = 7;
constexpr int kColumns = 11;

// Sizes in point units.
constexpr double kCell = 128.0;            // side of a cell of the letters
constexpr double kLetterHalfDepth = 90.0;  // the letters' faces at depth +90 and -90
constexpr double kRingInner = 905.0;       // the ring's inner and outer radius
constexpr double kRingOuter = 1085.0;
constexpr double kRingHalfDepth = 90.0;  // and its faces at depth +90 and -90
constexpr int kRingSteps = 32;           // straight steps around the ring
constexpr int kSectionEvery = 2;         // steps from one drawn section to the next
constexpr double kNormalLength = 255.0;
constexpr int kSpareFaces = 40;

constexpr int kMarginLeft = 10, kMarginRight = 309, kMarginTop = 5, kMarginBottom = 194;
constexpr int kRampFirst = 64;  // first colour of the palette's ramps

struct Grid {
  int x, y;  // grid corner, x to the right, y downwards
  bool operator<(const Grid& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const Grid& o) const { return x == o.x && y == o.y; }
};

bool Filled(int x, int y) {
  return x >= 0 && y >= 0 && x < kColumns && y < kRows && kLetters[y][x] == '#';
}

// The outlines of the letters: loops of grid corners with the letter on the
// right when walking (grid y runs downwards), every cell side a step.
std::vector<std::vector<Grid>> TraceOutlines() {
  std::map<Grid, Grid> next;  // one outgoing outline step per corner
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      if (!Filled(x, y)) continue;
      if (!Filled(x, y - 1)) next[{x, y}] = {x + 1, y};          // top side, rightwards
      if (!Filled(x + 1, y)) next[{x + 1, y}] = {x + 1, y + 1};  // right side, down
      if (!Filled(x, y + 1)) next[{x + 1, y + 1}] = {x, y + 1};  // bottom side, leftwards
      if (!Filled(x - 1, y)) next[{x, y + 1}] = {x, y};          // left side, up
    }
  }
  std::vector<std::vector<Grid>> loops;
  while (!next.empty()) {
    std::vector<Grid> loop;
    Grid start = next.begin()->first, at = start;
    do {
      loop.push_back(at);
      Grid to = next.at(at);
      next.erase(at);
      at = to;
    } while (!(at == start));
    loops.push_back(loop);
  }
  return loops;
}

struct Point2 {
  double x, y;
};

// Model coordinates: x to the right, y upwards, the letters centred on 0.
Point2 Place(Grid g) {
  return {(g.x - kColumns / 2.0) * kCell, (kRows / 2.0 - g.y) * kCell};
}

struct Mesh {
  std::vector<Vec> points;
  std::vector<Vec> normals;
  std::vector<Face> faces;  // the drawn faces
};

Vec Round(double x, double y, double z) {
  return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
          static_cast<int32_t>(std::lround(z))};
}

// The normals point into the letters: a face turned to the viewer then gets
// the highest shade, the brightest colour of the ramps.
Vec Normal(double x, double y, double z) {
  double len = std::sqrt(x * x + y * y + z * z);
  double k = -kNormalLength / len;
  return Round(x * k, y * k, z * k);
}

// The projection's divisor is negative, which turns both screen axes over;
// screen rows already run downwards, so only x is mirrored here, and the
// letters read the right way round when their front faces the viewer. The
// scene starts a quarter turn about the depth axis, so the letters are laid a
// quarter turn the other way: upright in the first pose.
uint16_t AddPoint(Mesh& mesh, Vec p, Vec n) {
  mesh.points.push_back({p.y, p.x, p.z});
  mesh.normals.push_back({n.y, n.x, n.z});
  return static_cast<uint16_t>(mesh.points.size() - 1);
}

// A straight edge from a to b drawn as a face whose third point is b: its
// three lines all lie on the edge, so the wire model shows its outlines and
// nothing across its faces, in the colour of b's normal.
void AddEdge(Mesh& mesh, uint16_t a, uint16_t b) {
  mesh.faces.push_back({a, b, b});
}

// The letters: each outline of the grid cells as a loop on the front face and
// one on the back, with edges between the two at the outline's corners.
void AddLetters(Mesh& mesh) {
  for (const std::vector<Grid>& loop : TraceOutlines()) {
    const size_t n = loop.size();
    std::vector<uint16_t> front, back;
    std::vector<bool> corner(n);
    for (size_t k = 0; k < n; ++k) {
      Grid prevGrid = loop[(k + n - 1) % n], nextGrid = loop[(k + 1) % n];
      corner[k] = (nextGrid.x - loop[k].x) != (loop[k].x - prevGrid.x) ||
                  (nextGrid.y - loop[k].y) != (loop[k].y - prevGrid.y);
      Point2 p = Place(loop[k]);
      Point2 prev = Place(prevGrid), next = Place(nextGrid);
      // Outward normals of the two outline sides meeting here: the letter lies
      // on the right of the walking direction, the normal points to its left.
      auto outward = [](Point2 a, Point2 b) {
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        return Point2{-dy / len, dx / len};
      };
      Point2 n1 = outward(prev, p), n2 = outward(p, next);
      Point2 out{n1.x + n2.x, n1.y + n2.y};
      double olen = std::hypot(out.x, out.y);
      out = {out.x / olen, out.y / olen};
      // The faces' edges lean outwards a little, so an outline turned across
      // the view still differs in colour from one that faces it.
      front.push_back(AddPoint(mesh, Round(p.x, p.y, kLetterHalfDepth),
                               Normal(0.35 * out.x, 0.35 * out.y, 1.0)));
      back.push_back(AddPoint(mesh, Round(p.x, p.y, -kLetterHalfDepth),
                              Normal(0.35 * out.x, 0.35 * out.y, -1.0)));
    }
    for (size_t k = 0; k < n; ++k) {
      AddEdge(mesh, front[k], front[(k + 1) % n]);
      AddEdge(mesh, back[k], back[(k + 1) % n]);
    }
    for (size_t k = 0; k < n; ++k)
      if (corner[k]) AddEdge(mesh, front[k], back[k]);
  }
}

// The ring: four loops at the corners of its square section (inner front,
// outer front, outer back, inner back), each point's normal pointing out of
// the section through its corner, and the section drawn at every second step.
void AddRing(Mesh& mesh) {
  struct Corner {
    double radius, z, radial;  // radial: +1 outwards, -1 inwards
  };
  const Corner corners[] = {{kRingInner, kRingHalfDepth, -1},
                            {kRingOuter, kRingHalfDepth, 1},
                            {kRingOuter, -kRingHalfDepth, 1},
                            {kRingInner, -kRingHalfDepth, -1}};
  std::vector<uint16_t> loops[4];
  for (int step = 0; step < kRingSteps; ++step) {
    // Half a step off the vertical, so that no step's corner sits on the
    // letters' axis and the ring's top and bottom are flat sides.
    const double a = 2.0 * std::numbers::pi * (step + 0.5) / kRingSteps;
    const double cx = std::cos(a), cy = std::sin(a);
    for (int c = 0; c < 4; ++c) {
      const Corner& k = corners[c];
      loops[c].push_back(AddPoint(mesh, Round(k.radius * cx, k.radius * cy, k.z),
                                  Normal(k.radial * cx, k.radial * cy, k.z > 0 ? 1.0 : -1.0)));
    }
  }
  for (const std::vector<uint16_t>& loop : loops)
    for (int step = 0; step < kRingSteps; ++step)
      AddEdge(mesh, loop[step], loop[(step + 1) % kRingSteps]);
  for (int step = 0; step < kRingSteps; step += kSectionEvery)
    for (int c = 0; c < 4; ++c) AddEdge(mesh, loops[c][step], loops[(c + 1) % 4][step]);
}

Mesh BuildMesh() {
  Mesh mesh;
  AddRing(mesh);
  AddLetters(mesh);
  return mesh;
}

// Runs every pose of the scene; false (with the reason) when a drawn point is
// off the screen's safe area or has a divisor of 0, or a colour is off the ramps.
bool CheckPoses(const Mesh& mesh, bool report) {
  std::vector<bool> drawn(mesh.points.size(), false), third(mesh.points.size(), false);
  for (const Face& f : mesh.faces) {
    drawn[f.a] = drawn[f.b] = drawn[f.c] = true;
    third[f.c] = true;
  }
  int minX = 1 << 30, maxX = -minX, minY = minX, maxY = maxX, minD = minX, maxD = maxX;
  int minShade = 256, maxShade = -1;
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
  }
  if (report)
    std::printf("points %zu, faces %zu + %d; x %d..%d, y %d..%d, d %d..%d, shades %d..%d\n",
                mesh.points.size(), mesh.faces.size(), kSpareFaces, minX, maxX, minY, maxY, minD,
                maxD, minShade, maxShade);
  return true;
}

// Colour 0 black, 1 to 47 a mid grey (the scene's text), 48 black, then a dim
// ramp up to 64 and from 64 the shading ramps over many hues, dark to light.
std::vector<uint8_t> BuildPalette() {
  struct Key {
    int index, r, g, b;
  };
  const Key keys[] = {
      {48, 0, 0, 0},    {64, 12, 4, 28},  {86, 24, 6, 44},   {108, 40, 8, 44},  {129, 54, 10, 28},
      {150, 62, 20, 8}, {172, 63, 42, 4}, {193, 63, 60, 28}, {224, 63, 63, 50}, {255, 63, 63, 63},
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
  Mesh mesh = BuildMesh();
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
