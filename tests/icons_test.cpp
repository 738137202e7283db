// The icon generator: every size at its size, a tile whose corners are
// see-through and whose middle is not, and the same bytes on every run.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 192, 256, 512};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

bool ReadRgba(const fs::path& path, Rgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = int(png.width);
  image.height = int(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

TEST(Icons, EverySizeIsATileWithSeeThroughCorners) {
  const fs::path dir = fs::path(FARHAVEN_BUILD_DIR) / "generated" / "icons";
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    Rgba icon;
    ASSERT_TRUE(ReadRgba(dir / ("farhaven-" + std::to_string(size) + ".png"), icon));
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(icon.at(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255);
    EXPECT_EQ(icon.at(size / 2, 2 * size / 5)[3], 255);
    // The letter's light face and the dark ground are both there.
    int light = 0, dark = 0;
    for (size_t i = 0; i < icon.pixels.size(); i += 4) {
      if (icon.pixels[i + 3] != 255) continue;
      light += icon.pixels[i] > 180;
      dark += icon.pixels[i] < 60;
    }
    EXPECT_GT(light, size * size / 20);
    EXPECT_GT(dark, size * size / 4);
  }
  const std::string svg = ReadBytes(dir / "farhaven.svg");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("<path id=\"letter\" d=\"M"), std::string::npos);
}

TEST(Icons, GeneratorRepeatsItselfExactly) {
  const fs::path dir = fs::temp_directory_path() / ("farhaven-icons-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string command = std::string("\"") + FARHAVEN_MAKE_ICONS + "\" \"" + dir.string() +
                              "\" \"" + FARHAVEN_CONDENSED_BOLD_FONT + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> names = {"farhaven.svg"};
  for (int size : kSizes) names.push_back("farhaven-" + std::to_string(size) + ".png");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string again = ReadBytes(dir / name);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again, ReadBytes(fs::path(FARHAVEN_BUILD_DIR) / "generated" / "icons" / name));
  }
  fs::remove_all(dir);
}

}  // namespace
