// Builds the object of the rotating object scene and its palette into the
// directory given: "HRMOBI03.PTS", "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL".
//
// The object is a cut gem, a round brilliant of eight-fold symmetry: an
// octagonal table, a crown of star and bezel facets down to a girdle of 16
// corners, and a pavilion of 16 facets meeting in the culet. It is a solid
// with few large facets, so its wire model keeps a clear outline at every
// angle: from the side the familiar kite of a diamond, from above or below a
// star in a ring, and no flat part ever folds into a tangle. Only the edges
// where two facets meet at an angle are drawn; the table's own triangles are
// left out.
//
// Every edge is cut into pieces of about a third of the girdle's radius, and
// every piece is a face whose third point is its second (its three lines fall
// on one another), with both points carrying the piece's own normal: the mean
// of the two facets' normals, leaned towards the direction from the gem's
// middle. So the colour changes along a line as it runs from the near side of
// the see-through gem to the far side. The file holds 40 more faces after the
// drawn ones that the scene never reads; they repeat the first 40.
//
// Every normal has length 255 and points into the solid. In the scene's pose a
// normal's depth r gives the shade 129 - r / 4, so the shades run from 65 (an
// edge on the far side) to 193 (one turned to the viewer): the palette's ramp
// from 64 climbs from near black through deep blue, violet, crimson, orange
// and gold to a warm white, so the far lines lie dim behind the near ones,
// and the scene's glow, which averages colour numbers towards 0, fades the
// lines outwards.
//
// The generator runs the scene's 1,401 poses through an integer model of the
// transformation and fails unless every point of a drawn face has a divisor
// other than 0 and lands inside screen columns 10 to 309 and rows 5 to 194, and
// every drawn face's colour lies on the ramp.
#include <algorithm>
#include <array>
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

// The gem, in point units: a round brilliant with eight-fold symmetry, its
// axis upright. The girdle is a ring of 16 corners; the table above it an
// octagon; the culet below it a point.
constexpr int kFold = 8;
constexpr double kGirdle = 1090.0;           // radius of the girdle
constexpr double kTable = 0.56 * kGirdle;    // radius of the table's corners
constexpr double kCrown = 0.36 * kGirdle;    // height of the table over the girdle
constexpr double kPavilion = 0.9 * kGirdle;  // depth of the culet under the girdle
constexpr double kCentre = -0.12 * kGirdle;  // height of the turning point
// Edges are cut into pieces of about this length, each in the colour of its
// own normal, so a long line fades from its near end to its far end.
constexpr double kPiece = 0.29 * kGirdle;
// Each piece's normal mixes the edge's normal (the two faces meeting there)
// with the direction from the gem's middle: the facets catch the light in
// turn, and the far side of the see-through gem stays dim behind the near.
constexpr double kEdgeWeight = 1.0, kRadialWeight = 0.7;
constexpr double kNormalLength = 255.0;
constexpr int kSpareFaces = 40;

constexpr int kMarginLeft = 10, kMarginRight = 309, kMarginTop = 5, kMarginBottom = 194;
constexpr int kRampFirst = 64;  // first colour of the palette's ramps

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

struct Solid {
  std::vector<V3> corners;
  std::vector<std::array<int, 3>> triangles;
};

V3 OnCircle(double radius, double height, double turn) {
  const double a = 2.0 * std::numbers::pi * turn;
  return {radius * std::cos(a), height - kCentre, radius * std::sin(a)};
}

// The gem's corners and facets. The crown: between two neighbouring table
// corners a star facet reaching down to the girdle, and from each table
// corner a bezel down to the girdle corner beneath it and its two
// neighbours. The pavilion: a facet from each girdle side to the culet.
Solid BuildGem() {
  Solid s;
  const int girdle = 2 * kFold;
  for (int i = 0; i < kFold; ++i) s.corners.push_back(OnCircle(kTable, kCrown, double(i) / kFold));
  for (int k = 0; k < girdle; ++k) s.corners.push_back(OnCircle(kGirdle, 0, double(k) / girdle));
  const int culet = static_cast<int>(s.corners.size());
  s.corners.push_back({0, -kPavilion - kCentre, 0});
  const int centre = culet + 1;  // the middle of the table, for its triangles
  s.corners.push_back({0, kCrown - kCentre, 0});
  auto T = [](int i) { return (i + kFold) % kFold; };
  auto G = [&](int k) { return kFold + (k + girdle) % girdle; };
  for (int i = 0; i < kFold; ++i) {
    s.triangles.push_back({centre, T(i), T(i + 1)});
    s.triangles.push_back({T(i), G(2 * i), G(2 * i + 1)});
    s.triangles.push_back({T(i), G(2 * i + 1), T(i + 1)});
    s.triangles.push_back({T(i + 1), G(2 * i + 1), G(2 * i + 2)});
  }
  for (int k = 0; k < girdle; ++k) s.triangles.push_back({G(k), G(k + 1), culet});
  return s;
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

// The projection's divisor is negative, which turns both screen axes over;
// screen rows already run downwards, so only x is mirrored here. The scene
// starts a quarter turn about the depth axis, so the gem is laid a quarter
// turn the other way: upright in the first pose. The normal points into the
// solid: a side turned to the viewer then gets the highest shade, the
// brightest colour of the ramps.
uint16_t AddPoint(Mesh& mesh, V3 p, V3 outward) {
  const Vec q = Round(p), n = Round(Unit(outward) * -kNormalLength);
  mesh.points.push_back({q.y, q.x, q.z});
  mesh.normals.push_back({n.y, n.x, n.z});
  return static_cast<uint16_t>(mesh.points.size() - 1);
}

// Every edge between two facets that do not lie in one plane, cut into
// pieces. A piece from a to b is drawn as a face whose third point is b: its
// three lines all lie on the piece, so the wire model shows the gem's edges
// and nothing across its facets.
Mesh BuildMesh() {
  const Solid gem = BuildGem();
  V3 middle{0, 0, 0};
  for (const V3& c : gem.corners) middle = middle + c;
  middle = middle * (1.0 / gem.corners.size());
  std::map<std::pair<int, int>, std::vector<V3>> edges;  // the outward normals of the facets
  for (const auto& t : gem.triangles) {
    V3 n =
        Unit(Cross(gem.corners[t[1]] - gem.corners[t[0]], gem.corners[t[2]] - gem.corners[t[0]]));
    if (Dot(n, gem.corners[t[0]] - middle) < 0) n = n * -1.0;
    for (int k = 0; k < 3; ++k) {
      const int a = t[k], b = t[(k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back(n);
    }
  }
  Mesh mesh;
  for (const auto& [ends, facets] : edges) {
    if (facets.size() != 2 || Dot(facets[0], facets[1]) > 0.9999) continue;  // inside the table
    const V3 edgeNormal = Unit(facets[0] + facets[1]);
    const V3 a = gem.corners[ends.first], b = gem.corners[ends.second];
    const int pieces =
        std::max(1, static_cast<int>(std::lround(std::sqrt(Dot(b - a, b - a)) / kPiece)));
    for (int p = 0; p < pieces; ++p) {
      const V3 from = a + (b - a) * (double(p) / pieces),
               to = a + (b - a) * (double(p + 1) / pieces);
      const V3 radial = Unit((from + to) * 0.5);  // from the turning point
      const V3 normal = edgeNormal * kEdgeWeight + radial * kRadialWeight;
      const uint16_t i = AddPoint(mesh, from, normal), j = AddPoint(mesh, to, normal);
      mesh.faces.push_back({i, j, j});
    }
  }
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
// ramp up to 64 and from 64 the shading ramp over many hues, its brightness
// rising all the way; above 193, which no line reaches, on to pure white.
std::vector<uint8_t> BuildPalette() {
  struct Key {
    int index, r, g, b;
  };
  const Key keys[] = {
      {48, 0, 0, 0},    {64, 2, 2, 11},    {80, 5, 6, 26},    {96, 12, 10, 38},
      {112, 25, 8, 40}, {127, 42, 9, 36},  {141, 56, 13, 20}, {155, 63, 27, 6},
      {169, 63, 43, 6}, {182, 63, 56, 20}, {193, 63, 61, 32}, {255, 63, 63, 63},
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
