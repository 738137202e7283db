// Frames as PNG files: read back, every pixel has its colour, with red,
// green and blue apart (a palette or pixels whose components all differ).
#include "formats/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name))
      .string();
}

TEST(PngFile, ModeThirteenReadsBackAsItsPaletteColours) {
  // Entry i is (i, 255 - i, i / 2 + 64): red, green and blue differ in every
  // entry that is used.
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[size_t(i) * 3] = uint8_t(i);
    palette[size_t(i) * 3 + 1] = uint8_t(255 - i);
    palette[size_t(i) * 3 + 2] = uint8_t(i / 2 + 64);
  }
  const uint8_t indices[] = {1, 40, 200, 254, 7, 130};  // 3 x 2
  const vga::Picture picture{3, 2, true, indices, palette.data(), nullptr};
  const std::string path = TempPath("palette.png");
  ASSERT_TRUE(headless::WritePng(path, picture));
  headless::PngImage image;
  ASSERT_TRUE(headless::ReadPng(path, &image));
  std::filesystem::remove(path);
  EXPECT_TRUE(image.indexed);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  const std::vector<uint8_t> expected = {1,   254, 64,  40, 215, 84, 200, 55,  164,
                                         254, 1,   191, 7,  248, 67, 130, 125, 129};
  EXPECT_EQ(image.rgb, expected);
}

TEST(PngFile, TextModeReadsBackAsItsPixels) {
  const uint32_t pixels[] = {0x102030, 0xAA5500, 0x0055FF, 0xFFFFFE};  // 2 x 2
  const vga::Picture picture{2, 2, false, nullptr, nullptr, pixels};
  const std::string path = TempPath("rgb.png");
  ASSERT_TRUE(headless::WritePng(path, picture));
  headless::PngImage image;
  ASSERT_TRUE(headless::ReadPng(path, &image));
  std::filesystem::remove(path);
  EXPECT_FALSE(image.indexed);
  const std::vector<uint8_t> expected = {0x10, 0x20, 0x30, 0xAA, 0x55, 0x00,
                                         0x00, 0x55, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(image.rgb, expected);
}

}  // namespace
