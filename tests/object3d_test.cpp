// The object pipeline and the wireframe on hand-made meshes and frames, and
// the shipped object through all poses of its scene.
#include "object3d/object3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "platform_seam.h"
#include "present/present.h"
#include "scenes/object_scene.h"
#include "startup/assets.h"

namespace {

using Pixel = std::pair<int, int>;  // (x, y)

// The ObjectFrame sits between two guard areas, so a write off the frame shows.
constexpr int kGuard = 4096;
std::vector<uint8_t> frameBacking(kGuard + kFrameBytes + kGuard);

void UseFreshObjectFrame() {
  std::fill(frameBacking.begin(), frameBacking.end(), 0);
  ObjectFrame = frameBacking.data() + kGuard;
}

bool GuardsClean() {
  for (int i = 0; i < kGuard; ++i) {
    if (frameBacking[i] || frameBacking[kGuard + kFrameBytes + i]) return false;
  }
  return true;
}

std::set<Pixel> PixelsOfColour(uint8_t colour) {
  std::set<Pixel> pixels;
  for (int i = 0; i < kFrameBytes; ++i) {
    if (ObjectFrame[i] == colour) pixels.insert({i % 320, i / 320});
  }
  return pixels;
}

const ObjectPoseRecord kScenePose = {0, 0, 128, 512, 432, 512, 0, -512, -7680};

void Put16(std::vector<uint8_t>& bytes, uint16_t v) {
  bytes.push_back(uint8_t(v));
  bytes.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& bytes, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A mesh in the file layouts, with the working blocks sized for it.
struct Mesh {
  std::vector<uint8_t> points, normals, faces;
  std::vector<int32_t> transformed, screen;
  std::vector<uint8_t> shades;
  std::vector<int16_t> corners = std::vector<int16_t>(12);

  Mesh(const std::vector<std::array<int32_t, 3>>& pts,
       const std::vector<std::array<int32_t, 3>>& nors,
       const std::vector<std::array<uint16_t, 3>>& tris) {
    Put16(points, uint16_t(pts.size()));
    for (auto& p : pts) {
      for (int32_t v : p) Put32(points, v);
      Put32(points, 0);
    }
    for (auto& n : nors) {
      for (int32_t v : n) Put32(normals, v);
      Put32(normals, 0);
    }
    Put16(faces, uint16_t(tris.size()));
    for (auto& t : tris) {
      for (uint16_t v : t) Put16(faces, v);
    }
    transformed.resize(3 * pts.size());
    screen.resize(2 * pts.size());
    shades.resize(pts.size());
    Install();
  }
  void Install() {
    ObjectPoints = points.data();
    ObjectNormals = normals.data();
    ObjectNormalsSize = uint32_t(normals.size());
    ObjectFaces = faces.data();
    ObjectPointCount = uint16_t(transformed.size() / 3);
    ObjectFaceCount = uint16_t((faces.size() - 2) / 6);
    TransformedPoints = transformed.data();
    ScreenPoints = screen.data();
    PointShades = shades.data();
    TriangleCorners = corners.data();
  }
};

}  // namespace

TEST(Sine, QuarterPointsWrapAndTheTableAgainstTheRoundedSine) {
  // The quarter points as angles wrap: only the low 9 bits count, also of a
  // negative angle (a 16-bit value read as signed).
  struct Case {
    int32_t angle, sine, cosine;
  };
  for (Case c : {Case{0, 0, 512}, Case{128, 512, 0}, Case{256, 0, -512}, Case{384, -512, 0},
                 Case{-128, -512, 0}, Case{-256, 0, -512}, Case{-1, -6, 512}, Case{65535, -6, 512},
                 Case{-32768, 0, 512}}) {
    EXPECT_EQ(Sine(c.angle), c.sine) << "angle " << c.angle;
    EXPECT_EQ(Cosine(c.angle), c.cosine) << "angle " << c.angle;
  }
  for (int i = 0; i <= 128; ++i) {
    ASSERT_EQ(QuarterSine[i], std::lround(512 * std::sin(i * M_PI / 256))) << i;
  }
  for (int a = 0; a < 512; ++a) {
    ASSERT_EQ(Sine(a), std::lround(512 * std::sin(2 * M_PI * a / 512))) << a;
    ASSERT_EQ(Cosine(a), std::lround(512 * std::cos(2 * M_PI * a / 512))) << a;
    ASSERT_EQ(Sine(512 + a), Sine(a));
    ASSERT_EQ(Sine(65536 + a), Sine(a));  // only the low 9 bits count
  }
}

TEST(FixedMul, RoundsTowardsMinusInfinityFromTheFull64BitProduct) {
  struct Case {
    int32_t a, b, product;
  };
  for (Case c : {Case{1, 1, 0}, Case{-1, 1, -1}, Case{3, 100, 0}, Case{-3, 100, -1},
                 Case{-512, -512, 512}, Case{-513, 511, -512}, Case{1 << 16, 1 << 16, 1 << 23},
                 Case{-(1 << 16), 1 << 16, -(1 << 23)}, Case{1 << 20, 1 << 20, INT_MIN}}) {
    EXPECT_EQ(FixedMul(c.a, c.b), c.product) << c.a << " x " << c.b;
  }
}

TEST(BuildObjectMatrix, ScenePoseAndAnEighthTurnAboutEveryAxis) {
  ObjectPose = kScenePose;
  BuildObjectMatrix();
  const int32_t scene[4][4] = {
      {0, -512, 0, 0}, {432, 0, 0, -432}, {0, 0, 512, -7680}, {0, 0, 0, 512}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(ObjectMatrix[r][c], scene[r][c]) << r << "," << c;
  }
  int32_t t[3];
  TransformPoint(1, 2, 1000, t);
  EXPECT_EQ(t[0], -2);
  EXPECT_EQ(t[1], -432);  // 1 x 432 / 512 rounds down to 0
  EXPECT_EQ(t[2], -6680);

  // Sine and cosine of an eighth turn are both 362; every product is rounded
  // on its own: 362 · 362 = 255, 255 · 362 = 180.
  ObjectPose = {64, 64, 64, 512, 512, 512, 1, 0, 0};
  BuildObjectMatrix();
  EXPECT_EQ(ObjectMatrix[0][0], 255);
  EXPECT_EQ(ObjectMatrix[0][1], 180 - 255);
  EXPECT_EQ(ObjectMatrix[0][2], 255 + 180);
  EXPECT_EQ(ObjectMatrix[0][3], 1);
  EXPECT_EQ(ObjectMatrix[1][1], 255 + 180);
  EXPECT_EQ(ObjectMatrix[1][2], 180 - 255);
  EXPECT_EQ(ObjectMatrix[2][0], -362);
}

TEST(ProjectPoint, IntegerDivisorKeepsThePointAtZero) {
  struct Case {
    int32_t x, y, z, sx, sy;
  };
  // Screen (50, 60) before each projection; d = z' >> 9.
  for (Case c :
       {Case{7, -7, 0, 50, 60}, Case{7, -7, 511, 50, 60}, Case{7, -7, -1, 153, 107},
        Case{7, -7, -512, 153, 107}, Case{7, -7, -513, 157, 103}, Case{7, -7, -1024, 157, 103},
        Case{-300, 90, 1024, 10, 145}, Case{1000, 1000, -5632, 70, 10}}) {
    int32_t t[3] = {c.x, c.y, c.z};
    int32_t screen[2] = {50, 60};
    ProjectPoint(t, screen);
    EXPECT_EQ(screen[0], c.sx) << "z' " << c.z;
    EXPECT_EQ(screen[1], c.sy) << "z' " << c.z;
  }
}

TEST(ShadePoints, ZeroNormalsMissingRecordsAndTheSixteenBitCut) {
  // Four points, three normal records: the last point has none.
  Mesh mesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 400}, {0, 0, -70000}},
            {});
  ObjectPose = kScenePose;
  BuildObjectMatrix();
  ShadePoints();
  EXPECT_EQ(mesh.shades[0], 129);  // the move alone: |-7680| / 4 + 1
  EXPECT_EQ(mesh.shades[1], 29);   // 129 - 400 / 4
  EXPECT_EQ(mesh.shades[2], 221);  // |-77680| cut to 16 bits is 12144
  EXPECT_EQ(mesh.shades[3], 129);  // no record: shaded as a zero normal

  // A last record of x, y and z without its padding is read; one cut
  // shorter is not.
  mesh.normals.resize(16 + 12);
  mesh.Install();
  ShadePoints();
  EXPECT_EQ(mesh.shades[1], 29);
  mesh.normals.resize(16 + 8);
  mesh.Install();
  ShadePoints();
  EXPECT_EQ(mesh.shades[1], 129);
}

TEST(DrawLine, PixelsForEachDirectionAndShape) {
  struct Case {
    int16_t x0, y0, x1, y1;
    std::set<Pixel> pixels;
  };
  const Case cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
      {10, 5, 14, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
      {10, 5, 10, 9, {{10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}}},
      {7, 7, 7, 7, {{7, 7}}},
      {20, 20, 17, 23, {{20, 20}, {19, 21}, {18, 22}, {17, 23}}},
  };
  LineColour = 9;
  for (const Case& c : cases) {
    UseFreshObjectFrame();
    DrawLine(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(PixelsOfColour(9), c.pixels)
        << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")";
  }
}

TEST(DrawLine, PixelsOffTheFrameAreSkipped) {
  LineColour = 5;
  UseFreshObjectFrame();
  // Past the right edge the row would run on into the next row.
  DrawLine(300, 10, 340, 10);
  std::set<Pixel> expected;
  for (int x = 300; x < 320; ++x) expected.insert({x, 10});
  EXPECT_EQ(PixelsOfColour(5), expected);

  // Off the frame the steps go on as if it were there, so a line that starts
  // or ends outside lights the pixels of the whole line that fall inside.
  struct Case {
    int16_t x0, y0, x1, y1;
    std::set<Pixel> pixels;
  };
  std::set<Pixel> row50;
  for (int x = 100; x < 320; ++x) row50.insert({x, 50});
  const Case cases[] = {
      {-1, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, -1, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},  // the same corner, steep
      {3, 1, -1, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {318, 10, 322, 11, {{318, 10}, {319, 10}}},
      {5, 197, 6, 203, {{5, 197}, {5, 198}, {5, 199}}},
      {-3, -10, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
      {-50, -50, -10, -20, {}},
      // The difference wraps in 16 bits: this line runs left from x = -32758
      // round to 32767 and on down to 100.
      {-32758, 50, 100, 50, row50},
  };
  for (const Case& c : cases) {
    UseFreshObjectFrame();
    DrawLine(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(PixelsOfColour(5), c.pixels)
        << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")";
    EXPECT_TRUE(GuardsClean());
  }

  UseFreshObjectFrame();
  DrawLine(-50, -50, 400, 400);
  DrawLine(319, -1000, 319, 1000);
  DrawLine(-300, 199, 600, 199);
  EXPECT_TRUE(GuardsClean());
  auto pixels = PixelsOfColour(5);
  EXPECT_TRUE(pixels.count({319, 0}) && pixels.count({319, 199}) && pixels.count({0, 199}));
  EXPECT_TRUE(pixels.count({0, 0}) && pixels.count({50, 50}) && pixels.count({198, 198}));
  EXPECT_EQ(pixels.size(), 200u + 200u + 320u - 2u);  // the bottom row meets both others
}

TEST(DrawObject, LaterFaceRepaintsASharedEdgeAndTheLastFortyAreNotDrawn) {
  // Identity pose moved to depth -512, so d = -1 and screen = (160 - x, 100 - y).
  ObjectPose = {0, 0, 0, 512, 512, 512, 0, 0, -1024};
  std::vector<std::array<uint16_t, 3>> faces = {{0, 1, 2}, {0, 1, 3}};
  for (int i = 0; i < 40; ++i) faces.push_back({2, 3, 2});
  Mesh mesh({{0, 0, 512}, {-10, 0, 512}, {0, -10, 512}, {-10, -10, 512}},
            {{0, 0, 0}, {0, 0, 0}, {0, 0, -40}, {0, 0, -80}}, faces);
  UseFreshObjectFrame();
  DrawObject();
  EXPECT_EQ(mesh.screen[2 * 3], 170);
  EXPECT_EQ(mesh.screen[2 * 3 + 1], 110);
  EXPECT_EQ(mesh.shades[2], 11);
  EXPECT_EQ(mesh.shades[3], 21);
  EXPECT_EQ(ObjectFrame[100 * 320 + 165], 21);  // edge 0-1, drawn again by face 1
  EXPECT_EQ(ObjectFrame[105 * 320 + 160], 11);  // edge 0-2 of face 0 only
  EXPECT_EQ(ObjectFrame[105 * 320 + 165], 21);  // face 1's diagonal 0-3 over face 0's 1-2
  EXPECT_EQ(ObjectFrame[105 * 320 + 170], 21);  // edge 1-3
  EXPECT_EQ(ObjectFrame[110 * 320 + 165], 0);   // 2-3 belongs to the undrawn faces only
}

TEST(GlowFilter, InPlaceOrderOnHandWorkedFixtures) {
  UseFreshObjectFrame();
  GlowFilter();
  EXPECT_TRUE(PixelsOfColour(0).size() == size_t(kFrameBytes));

  // A lone pixel of 64 near the top left and one at the last visited pixel,
  // worked through visit by visit: the blend moves up and left along the
  // diagonal, and the bottom row and right column are written though never
  // visited.
  ObjectFrame[5 * 320 + 5] = 64;
  ObjectFrame[198 * 320 + 318] = 64;
  GlowFilter();
  const std::set<std::pair<Pixel, int>> expected = {
      {{3, 3}, 4},     {{2, 4}, 2},     {{1, 5}, 1},     {{316, 196}, 4}, {{318, 196}, 4},
      {{316, 198}, 4}, {{318, 198}, 4}, {{315, 197}, 2}, {{317, 197}, 2}, {{319, 197}, 2},
      {{315, 199}, 2}, {{317, 199}, 2}, {{319, 199}, 2}};
  std::set<std::pair<Pixel, int>> actual;
  for (int i = 0; i < kFrameBytes; ++i) {
    if (ObjectFrame[i]) actual.insert({{i % 320, i / 320}, ObjectFrame[i]});
  }
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(GuardsClean());
}

TEST(ObjectPass, TextRangesAndTheGlowFromFrame901) {
  Mesh mesh({}, {}, std::vector<std::array<uint16_t, 3>>(40, {0, 0, 0}));  // nothing drawn
  std::vector<uint8_t> font(66 * 64, 3);  // every glyph solid, colour 12
  SmallFont = font.data();
  TextColourBase = 0;
  TypingDelay = 0;
  UseFreshObjectFrame();
  TextTarget = ObjectFrame;
  struct Case {
    uint16_t frame;
    bool row10, row20;
  };
  for (Case c : {Case{0, false, false}, Case{209, false, false}, Case{210, true, false},
                 Case{400, true, true}, Case{401, false, true}, Case{600, true, true},
                 Case{800, true, true}, Case{1000, true, true}, Case{1199, true, false},
                 Case{1200, true, true}, Case{1201, false, true}, Case{1400, false, true}}) {
    UseFreshObjectFrame();
    ObjectPass(c.frame);
    EXPECT_EQ(ObjectFrame[10 * 320 + 1] == 12, c.row10) << "frame " << c.frame;
    EXPECT_EQ(ObjectFrame[20 * 320 + 1] == 12, c.row20) << "frame " << c.frame;
  }
  ObjectPose = kScenePose;
  ObjectPass(0);
  EXPECT_EQ(ObjectPose.angleX, 1);
  EXPECT_EQ(ObjectPose.angleZ, 129);

  for (uint16_t frame : {900, 901}) {
    UseFreshObjectFrame();
    ObjectFrame[100 * 320 + 100] = 64;
    ObjectPass(frame);
    EXPECT_EQ(ObjectFrame[100 * 320 + 100] == 64, frame == 900) << "frame " << frame;
  }
}

// 1,401 passes, each turning the object one step about every axis; only the
// first 1,101 wait for a frame, the last 300 run unpaced.
TEST(ObjectScene, TurnsFourteenHundredAndOneTimesAndWaitsElevenHundredAndOne) {
  Mesh mesh({}, {}, std::vector<std::array<uint16_t, 3>>(40, {0, 0, 0}));  // nothing drawn
  std::vector<uint8_t> font(66 * 64, 0), palette(768, 0);
  SmallFont = font.data();
  uint8_t* savedPalette = ObjectPalette;
  ObjectPalette = palette.data();
  UseFreshObjectFrame();
  PlatformSeam seam;
  ObjectScene();
  ObjectPalette = savedPalette;
  EXPECT_EQ(seam.waits, 1101u);
  // The angles of the last pass: 1401, 1401 and 128 + 1401.
  EXPECT_EQ(ObjectPose.angleX, 1401);
  EXPECT_EQ(ObjectPose.angleY, 1401);
  EXPECT_EQ(ObjectPose.angleZ, 1529);
}

namespace {

std::vector<uint8_t> ReadAsset(const char* name) {
  std::ifstream in(std::filesystem::path(FARHAVEN_ASSET_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ObjectMesh, StaysOnScreenFillsMuchOfItAndKeepsOffTheTextThroughTheWholeScene) {
  if (!std::filesystem::exists(std::filesystem::path(FARHAVEN_ASSET_DIR) / "HRMOBI03.PTS")) {
    GTEST_SKIP() << "object files not built";
  }
  std::vector<uint8_t> points = ReadAsset("HRMOBI03.PTS");
  std::vector<uint8_t> normals = ReadAsset("HRMOBI03.NOR");
  std::vector<uint8_t> faces = ReadAsset("HRMOBI03.FAC");
  ASSERT_GE(points.size(), 2u);
  ASSERT_GE(faces.size(), 2u);
  uint16_t n = uint16_t(points[0] | points[1] << 8);
  uint16_t f = uint16_t(faces[0] | faces[1] << 8);
  ASSERT_GT(f, 40);
  ASSERT_GE(points.size(), 2u + 16u * n);
  ASSERT_GE(faces.size(), 2u + 6u * (f - 40));
  ObjectPoints = points.data();
  ObjectNormals = normals.data();
  ObjectNormalsSize = uint32_t(normals.size());
  ObjectFaces = faces.data();
  ObjectPointCount = n;
  ObjectFaceCount = f;
  std::vector<int32_t> transformed(3 * n), screen(2 * n);
  std::vector<uint8_t> shades(n);
  std::vector<int16_t> corners(12);
  TransformedPoints = transformed.data();
  ScreenPoints = screen.data();
  PointShades = shades.data();
  TriangleCorners = corners.data();

  std::set<int> used;
  for (int j = 0; j < f - 40; ++j) {
    for (int c = 0; c < 3; ++c) {
      int index = faces[2 + 6 * j + 2 * c] | faces[3 + 6 * j + 2 * c] << 8;
      ASSERT_LT(index, n) << "face " << j;
      used.insert(index);
    }
  }
  UseFreshObjectFrame();
  ObjectPose = kScenePose;
  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  int minD = INT_MAX, maxD = INT_MIN;
  // The object should fill the screen, not only stay on it: its outline in
  // the frame where it looks narrowest and in the one where it looks lowest.
  int narrowest = INT_MAX, lowest = INT_MAX;
  // The scene's text lines: first row, glyphs from column 1, 9 pixels apart,
  // and the frames in which each shows. Neither the object nor its glow may
  // put a pixel from the top of the screen down to a shown line's last row,
  // left of its last glyph's end.
  struct Caption {
    int y, glyphs, first, last;
  };
  const Caption captions[] = {{10, 29, 210, 400},  {20, 10, 400, 600},   {10, 23, 600, 800},
                              {20, 28, 800, 1000}, {10, 10, 1000, 1200}, {20, 14, 1200, 1400}};
  int covered = 0, firstCovered = -1;
  // The lines' colours and the values the glow leaves: the palette keeps
  // the glow's values for its bloom, so they must stay under every line's.
  int lowestShade = INT_MAX, highestGlow = 0;
  for (int frame = 0; frame <= 1400; ++frame) {
    ++ObjectPose.angleX;
    ++ObjectPose.angleY;
    ++ObjectPose.angleZ;
    DrawObject();
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int k : used) {
      left = std::min(left, screen[2 * k]), right = std::max(right, screen[2 * k]);
      top = std::min(top, screen[2 * k + 1]), bottom = std::max(bottom, screen[2 * k + 1]);
      int d = transformed[3 * k + 2] >> 9;
      ASSERT_NE(d, 0) << "frame " << frame << " point " << k;
      minD = std::min(minD, d), maxD = std::max(maxD, d);
      minX = std::min(minX, screen[2 * k]), maxX = std::max(maxX, screen[2 * k]);
      minY = std::min(minY, screen[2 * k + 1]), maxY = std::max(maxY, screen[2 * k + 1]);
    }
    narrowest = std::min(narrowest, right - left), lowest = std::min(lowest, bottom - top);
    for (int j = 0; j < f - 40; ++j) {
      int third = faces[6 + 6 * j] | faces[7 + 6 * j] << 8;
      lowestShade = std::min(lowestShade, int(shades[third]));
    }
    if (frame > 900) {
      GlowFilter();
      highestGlow = std::max(highestGlow, int(*std::max_element(ObjectFrame, ObjectFrame + 64000)));
    }
    for (const Caption& c : captions) {
      if (frame < c.first || frame > c.last) continue;
      for (int y = 0; y <= c.y + 7; ++y)
        for (int x = 0; x < 9 * c.glyphs; ++x)
          if (ObjectFrame[y * 320 + x] != 0) {
            if (firstCovered < 0) firstCovered = frame;
            ++covered;
          }
    }
    std::memset(ObjectFrame, 0, 64000);
  }
  EXPECT_EQ(covered, 0) << "object pixels under the text, first in frame " << firstCovered;
  EXPECT_LT(highestGlow, lowestShade) << "the glow reaches the lines' colours";
  EXPECT_GT(highestGlow, 64) << "the glow's cores climb well into the bloom";
  RecordProperty("smallest outline", std::to_string(narrowest) + " x " + std::to_string(lowest));
  EXPECT_GE(narrowest, 150) << "half the screen's width at the least";
  EXPECT_GE(lowest, 75) << "over a third of its height at the least";
  EXPECT_GE(minX, 0);
  EXPECT_LT(maxX, 320);
  EXPECT_GE(minY, 0);
  EXPECT_LT(maxY, 200);
  RecordProperty("range", std::to_string(minX) + ".." + std::to_string(maxX) + " x " +
                              std::to_string(minY) + ".." + std::to_string(maxY) + ", d " +
                              std::to_string(minD) + ".." + std::to_string(maxD));
  EXPECT_TRUE(GuardsClean());
}
