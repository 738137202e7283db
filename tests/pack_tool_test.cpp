// farhaven-pack, run as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "formats/packed/packed_file.h"
#include "packed_test_util.h"

using namespace packed_test;
namespace fs = std::filesystem;

namespace {

const std::string kTool = FARHAVEN_BUILD_DIR "/farhaven-pack";

struct ToolRun {
  int code;
  std::string out, err;
};

class PackToolTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = ScratchFolder("pack_tool"); }
  void TearDown() override { fs::remove_all(folder); }

  ToolRun Run(const std::vector<std::string>& args, const std::string& program = kTool) {
    std::string command = "'" + program + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    std::string out = (folder / "stdout").string(), err = (folder / "stderr").string();
    command += " >'" + out + "' 2>'" + err + "' </dev/null";
    int status = std::system(command.c_str());
    auto text = [](const std::string& path) {
      std::vector<uint8_t> b = ReadBytes(path);
      return std::string(b.begin(), b.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
  }
  std::string Path(const std::string& name) { return (folder / name).string(); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& data) {
    fs::create_directories((folder / name).parent_path());
    WriteBytes(folder / name, data);
    return Path(name);
  }
  // An executable image whose directory holds `names`, each a copy of one
  // small packed file.
  std::string ImageWithNames(const std::string& file, const std::vector<const char*>& names) {
    std::vector<uint8_t> image(64, 0x90), packed, data = TextBytes(500, 1);
    std::vector<DirectoryRecord> records;
    for (const char* name : names) {
      EXPECT_TRUE(MakePackedFile(data.data(), data.size(), PackedSignature::kLinked, packed));
      records.push_back({name, uint32_t(data.size()), uint32_t(image.size())});
      image.insert(image.end(), packed.begin(), packed.end());
    }
    std::vector<uint8_t> dir = WriteLinkedDirectory(records, uint32_t(image.size()));
    image.insert(image.end(), dir.begin(), dir.end());
    return Write(file, image);
  }

  fs::path folder;
};

std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

TEST_F(PackToolTest, LinkListAndUnpackRoundTrip) {
  struct Asset {
    std::string path, name;
    std::vector<uint8_t> data;
  };
  const std::vector<Asset> assets = {
      {"src/land.dat", "LAND.DAT", PictureBytes(64000, 1)},
      {"src/Waves.dat", "WAVES.DAT", TextBytes(5000, 2)},
      {"src/HRVNEW2.PAL", "HRVNEW2.PAL", RandomBytes(768, 3)},
      {"src/empty.bin", "EMPTY.BIN", {}},
      {"src/sincos.rot", "SINCOS.ROT", PictureBytes(150000, 4)},
  };
  std::vector<std::string> args = {"link", kTool, "-o", Path("linked")};
  for (const Asset& a : assets) args.push_back(Write(a.path, a.data));
  ToolRun linked = Run(args);
  ASSERT_EQ(linked.code, 0) << linked.err;
  EXPECT_EQ(linked.err, "");

  // The linked tool still runs, and lists its own directory.
  ToolRun list = Run({"list", Path("linked")}, Path("linked"));
  ASSERT_EQ(list.code, 0) << list.err;
  auto lines = Lines(list.out);
  ASSERT_EQ(lines.size(), assets.size());
  uint64_t offset = fs::file_size(kTool);
  for (size_t i = 0; i < assets.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 5u);
    EXPECT_EQ(lines[i][0], assets[i].name);
    EXPECT_EQ(lines[i][1], std::to_string(offset));  // back to back after the program
    EXPECT_EQ(lines[i][3], std::to_string(assets[i].data.size()));
    EXPECT_EQ(lines[i][4], "ok");
    offset += kPackedHeaderSize + std::stoul(lines[i][2]);
  }

  ToolRun all = Run({"unpack", Path("linked"), "-o", Path("out")});
  ASSERT_EQ(all.code, 0) << all.err;
  for (const Asset& a : assets) EXPECT_EQ(ReadBytes(folder / "out" / a.name), a.data) << a.name;

  ToolRun some =
      Run({"unpack", Path("linked"), "-o", Path("some"), "waves.dat", "C:\\x\\land.dat"});
  ASSERT_EQ(some.code, 0) << some.err;
  EXPECT_EQ(ReadBytes(folder / "some" / "WAVES.DAT"), assets[1].data);
  EXPECT_EQ(ReadBytes(folder / "some" / "LAND.DAT"), assets[0].data);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "some"), fs::directory_iterator()), 2);
}

TEST_F(PackToolTest, PackWritesSeparateFilesThatUnpackAgain) {
  std::vector<uint8_t> picture = PictureBytes(64000, 5), text = TextBytes(9000, 6);
  ToolRun pack = Run(
      {"pack", "-o", Path("packed"), Write("in/land.dat", picture), Write("in/CREDITS.TXT", text)});
  ASSERT_EQ(pack.code, 0) << pack.err;
  std::vector<uint8_t> land = ReadBytes(folder / "packed" / "land.dat");
  ASSERT_GE(land.size(), kPackedHeaderSize);
  PackedHeader h = ReadPackedHeader(land.data());
  EXPECT_EQ(h.signature, PackedSignature::kSeparate);
  EXPECT_EQ(h.unpackedSize, picture.size());
  EXPECT_EQ(h.streamLength, land.size() - kPackedHeaderSize);
  EXPECT_LT(land.size(), picture.size() / 4);

  ToolRun unpack = Run({"unpack", Path("packed/land.dat"), "-o", Path("back")});
  ASSERT_EQ(unpack.code, 0) << unpack.err;
  EXPECT_EQ(ReadBytes(folder / "back" / "land.dat"), picture);
  // A plain file is written as it is.
  ToolRun plain = Run({"unpack", Path("in/CREDITS.TXT"), "-o", Path("back")});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(ReadBytes(folder / "back" / "CREDITS.TXT"), text);
}

TEST_F(PackToolTest, FailuresNameTheFileInOneLine) {
  std::vector<uint8_t> small = TextBytes(100, 7);
  std::string plain = Write("plain.bin", small);
  std::vector<std::string> many = {"link", Write("exe", small), "-o", Path("many")};
  for (int i = 0; i < 65; ++i) many.push_back(Write("many/F" + std::to_string(i), small));

  // A linked entry whose stream copies from before its start.
  std::vector<uint8_t> image(10, 0);
  uint8_t header[kPackedHeaderSize];
  AssembledStream bad = Assemble({Bits("1"), Byte('a'), Bits("00"), Byte(200), Bits("0")});
  WritePackedHeader(header, {PackedSignature::kLinked, uint16_t(bad.bytes.size()), 0, 3});
  image.insert(image.end(), header, header + kPackedHeaderSize);
  image.insert(image.end(), bad.bytes.begin(), bad.bytes.end());
  std::vector<uint8_t> dir = WriteLinkedDirectory({{"BAD.DAT", 3, 10}}, uint32_t(image.size()));
  image.insert(image.end(), dir.begin(), dir.end());
  std::string badStream = Write("badstream", image);
  std::vector<uint8_t> crowded = ReadBytes(ImageWithNames("crowded", {"A.DAT"}));
  crowded[ReadLe32(crowded.data() + crowded.size() - 4) + 4] = 65;
  std::string tooMany = Write("crowded", crowded);

  // Separate packed files whose streams fail each way the decoder tells apart.
  auto separate = [&](const std::string& name, const std::vector<uint8_t>& stream, uint32_t size) {
    std::vector<uint8_t> file(kPackedHeaderSize);
    WritePackedHeader(file.data(), {PackedSignature::kSeparate, uint16_t(stream.size()),
                                    PackedCrc(stream.data(), stream.size()), size});
    file.insert(file.end(), stream.begin(), stream.end());
    return Write(name, file);
  };
  const std::vector<uint8_t> abc = {0x77, 0x04, 0x61, 0x62, 0x63, 0xFD, 0xFF};
  std::string overrun = separate("overrun.dat", abc, 2);
  std::string shortOf = separate("short.dat", abc, 10);
  std::string cut = separate("cut.dat", {abc.begin(), abc.begin() + 6}, 9);

  struct Case {
    std::vector<std::string> args;
    std::string subject, reason;
  };
  const std::vector<Case> cases = {
      {{"unpack", overrun, "-o", Path("x")}, overrun, "the stream runs past the unpacked size"},
      {{"unpack", shortOf, "-o", Path("x")}, shortOf, "the stream ends short of the unpacked size"},
      {{"unpack", cut, "-o", Path("x")}, cut, "the stream ends before its end token"},
      {{"list", Path("missing")}, Path("missing"), "cannot open"},
      {{"list", plain}, plain, "no linked directory"},
      {{"list", tooMany}, tooMany, "more than 64 entries"},
      {{"unpack", badStream, "-o", Path("x")},
       badStream,
       "entry BAD.DAT: the stream copies from before the start of the file"},
      {{"unpack", badStream, "-o", Path("x"), "LAND.DAT"}, "LAND.DAT", "not in the directory"},
      {{"unpack", tooMany, "-o", Path("x")}, tooMany, "more than 64 entries"},
      {{"unpack", plain, "-o", Path("x"), "LAND.DAT"}, plain, "no linked directory"},
      {{"link", plain, "-o", Path("y"), Write("a/averylongname.dat", small)},
       Path("a/averylongname.dat"),
       "longer than the 12 characters"},
      {{"link", plain, "-o", Path("y"), Write("a/land.dat", small), Write("b/LAND.DAT", small)},
       Path("b/LAND.DAT"),
       "a file named LAND.DAT is linked already"},
      {{"link", plain, "-o", Path("y"), Write("c/a:b", small)}, Path("c/a:b"), "has a ':'"},
      {{"link", plain, "-o", Path("y"), Write("c/LAND", small), Write("c/LAND.DAT", small)},
       Path("c/LAND.DAT"),
       "the loader would find LAND, linked before it, for LAND.DAT"},
      {{"unpack", ImageWithNames("twice", {"A.DAT", "B.DAT", "A.DAT"}), "-o", Path("x")},
       Path("twice"),
       "the directory has two entries named A.DAT"},
      {{"unpack", Path("twice"), "-o", Path("x"), "b.dat", "a.dat"},
       Path("twice"),
       "the directory has two entries named A.DAT"},
      // A name is shown made safe, never sent to the terminal as it is.
      {{"link", plain, "-o", Path("y"), Write("e\x1B[2Jx", small)},
       Path("e\\x1B[2Jx"),
       "refused entry name with a control character"},
      {{"unpack", ImageWithNames("named", {"LAND.DAT"}), "-o", Path("x"), "LAND.DAT.bak"},
       "LAND.DAT.bak",
       "not in the directory"},
      {{"link", plain, "-o", Path("y"), Path("missing")}, Path("missing"), "cannot open"},
      {many, Path("many/F64"), "more than 64 files"},
      {{"pack", "-o", Path("z"), Write("noise", RandomBytes(70000, 8))},
       Path("noise"),
       "65535 stream bytes"},
      {{"pack", "-o", Path("z"), Write("huge", std::vector<uint8_t>(kMaxUnpackedSize + 1))},
       Path("huge"),
       "more than the 4194303"},
  };
  for (const Case& c : cases) {
    ToolRun r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err.rfind("farhaven-pack: " + c.subject + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder / "y"));
  EXPECT_FALSE(fs::exists(folder / "z"));
}

// The largest file a packed file holds packs; one byte more is refused before
// it is read (sparse files: no 4 MiB written).
TEST_F(PackToolTest, TheLargestFileToPackIsExact) {
  for (uint64_t size : {uint64_t(kMaxUnpackedSize), uint64_t(kMaxUnpackedSize) + 1}) {
    fs::path file = folder / ("sparse-" + std::to_string(size));
    std::ofstream(file).close();
    fs::resize_file(file, size);
    ToolRun r = Run({"pack", "-o", Path("packed"), file.string()});
    if (size == kMaxUnpackedSize) {
      EXPECT_EQ(r.code, 0) << r.err;
      ToolRun back =
          Run({"unpack", (folder / "packed" / file.filename()).string(), "-o", Path("back")});
      EXPECT_EQ(back.code, 0) << back.err;
      EXPECT_EQ(fs::file_size(folder / "back" / file.filename()), size);
    } else {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("4194304 bytes, more than the 4194303"), std::string::npos) << r.err;
    }
  }
}

// What list prints is the directory's names made safe to show, and a stdout
// that cannot take it is a failure.
TEST_F(PackToolTest, ListShowsCraftedNamesEscapedAndFailsOnAFullStdout) {
  std::string image = ImageWithNames("crafted", {"\x1B]0;X\x07", "OK.DAT"});
  ToolRun r = Run({"list", image});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(r.out.rfind("\\x1B]0;X\\x07\t", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nOK.DAT\t"), std::string::npos) << r.out;
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int status = std::system(("'" + kTool + "' list '" + image + "' >/dev/full 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST_F(PackToolTest, UnpackWritesOnlyInsideItsFolder) {
  const std::vector<const char*> names = {"../EVIL", "..", "A/B", "A\\B", "BELL\x07", "."};
  for (const char* name : names) {
    std::string image = ImageWithNames("image", {"GOOD.DAT", name});
    ToolRun r = Run({"unpack", image, "-o", Path("out/inner")});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find("refused entry name"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "out")) << name;  // nothing is written at all
  }
}

// Outputs are created under new names of their own and renamed into place:
// a link at the final name stays, its target replaced by a file renamed over
// it beside the target; a link at a name beside it is left alone, never
// written through; no temporary file is left behind.
TEST_F(PackToolTest, OutputsReplaceTheTargetOfALinkAndNeverWriteThroughOthers) {
  std::string untouched = Write("untouched.txt", TextBytes(50, 9));
  std::string target = Write("elsewhere/target.txt", TextBytes(40, 3));
  std::string image = ImageWithNames("image", {"LAND.DAT", "WAVES.DAT"});
  fs::create_directories(folder / "out");
  fs::create_symlink(untouched, folder / "out" / "LAND.DAT.partial");
  fs::create_symlink(target, folder / "out" / "WAVES.DAT");
  ToolRun r = Run({"unpack", image, "-o", Path("out")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(untouched), TextBytes(50, 9));
  EXPECT_TRUE(fs::is_symlink(folder / "out" / "WAVES.DAT"));
  EXPECT_EQ(ReadBytes(target), TextBytes(500, 1));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder / "out")) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"LAND.DAT", "LAND.DAT.partial", "WAVES.DAT"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "elsewhere"), {}), 1);
}

// Inputs are read only when they are regular files of a size the format can
// hold, checked before reading; outputs that are the same file, an output
// that is an input, or a folder, are refused before anything is written, by
// what the file system says (also through a link or another spelling).
TEST_F(PackToolTest, RefusesInputsAndOutputsThatWouldLoseFiles) {
  std::vector<uint8_t> small = TextBytes(100, 7);
  std::string a = Write("a/x.dat", small), b = Write("b/x.dat", TextBytes(80, 8));
  std::string self = Write("in/self.txt", small), exe = Write("exe", small);
  fs::create_directory_symlink(folder / "in", folder / "also-in");
  std::string sparse = Path("sparse.bin");
  { std::ofstream(sparse, std::ios::binary).put(0); }
  fs::resize_file(sparse, uint64_t(5) << 30);  // 5 GiB, but no blocks: refused at once
  fs::create_directories(folder / "o" / "LAND.DAT");
  std::string image = ImageWithNames("image", {"LAND.DAT"});
  struct Case {
    std::vector<std::string> args;
    std::string subject, reason;
  };
  const std::vector<Case> cases = {
      {{"pack", "-o", Path("o"), a, b}, Path("o/x.dat"), "both " + a + " and " + b},
      {{"pack", "-o", Path("in"), self}, Path("in/self.txt"), "would replace the input"},
      {{"pack", "-o", Path("also-in"), self}, Path("also-in/self.txt"), "would replace the input"},
      {{"link", exe, "-o", exe, a}, exe, "would replace the input"},
      {{"link", exe, "-o", Path("./a/../a/x.dat"), a}, Path("./a/../a/x.dat"), "would replace"},
      {{"unpack", Path("in/self.txt"), "-o", Path("also-in")},
       Path("also-in/self.txt"),
       "would replace the input"},
      {{"unpack", image, "-o", Path("o")}, Path("o/LAND.DAT"), "is a folder"},
      {{"link", exe, "-o", Path("no/such/folder/out"), a}, Path("no/such/folder/out"), "cannot"},
      {{"pack", "-o", Path("o"), sparse}, sparse, "more than the 4194303"},
      {{"link", sparse, "-o", Path("linked"), a}, sparse, "more than the 4294967295"},
      {{"list", "/dev/zero"}, "/dev/zero", "not a regular file"},
      {{"pack", "-o", Path("o"), "/dev/zero"}, "/dev/zero", "not a regular file"},
      {{"list", Path("a")}, Path("a"), "is a folder"},
  };
  for (const Case& c : cases) {
    ToolRun r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.err.rfind("farhaven-pack: " + c.subject + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // Nothing was replaced, and nothing was left beside the files.
  EXPECT_EQ(ReadBytes(a), small);
  EXPECT_EQ(ReadBytes(self), small);
  EXPECT_EQ(ReadBytes(exe), small);
  EXPECT_FALSE(fs::exists(folder / "o" / "x.dat"));
  for (const char* dir : {"a", "in", "o", "."}) {
    for (const auto& e : fs::directory_iterator(folder / dir))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

TEST_F(PackToolTest, BadUsageShowsTheUsage) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"list"},
                                             {"list", "a", "b"},
                                             {"unpack", "a"},
                                             {"pack", "a"},
                                             {"link", "-o", "b"},
                                             {"squash", "a"},
                                             {"list", "-x", "a"}}) {
    ToolRun r = Run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: farhaven-pack"), std::string::npos);
  }
}

TEST_F(PackToolTest, ItsOptionIsReadAsEveryProgramReadsOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"pack", "-o", "a", "-o", "b", "f"}, "farhaven-pack: -o is given twice\n"},
      {{"pack", "f", "-o"}, "farhaven-pack: -o needs a value: DIR\n"},
      {{"pack", "-o", "", "f"}, "farhaven-pack: -o needs a value: DIR\n"},
      {{"list", "--help"}, "farhaven-pack: unknown option \"--help\"\n"},
  };
  for (const Case& c : cases) {
    ToolRun r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: farhaven-pack"), std::string::npos);
  }
  // "-" is an operand (standing for no file here), not an option.
  EXPECT_EQ(Run({"list", "-"}).code, 1);
}

}  // namespace
