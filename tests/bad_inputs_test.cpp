// The bad inputs of the whole program, through farhaven-render: missing and
// corrupt linked files, broken modules, too little memory for a file, outputs
// that cannot be written. Each ends with its one clear line and exit code.
// (Bad options: render_test.cpp; a budget too small for each block of the
// loading: startup_test.cpp; broken packed streams and directories in process:
// load_file_test.cpp.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace {

namespace fs = std::filesystem;

const std::string kRenderer = FARHAVEN_BUILD_DIR "/farhaven-render";
const std::string kPack = FARHAVEN_BUILD_DIR "/farhaven-pack";
const std::string kNotFound = "    \xE2\x96\xA0 File Not Found : ";
const std::string kCorrupt = "    \xE2\x96\xA0 File Corrupt : ";
const std::string kClosingStart = "The Harvane GrOuP Was Proud To Present To You...";

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int exitCode = -1;
  std::string out, err, timeline;
};

// `command` in `dir` through the shell, stopped after a minute (exit 124).
Outcome Shell(const fs::path& dir, const std::string& command) {
  std::string line =
      "cd '" + dir.string() + "' && timeout 60 " + command + " >stdout.txt 2>stderr.txt";
  int status = std::system(line.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadWhole(dir / "stdout.txt");
  o.err = ReadWhole(dir / "stderr.txt");
  return o;
}

Outcome Render(const fs::path& dir, const std::string& args) {
  fs::remove(dir / "timeline.json");
  Outcome o = Shell(dir, "'" + kRenderer + "' --hold-frames 0 --timeline timeline.json " + args);
  o.timeline = ReadWhole(dir / "timeline.json");
  return o;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The renderer's linked files, unpacked once, and images made from them.
class BadInputs : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::path(testing::TempDir()) / "farhaven-bad-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work = pattern;
    fs::create_directories(work / "assets");
    Outcome unpack = Shell(work, "'" + kPack + "' unpack '" + kRenderer + "' -o assets");
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    ASSERT_TRUE(fs::exists(work / "assets" / "FHV7SHIT.MOD")) << "the module is not linked";
    WriteWhole(work / "program", "not a program");
  }
  static void TearDownTestSuite() { fs::remove_all(work); }

  // A linked image of every asset, with `name` replaced by `bytes` (or left
  // out when `bytes` is empty).
  static std::string ImageWith(const std::string& image, const std::string& name,
                               const std::string& bytes) {
    fs::path changed = work / ("changed-" + image);
    fs::remove_all(changed);
    fs::create_directories(changed);
    std::string files;
    for (const auto& entry : fs::directory_iterator(work / "assets")) {
      std::string file = entry.path().filename().string();
      fs::path use = entry.path();
      if (file == name) {
        if (bytes.empty()) continue;
        use = changed / file;
        WriteWhole(use, bytes);
      }
      files += " '" + use.string() + "'";
    }
    Outcome link = Shell(work, "'" + kPack + "' link program -o '" + image + "'" + files);
    EXPECT_EQ(link.exitCode, 0) << link.err;
    return image;
  }

  // A copy of the renderer whose header of `name` has lost its "EOS" signature.
  // (A changed byte inside a stream is not noticed: the CRC is not verified
  // when loading.)
  static std::string RendererWithCorrupt(const std::string& image, const std::string& name) {
    Outcome list = Shell(work, "'" + kPack + "' list '" + kRenderer + "'");
    std::istringstream lines(list.out);
    std::string entry, offset;
    while (lines >> entry >> offset) {
      std::string rest;
      std::getline(lines, rest);
      if (entry != name) continue;
      std::string bytes = ReadWhole(kRenderer);
      bytes[std::stoul(offset) + 6] = 'X';
      WriteWhole(work / image, bytes);
      return image;
    }
    ADD_FAILURE() << name << " is not linked into the renderer";
    return image;
  }

  static std::string Module() { return ReadWhole(work / "assets" / "FHV7SHIT.MOD"); }

  // The object's points with one more, at (x, y, z), after the others.
  static std::string PointsWith(int32_t x, int32_t y, int32_t z) {
    std::string points = ReadWhole(work / "assets" / "HRMOBI03.PTS");
    uint16_t count = uint16_t(uint8_t(points[0]) | uint8_t(points[1]) << 8);
    std::string record(16, '\0');
    for (int c = 0; c < 3; ++c) {
      uint32_t v = uint32_t(c == 0 ? x : c == 1 ? y : z);
      for (int b = 0; b < 4; ++b) record[4 * c + b] = char(v >> (8 * b));
    }
    points.insert(2 + 16 * size_t(count), record);
    points[0] = char(uint8_t(count + 1));
    points[1] = char(uint8_t((count + 1) >> 8));
    return points;
  }

  // The smallest --memory budget with which the run in `dir` gets past its
  // loading.
  static uint64_t LoadingBudget(const std::string& args, const fs::path& dir = work) {
    uint64_t low = 0, high = 1u << 22;  // low fails, high succeeds
    while (high - low > 1) {
      uint64_t mid = (low + high) / 2;
      Outcome o = Render(dir, args + " --memory " + std::to_string(mid));
      (o.timeline.find("\"OpeningSweep\"") != std::string::npos ? high : low) = mid;
    }
    return high;
  }

  static fs::path work;
};

fs::path BadInputs::work;

struct Case {
  const char* what;
  std::function<std::string()> assets;  // the --assets file, or "" for the renderer's own
  std::string args;
  int exitCode;
  std::string lastLine;  // how stdout ends
  bool graphics;         // whether the run got to the opening sweep
};

TEST_F(BadInputs, EachEndsWithItsLineAndExitCode) {
  const std::vector<Case> cases = {
      {"no assets at all",
       [] {
         WriteWhole(work / "plain.bin", "no directory");
         return "plain.bin";
       },
       "--no-sound", 1, kNotFound + "TABLEAU.DAT\r\n", false},
      {"a corrupt linked picture", [] { return RendererWithCorrupt("bad-picture", "TABLEAU.DAT"); },
       "--no-sound", 1, kCorrupt + "TABLEAU.DAT\r\n", false},
      {"a one-byte linked picture", [] { return ImageWith("short-picture", "TABLEAU.DAT", "x"); },
       "--no-sound", 1, kCorrupt + "TABLEAU.DAT\r\n", false},
      {"a linked small font one byte short",
       [] {
         std::string font = ReadWhole(work / "assets" / "FONT2.DAT");
         return ImageWith("short-font", "FONT2.DAT", font.substr(0, font.size() - 1));
       },
       "--no-sound", 1, kCorrupt + "FONT2.DAT\r\n", false},
      {"a corrupt large font (loaded after the others)",
       [] { return RendererWithCorrupt("bad-font", "FONT.DAT"); }, "--no-sound", 1,
       kCorrupt + "FONT.DAT\r\n", false},
      {"no module among the linked files",
       [] { return ImageWith("no-module", "FHV7SHIT.MOD", ""); }, "", 1,
       kNotFound + "FHV7SHIT.MOD\r\n", false},
      {"a module corrupt in its packing",
       [] { return RendererWithCorrupt("bad-module", "FHV7SHIT.MOD"); }, "", 1,
       kCorrupt + "FHV7SHIT.MOD\r\n", false},
      // A failed ModuleLoad takes the orderly shut-down: the closing text and
      // its sweep, exit code 0.
      {"a truncated module",
       [] { return ImageWith("cut-module", "FHV7SHIT.MOD", Module().substr(0, 3000)); }, "", 0, "",
       false},
      {"a module with 33 channels",
       [] {
         std::string m = Module();
         m.replace(1080, 4, "33CH");
         return ImageWith("wide-module", "FHV7SHIT.MOD", m);
       },
       "", 0, "", false},
      // Without a sound card the module is never read.
      {"a corrupt module without a sound card",
       [] { return RendererWithCorrupt("bad-module", "FHV7SHIT.MOD"); }, "--no-sound --key 700", 0,
       "", true},
      // Values the intro indexes or divides with, outside their layout.
      {"a point whose projection would divide -2^31 by -1",
       [] {
         return ImageWith("far-point", "HRMOBI03.PTS", PointsWith(2136830635, 0, -1660646146));
       },
       "--no-sound --key 700", 1, kCorrupt + "HRMOBI03.PTS\r\n", false},
      {"a point one past the largest coordinate",
       [] { return ImageWith("past-point", "HRMOBI03.PTS", PointsWith(0, -357912661, 0)); },
       "--no-sound --key 700", 1, kCorrupt + "HRMOBI03.PTS\r\n", false},
      {"a point at the largest coordinates, drawn through the whole scene",
       [] {
         return ImageWith("edge-point", "HRMOBI03.PTS",
                          PointsWith(357912660, -357912660, -357912660));
       },
       "--no-sound --key 700", 0, "", true},
      {"a ripple map of bytes past the wave table's 128 columns",
       [] { return ImageWith("deep-land", "LAND.DAT", std::string(32 * 160, '\xFF')); },
       "--no-sound --key 700", 1, kCorrupt + "LAND.DAT\r\n", false},
      // The map's bytes are columns of a 128-column table: 127 is the last.
      {"a ripple map with a byte of 128",
       [] {
         std::string land = ReadWhole(work / "assets" / "LAND.DAT");
         land[100] = char(128);
         return ImageWith("land-128", "LAND.DAT", land);
       },
       "--no-sound --key 700", 1, kCorrupt + "LAND.DAT\r\n", false},
      {"a ripple map with a byte of 127",
       [] {
         std::string land = ReadWhole(work / "assets" / "LAND.DAT");
         land[100] = char(127);
         return ImageWith("land-127", "LAND.DAT", land);
       },
       "--no-sound --key 700", 0, "", true},
      {"a --wav that cannot be written", [] { return ""; }, "--no-sound --wav /nonexistent/x.wav",
       3, "", false},
      {"a --frames folder that cannot be made",
       [] {
         WriteWhole(work / "a-file", "");
         return "";
       },
       "--no-sound --frames a-file/frames", 3, "", false},
  };
  for (const Case& c : cases) {
    std::string assets = c.assets();
    Outcome o = Render(work, c.args + (assets.empty() ? "" : " --assets '" + assets + "'"));
    EXPECT_EQ(o.exitCode, c.exitCode) << c.what << "\n" << o.out << o.err;
    if (c.exitCode == 3) {
      // The renderer's own failure: one line on stderr before the run starts.
      EXPECT_EQ(o.out, "") << c.what;
      EXPECT_EQ(o.err.rfind("farhaven-render: ", 0), 0u) << c.what << ": " << o.err;
      continue;
    }
    EXPECT_EQ(o.err, "") << c.what;
    bool graphics = o.timeline.find("\"OpeningSweep\"") != std::string::npos;
    EXPECT_EQ(graphics, c.graphics) << c.what << "\n" << o.timeline;
    if (!c.lastLine.empty()) {
      EXPECT_TRUE(EndsWith(o.out, c.lastLine)) << c.what << ": " << o.out;
      EXPECT_EQ(o.out.find("\xE2\x96\xA0 File", 0), o.out.rfind("\xE2\x96\xA0 File"))
          << c.what << ": one failure line";
    } else {
      // A run that reached its end: the closing text, then its sweep.
      EXPECT_NE(o.out.find(kClosingStart), std::string::npos) << c.what << ": " << o.out;
      EXPECT_EQ(o.out.find("File Not Found"), std::string::npos) << c.what;
      EXPECT_NE(o.timeline.find("\"ClosingSweep\""), std::string::npos) << c.what;
    }
  }
}

// Separate files (an --assets file without a directory) that are shorter than
// what the intro reads: empty, cut, or packed with a damaged signature, which
// makes them plain files of the packed length.
TEST_F(BadInputs, ShortSeparateFilesAreCorrupt) {
  fs::path packed = work / "packed";
  fs::create_directories(packed);
  Outcome pack = Shell(work, "'" + kPack + "' pack -o packed assets/FONT2.DAT");
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  std::string damaged = ReadWhole(packed / "FONT2.DAT");
  damaged[6] = 'X';
  const std::pair<std::string, std::string> cases[] = {
      {"LAND.DAT", ""},
      {"TABLEAU.DAT", ReadWhole(work / "assets" / "TABLEAU.DAT").substr(0, 1000)},
      {"FONT2.DAT", damaged},
  };
  for (const auto& [name, bytes] : cases) {
    fs::path dir = work / "separate";
    fs::remove_all(dir);
    fs::copy(work / "assets", dir);
    WriteWhole(dir / name, bytes);
    Outcome o = Render(dir, "--no-sound --assets '" + (work / "program").string() + "'");
    EXPECT_EQ(o.exitCode, 1) << name << "\n" << o.out << o.err;
    EXPECT_TRUE(EndsWith(o.out, kCorrupt + name + "\r\n")) << name << ": " << o.out;
  }
}

// A file whose block cannot be taken is a file that cannot be loaded: the run
// stops in LoadFile with its line and code 1 (a block of the loading itself
// takes the orderly shut-down instead, startup_test.cpp). One byte short of
// what the loading needs is short for the last file: the large font, or with
// sound the module (its size and the player's 64 KB on top).
TEST_F(BadInputs, TooLittleMemoryForTheLastFileStopsWithItsName) {
  for (const auto& [args, name] : std::vector<std::pair<std::string, std::string>>{
           {"--no-sound --key 700", "FONT.DAT"}, {"--key 700", "FHV7SHIT.MOD"}}) {
    uint64_t budget = LoadingBudget(args);
    Outcome o = Render(work, args + " --memory " + std::to_string(budget - 1));
    EXPECT_EQ(o.exitCode, 1) << args << ", budget " << budget - 1;
    EXPECT_TRUE(EndsWith(o.out, kNotFound + name + "\r\n")) << args << ": " << o.out;
    EXPECT_EQ(o.err, "");
  }
}

// Without --memory the budget is the default one: a separate file one byte
// more than what is left of it is not found, and is never read (a sparse
// file of gigabytes the same); one that fits is read.
TEST_F(BadInputs, AFileOverTheDefaultBudgetIsNotFound) {
  fs::path dir = work / "budget";
  fs::remove_all(dir);
  fs::copy(work / "assets", dir);
  fs::copy(work / "program", dir / "program");
  const std::string args = "--no-sound --key 700 --assets program";
  // The large font is the last file loaded: the rest of the loading takes this.
  uint64_t before = LoadingBudget(args, dir) - fs::file_size(dir / "FONT.DAT");
  const std::pair<uint64_t, bool> cases[] = {{kDefaultMemoryBudget - before + 1, false},
                                             {uint64_t(3) << 30, false},
                                             {kDefaultMemoryBudget - before, true}};
  for (const auto& [size, fits] : cases) {
    fs::resize_file(dir / "FONT.DAT", size);  // sparse: nothing of it is on the disk
    Outcome o = Render(dir, args);
    bool notFound = EndsWith(o.out, kNotFound + "FONT.DAT\r\n");
    EXPECT_EQ(notFound, !fits) << size << " bytes: " << o.out;
    if (!fits) {
      EXPECT_EQ(o.exitCode, 1) << size;
    }
  }
}

}  // namespace
