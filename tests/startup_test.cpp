// The start-up loading and tables: the load order, the shuffled angle order,
// the doubled pictures, the rotozoom texture, the object blocks and the
// orderly stop when memory runs out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform_seam.h"
#include "present/present.h"
#include "startup/assets.h"

namespace {

// Every file LoadAssets reads, with its size; contents are patterns that tell
// the files apart, and the object files carry N = 380 and F = 571.
std::map<std::string, std::vector<uint8_t>> FixtureFiles() {
  const std::pair<const char*, size_t> sizes[] = {
      {"TABLEAU.DAT", 64000}, {"Land.dat", 5120},      {"Waves.dat", 8192},  {"HRVNEW2.DAT", 16000},
      {"HRVNEW2.PAL", 768},   {"FONT2.DAT", 4224},     {"ZEP.DAT", 7068},    {"TUVA.DAT", 7954},
      {"image.dat", 16000},   {"farhaven.dat", 16000}, {"sincos.rot", 2048}, {"HRMOBI03.PTS", 6082},
      {"HRMOBI03.FAC", 4428}, {"HRMOBI03.NOR", 6064},  {"3DFHV.PAL", 2058}};
  std::map<std::string, std::vector<uint8_t>> files;
  int salt = 0;
  for (auto [name, size] : sizes) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(64 + (i * 7 + i / 160 * 3 + salt) % 192);
    files[name] = data;
    salt += 17;
  }
  files["HRMOBI03.PTS"][0] = 380 & 0xFF;
  files["HRMOBI03.PTS"][1] = 380 >> 8;
  files["HRMOBI03.FAC"][0] = 571 & 0xFF;
  files["HRMOBI03.FAC"][1] = 571 >> 8;
  // The map's bytes are columns of the wave rows, 0 to 127, and the points'
  // coordinates are far inside what the transformation holds, as in a
  // well-formed file.
  for (uint8_t& b : files["Land.dat"]) b &= 0x7F;
  for (size_t k = 0; k < 380; ++k) {
    for (size_t c = 0; c < 3; ++c) files["HRMOBI03.PTS"][2 + 16 * k + 4 * c + 3] = 0;
  }
  // Faces name points 0 to 379, as a well-formed file does.
  for (size_t i = 2; i + 1 < 2 + 6 * 571; i += 2) {
    uint16_t point = uint16_t((i * 37) % 380);
    files["HRMOBI03.FAC"][i] = uint8_t(point);
    files["HRMOBI03.FAC"][i + 1] = uint8_t(point >> 8);
  }
  return files;
}

// The order of the start-up: the opening's letters right after the
// BackBuffer, the object's blocks last.
const std::vector<std::string> kLoadOrder = {
    "alloc 64000",       "alloc 112",        "alloc 96",          "alloc 112",
    "alloc 96",          "load TABLEAU.DAT", "alloc 40960",       "alloc 512",
    "load Land.dat",     "load Waves.dat",   "load HRVNEW2.DAT",  "load HRVNEW2.PAL",
    "alloc 64000",       "load FONT2.DAT",   "load ZEP.DAT",      "load TUVA.DAT",
    "load image.dat",    "alloc 64000",      "alloc 64000",       "load farhaven.dat",
    "alloc 65536",       "load sincos.rot",  "load HRMOBI03.PTS", "load HRMOBI03.FAC",
    "load HRMOBI03.NOR", "load 3DFHV.PAL",   "alloc 6080",        "alloc 64000",
    "alloc 380",         "alloc 24",         "alloc 3040"};

bool LoadWithFixtures(PlatformSeam& seam) {
  seam.files = FixtureFiles();
  ShuffleState = 0;  // as at program start
  return LoadAssets();
}

void ExpectDoubled(const uint8_t* half, const uint8_t* full) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(full[y * 320 + x], half[(y / 2) * 160 + x / 2]) << "column " << x << " row " << y;
    }
  }
}

}  // namespace

// A file shorter than what the intro reads from it, or a drawn face naming a
// point that is not there, ends the run at its load with the corrupt-file
// line and code 1; a file of exactly what is read loads.
TEST(LoadAssets, AFileTooShortForWhatIsReadIsCorrupt) {
  using Change = std::function<void(std::vector<uint8_t>&)>;
  auto cut = [](size_t size) {
    return Change([size](std::vector<uint8_t>& f) { f.resize(size); });
  };
  auto face = [](size_t j, uint16_t point) {
    return Change([j, point](std::vector<uint8_t>& f) {
      f[2 + 6 * j + 4] = uint8_t(point);
      f[2 + 6 * j + 5] = uint8_t(point >> 8);
    });
  };
  struct Case {
    const char* name;
    Change change;
    bool corrupt;
  };
  const Case cases[] = {
      {"TABLEAU.DAT", cut(1), true},
      {"TABLEAU.DAT", cut(63999), true},
      {"Land.dat", cut(5119), true},
      {"Waves.dat", cut(0), true},
      {"HRVNEW2.DAT", cut(15999), true},
      {"HRVNEW2.PAL", cut(767), true},
      {"FONT2.DAT", cut(4223), true},
      {"ZEP.DAT", cut(7067), true},
      {"TUVA.DAT", cut(7953), true},
      {"image.dat", cut(15999), true},
      {"farhaven.dat", cut(15999), true},
      {"sincos.rot", cut(2047), true},
      {"HRMOBI03.PTS", cut(1), true},
      {"HRMOBI03.PTS", cut(2 + 16 * 380 - 1), true},
      {"HRMOBI03.FAC", cut(1), true},
      {"HRMOBI03.FAC", cut(2 + 6 * 531 - 1), true},
      {"3DFHV.PAL", cut(767), true},
      {"FONT.DAT", cut(51 * 272 - 1), true},
      {"HRMOBI03.FAC", face(530, 380), true},
      // Exactly what is read: the undrawn faces and the unread palette rest
      // may be missing, the normals file may be empty.
      {"HRMOBI03.PTS", cut(2 + 16 * 380), false},
      {"HRMOBI03.FAC", cut(2 + 6 * 531), false},
      {"3DFHV.PAL", cut(768), false},
      {"HRMOBI03.NOR", cut(0), false},
      {"FONT.DAT", cut(51 * 272), false},
      {"HRMOBI03.FAC", face(531, 380), false},
  };
  std::string printed =
      (std::filesystem::path(testing::TempDir()) / "farhaven-corrupt.txt").string();
  for (const Case& c : cases) {
    std::fflush(stdout);
    EXPECT_EXIT(
        {
          std::freopen(printed.c_str(), "w", stdout);
          PlatformSeam seam;
          seam.files = FixtureFiles();
          seam.files["FONT.DAT"] = std::vector<uint8_t>(51 * 272 + 2, 64);
          c.change(seam.files[c.name]);
          if (LoadAssets()) LoadAsset("FONT.DAT");
          std::exit(0);
        },
        testing::ExitedWithCode(c.corrupt ? 1 : 0), "")
        << c.name;
    std::ifstream in(printed, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string upper = c.name;
    for (char& ch : upper) ch = char(std::toupper(ch));
    EXPECT_EQ(text, c.corrupt ? "    \xE2\x96\xA0 File Corrupt : " + upper + "\r\n" : "") << c.name;
  }
  std::filesystem::remove(printed);
}

TEST(ShuffleRandom, FirstValuesAfterProgramStart) {
  ShuffleState = 0;
  EXPECT_EQ(ShuffleRandom(255), 79);
  EXPECT_EQ(ShuffleRandom(255), 93);
  EXPECT_EQ(ShuffleRandom(255), 59);
  EXPECT_EQ(ShuffleRandom(255), 124);
}

TEST(LoadAssets, TakesEveryBlockAndFileInTheStartUpOrder) {
  PlatformSeam seam;
  ASSERT_TRUE(LoadWithFixtures(seam));
  EXPECT_EQ(seam.calls, kLoadOrder);

  // The object counts come from the files' first words; the object's blocks
  // for N = 380 are 6,080, 380, 24 and 3,040 bytes (checked in the order above).
  EXPECT_EQ(ObjectPointCount, 380);
  EXPECT_EQ(ObjectFaceCount, 571);
  EXPECT_EQ(ObjectNormalsSize, 6064u);
  EXPECT_EQ(SmallFont[0], seam.files["FONT2.DAT"][0]);
  EXPECT_EQ(TuvaPortrait[7953], seam.files["TUVA.DAT"][7953]);
  EXPECT_EQ(ZepPortrait[7067], seam.files["ZEP.DAT"][7067]);

  // Blocks arrive filled with 0xA5: the pool must have been zeroed.
  const uint8_t* pool = reinterpret_cast<const uint8_t*>(ParticlePool);
  EXPECT_TRUE(std::all_of(pool, pool + 40960, [](uint8_t b) { return b == 0; }));
}

TEST(LoadAssets, AnglePermutationIsTheShuffleOfThreeHundredAndTwentySevenPasses) {
  PlatformSeam seam;
  ASSERT_TRUE(LoadWithFixtures(seam));
  const uint16_t first[] = {56, 174, 119, 209, 167, 156, 161, 91};
  const uint16_t last[] = {12, 160, 38, 232, 186, 179};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AnglePermutation[i], first[i]) << "word " << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AnglePermutation[250 + i], last[i]) << "word " << 250 + i;
  std::vector<uint16_t> sorted(AnglePermutation, AnglePermutation + 256);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);
}

TEST(LoadAssets, DoublesTheHalfPicturesIntoTwoByTwoSquares) {
  PlatformSeam seam;
  ASSERT_TRUE(LoadWithFixtures(seam));
  ExpectDoubled(FlagLogo, FlagPicture);
  ExpectDoubled(seam.files["image.dat"].data(), PlanetPicture);
  ExpectDoubled(seam.files["farhaven.dat"].data(), TitlePicture);

  // One pixel on its own: column 5, row 7 covers columns 10-11 of rows 14-15.
  std::vector<uint8_t> half(16000, 0), full(64000, 9);
  half[7 * 160 + 5] = 200;
  DoublePicture(half.data(), full.data());
  for (int i = 0; i < 64000; ++i) {
    int x = i % 320, y = i / 320;
    bool inside = (x == 10 || x == 11) && (y == 14 || y == 15);
    ASSERT_EQ(full[i], inside ? 200 : 0) << "column " << x << " row " << y;
  }
}

TEST(LoadAssets, RotozoomTextureDropsEveryFifthColumnAndEndsInGround) {
  PlatformSeam seam;
  ASSERT_TRUE(LoadWithFixtures(seam));
  // A picture whose pixel tells its column (and row, to catch a row mix-up).
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) FlagPicture[y * 320 + x] = uint8_t(x + y);
  }
  BuildRotozoomTexture();
  const int sampled[] = {0, 1, 2, 3, 5, 6, 7, 8, 10};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(RotozoomTexture[c], sampled[c]) << "texture column " << c;
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 256; ++c) {
      ASSERT_EQ(RotozoomTexture[r * 256 + c], uint8_t(c * 320 / 256 + r));
    }
  }
  EXPECT_EQ(RotozoomTexture[255], FlagPicture[318]);  // column 255 shows picture column 318
  for (int i = 200 * 256; i < 65536; ++i) ASSERT_EQ(RotozoomTexture[i], 156) << "texel " << i;
}

TEST(LoadAssets, LettersStartTallAndNarrowOneFrameApart) {
  PlatformSeam seam;
  ASSERT_TRUE(LoadWithFixtures(seam));
  const int lengths[] = {14, 12, 14, 12}, bases[] = {40, 50, 33, 50}, rows[] = {15, 60, 105, 170};
  for (int line = 0; line < 4; ++line) {
    ASSERT_EQ(LetterLines[line].text[0], lengths[line]);
    for (int i = 0; i < lengths[line]; ++i) {
      const LetterState& letter = LetterLines[line].letters[i];
      int phase = (lengths[line] - i) % 5;
      EXPECT_EQ(letter.heightStep, -1);
      EXPECT_EQ(letter.widthStep, 1);
      EXPECT_EQ(letter.height, 30 - phase);
      EXPECT_EQ(letter.width, 6 + phase);
      EXPECT_EQ(letter.x, bases[line] + 18 * i);
      EXPECT_EQ(letter.y, rows[line]);
    }
  }
}

TEST(LoadAssets, StopsAtTheFirstBlockThatCannotBeTaken) {
  const uint32_t blocks = uint32_t(std::count_if(
      kLoadOrder.begin(), kLoadOrder.end(), [](auto& c) { return c.rfind("alloc ", 0) == 0; }));
  ASSERT_EQ(blocks, 16u);
  for (uint32_t k = 1; k <= blocks; ++k) {
    PlatformSeam seam;
    seam.failAllocation = k;
    EXPECT_FALSE(LoadWithFixtures(seam)) << "block " << k;
    // Nothing further is loaded or taken after the failed block.
    ASSERT_FALSE(seam.calls.empty());
    EXPECT_EQ(seam.calls.back().rfind("alloc ", 0), 0u) << "block " << k;
    EXPECT_EQ(seam.allocations, k);
    std::vector<std::string> prefix(kLoadOrder.begin(), kLoadOrder.begin() + seam.calls.size());
    EXPECT_EQ(seam.calls, prefix) << "block " << k;
  }
}

namespace {

struct RenderResult {
  int exitCode = -1;  // 124: timed out
  std::string output;
  std::string timeline;
};

RenderResult Render(const std::string& options) {
  namespace fs = std::filesystem;
  // The process id keeps runs of the suite side by side apart.
  std::string timeline = (fs::temp_directory_path() /
                          ("farhaven_startup_timeline-" + std::to_string(getpid()) + ".json"))
                             .string();
  fs::remove(timeline);
  std::string command = "cd '" + fs::temp_directory_path().string() + "' && timeout 60 '" +
                        FARHAVEN_BUILD_DIR "/farhaven-render' " + options + " --timeline '" +
                        timeline + "' 2>&1";
  RenderResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(timeline);
  std::stringstream text;
  text << in.rdbuf();
  result.timeline = text.str();
  fs::remove(timeline);
  return result;
}

}  // namespace

// A machine with too little memory: whichever block of the start-up cannot be
// taken, the run skips the graphics and takes the orderly shut-down.
TEST(LoadAssets, RendererShutsDownInOrderWhenABlockCannotBeTaken) {
  RenderResult probe = Render("--memory 0");
  if (probe.exitCode == 124 || probe.output.find("File Not Found") != std::string::npos ||
      probe.exitCode != 0) {
    GTEST_SKIP() << "farhaven-render does not take --memory yet: " << probe.output;
  }
  // The blocks and the files in their load order; files arrive unpacked, each
  // in a block of its own size, and the object's blocks follow its point
  // count. Blocks after a file that has not been built yet cannot be reached.
  namespace fs = std::filesystem;
  std::vector<std::string> order = kLoadOrder;
  fs::path points = fs::path(FARHAVEN_ASSET_DIR) / "HRMOBI03.PTS";
  if (fs::exists(points)) {
    std::ifstream in(points, std::ios::binary);
    uint32_t n = uint32_t(in.get());
    n |= uint32_t(in.get()) << 8;
    order[order.size() - 5] = "alloc " + std::to_string(n * 16);
    order[order.size() - 3] = "alloc " + std::to_string(n);
    order[order.size() - 1] = "alloc " + std::to_string(n * 8);
  }
  uint32_t before = 0;
  int block = 0;
  for (const std::string& call : order) {
    if (call.rfind("load ", 0) == 0) {
      fs::path file = fs::path(FARHAVEN_ASSET_DIR) / call.substr(5);
      if (!fs::exists(file)) {
        GTEST_SKIP() << "blocks after block " << block << " need " << file << ", not built";
      }
      before += uint32_t(fs::file_size(file));
      continue;
    }
    ++block;
    uint32_t bytes = uint32_t(std::stoul(call.substr(6)));
    uint32_t budget = before + bytes - 1;  // this block is the first that does not fit
    RenderResult run = Render("--memory " + std::to_string(budget));
    EXPECT_EQ(run.exitCode, 0) << "block " << block << ", budget " << budget << "\n" << run.output;
    EXPECT_EQ(run.output.find("File Not Found"), std::string::npos) << "block " << block;
    EXPECT_EQ(run.timeline.find("\"OpeningSweep\""), std::string::npos) << "block " << block;
    EXPECT_NE(run.timeline.find("\"ClosingSweep\""), std::string::npos) << "block " << block;
    before += bytes;
  }
}
