// LoadFile and LoadSeparateFile: linked files, separate files, and every way a
// load can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "farhaven-pack/pack_tool.h"
#include "formats/packed/packed_file.h"
#include "packed_test_util.h"
#include "pc/files.h"
#include "pc/services.h"
#include "platform_seam.h"

using namespace packed_test;
namespace fs = std::filesystem;

namespace {

class LoadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ScratchFolder("load_file");
    land = PictureBytes(64000, 1);
    waves = TextBytes(3000, 2);
    palette = RandomBytes(768, 3);
  }
  void TearDown() override {
    SetAssetSource(nullptr);
    fs::remove_all(folder);
  }

  // An "executable" with LAND.DAT, WAVES.DAT and HRVNEW2.PAL linked on.
  std::vector<uint8_t> LinkedImage() {
    std::vector<uint8_t> image;
    PackError error;
    EXPECT_TRUE(LinkImage(RandomBytes(5000, 4), {"assets/land.dat", "Waves.dat", "HRVNEW2.PAL"},
                          {land, waves, palette}, image, &error))
        << error.reason;
    return image;
  }
  std::string Use(const std::vector<uint8_t>& image, const char* name = "image.bin") {
    std::string path = (folder / name).string();
    WriteBytes(path, image);
    SetAssetSource(path.c_str());
    return path;
  }
  std::vector<uint8_t> Loaded(const char* name) {
    uint32_t size = 0;
    uint8_t* block = LoadFile(name, &size);
    return {block, block + size};
  }
  // The line LoadFile prints before it ends the program with code 1.
  std::string FailureLine(const std::string& name) {
    std::string printed = (folder / "printed.txt").string();
    std::fflush(stdout);
    EXPECT_EXIT(
        {
          std::freopen(printed.c_str(), "w", stdout);
          LoadFile(name.c_str());
        },
        ::testing::ExitedWithCode(1), "")
        << name;
    std::vector<uint8_t> text = ReadBytes(printed);
    return {text.begin(), text.end()};
  }
  static std::string Upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
  }

  fs::path folder;
  std::vector<uint8_t> land, waves, palette;
};

TEST_F(LoadFileTest, FindsLinkedFilesByName) {
  Use(LinkedImage());
  EXPECT_EQ(Loaded("Land.dat"), land);
  EXPECT_EQ(Loaded("C:\\FARHAVEN\\LAND.DAT"), land);
  EXPECT_EQ(Loaded("waves.dat"), waves);
  // Extra bytes go into the block; the size reported is still the file's own.
  PlatformSeam seam;  // records the blocks taken
  uint32_t size = 0;
  uint8_t* block = LoadFileWithExtra("hrvnew2.pal", &size, 65536);
  EXPECT_EQ(std::vector<uint8_t>(block, block + size), palette);
  EXPECT_EQ(seam.calls, std::vector<std::string>{"alloc " + std::to_string(768 + 65536)});
}

TEST_F(LoadFileTest, SeparateFilesWithoutADirectory) {
  Use(RandomBytes(3000, 9));  // an executable with nothing linked
  std::vector<uint8_t> packed;
  ASSERT_TRUE(MakePackedFile(land.data(), land.size(), PackedSignature::kSeparate, packed));
  WriteBytes(folder / "Land.Dat", packed);
  WriteBytes(folder / "waves.dat", waves);
  std::vector<uint8_t> linkedHeader;  // "EOS" outside an executable means nothing: plain
  ASSERT_TRUE(
      MakePackedFile(palette.data(), palette.size(), PackedSignature::kLinked, linkedHeader));
  WriteBytes(folder / "PAL.BIN", linkedHeader);
  WriteBytes(folder / "tiny", {1, 2, 3});

  // Found without regard to case, as on DOS.
  EXPECT_EQ(Loaded((folder / "LAND.DAT").c_str()), land);
  EXPECT_EQ(Loaded((folder / "land.dat").c_str()), land);
  EXPECT_EQ(Loaded((folder / "Waves.DAT").c_str()), waves);
  EXPECT_EQ(Loaded((folder / "pal.bin").c_str()), linkedHeader);
  EXPECT_EQ(Loaded((folder / "TINY").c_str()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(LoadFileTest, SecondEntryPointAlwaysOpensSeparateFilesAndReportsFailure) {
  Use(LinkedImage());
  std::vector<uint8_t> module = RandomBytes(20000, 5), packed;
  module.insert(module.end(), 20000, 0);
  ASSERT_TRUE(MakePackedFile(module.data(), module.size(), PackedSignature::kSeparate, packed));
  WriteBytes(folder / "SONG.MOD", packed);
  WriteBytes(folder / "plain.mod", module);
  std::vector<uint8_t> broken = packed;
  broken.resize(broken.size() / 2);
  WriteBytes(folder / "broken.mod", broken);

  uint32_t size = 0;
  uint8_t* block = LoadSeparateFile((folder / "song.mod").c_str(), &size, 65536);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(block, block + size), module);
  block = LoadSeparateFile((folder / "PLAIN.MOD").c_str(), &size, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(block, block + size), module);

  // A linked name is not a separate file; a missing or broken one is a failure.
  EXPECT_EQ(LoadSeparateFile("LAND.DAT", &size, 0), nullptr);
  EXPECT_EQ(LoadSeparateFile((folder / "missing.mod").c_str(), &size, 0), nullptr);
  EXPECT_EQ(LoadSeparateFile((folder / "broken.mod").c_str(), &size, 0), nullptr);
  EXPECT_EQ(LoadSeparateFile("", &size, 0), nullptr);
  EXPECT_EQ(LoadSeparateFile(folder.c_str(), &size, 0), nullptr);  // a folder
}

// Malformed images for the failure cases: the linked image with one thing broken.
std::vector<uint8_t> WithEntryCount(std::vector<uint8_t> image, uint8_t count) {
  uint32_t header = ReadLe32(image.data() + image.size() - 4);
  image[header + 4] = count;
  return image;
}

TEST_F(LoadFileTest, EveryFailureEndsWithItsLine) {
  const std::string notFound = "    \xE2\x96\xA0 File Not Found : ";
  const std::string corrupt = "    \xE2\x96\xA0 File Corrupt : ";
  std::vector<uint8_t> image = LinkedImage();

  Use(image);
  WriteBytes(folder / "EXTRA.DAT", {1, 2, 3});  // not looked for: there is a directory
  EXPECT_EQ(FailureLine("c:\\data\\missing.dat"), notFound + "C:\\DATA\\MISSING.DAT\r\n");
  EXPECT_EQ(FailureLine((folder / "EXTRA.DAT").string()),
            notFound + Upper((folder / "EXTRA.DAT").string()) + "\r\n");
  EXPECT_EQ(FailureLine(""), notFound + "\r\n");

  // An entry whose offset does not lead to an "EOS" header.
  std::vector<uint8_t> noEos = image;
  noEos[5000 + 6] = 'X';  // LAND.DAT's header, right after the executable
  Use(noEos);
  EXPECT_EQ(FailureLine("land.dat"), corrupt + "LAND.DAT\r\n");
  EXPECT_EQ(Loaded("waves.dat"), waves);  // the others still load

  // A stream that copies from before the start of its file.
  std::vector<uint8_t> badStream = RandomBytes(100, 6);
  uint8_t header[kPackedHeaderSize];
  AssembledStream s = Assemble({Bits("1"), Byte('a'), Bits("00"), Byte(250), Bits("0")});
  WritePackedHeader(header, {PackedSignature::kLinked, uint16_t(s.bytes.size()), 0, 10});
  badStream.insert(badStream.end(), header, header + kPackedHeaderSize);
  badStream.insert(badStream.end(), s.bytes.begin(), s.bytes.end());
  std::vector<uint8_t> dir =
      WriteLinkedDirectory({{"BAD.DAT", 10, 100}}, uint32_t(badStream.size()));
  badStream.insert(badStream.end(), dir.begin(), dir.end());
  Use(badStream);
  EXPECT_EQ(FailureLine("bad.dat"), corrupt + "BAD.DAT\r\n");

  // Directories that cannot be right.
  Use(WithEntryCount(image, 65));
  EXPECT_EQ(FailureLine("land.dat"), corrupt + "LAND.DAT\r\n");
  Use(WithEntryCount(image, 64));  // the entries would run past the end of the file
  EXPECT_EQ(FailureLine("land.dat"), corrupt + "LAND.DAT\r\n");

  // Separate files.
  Use(RandomBytes(100, 7));
  std::vector<uint8_t> packed;
  ASSERT_TRUE(MakePackedFile(land.data(), land.size(), PackedSignature::kSeparate, packed));
  packed.resize(packed.size() - 100);
  WriteBytes(folder / "cut.dat", packed);
  EXPECT_EQ(FailureLine((folder / "cut.dat").string()),
            corrupt + Upper((folder / "cut.dat").string()) + "\r\n");
  EXPECT_EQ(FailureLine((folder / "gone.dat").string()),
            notFound + Upper((folder / "gone.dat").string()) + "\r\n");
  EXPECT_EQ(FailureLine(""), notFound + "\r\n");

  // The file the directory is read from is not there.
  std::string missing = (folder / "no-such-executable").string();
  SetAssetSource(missing.c_str());
  EXPECT_EQ(FailureLine("land.dat"), notFound + missing + "\r\n");
}

}  // namespace
