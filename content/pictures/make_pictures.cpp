// farhaven-make-pictures: writes the intro's pictures and their palettes.
//
//   farhaven-make-pictures ASSET_DIR INCLUDE_DIR RENDER_DIR
//
// ASSET_DIR receives "TABLEAU.DAT", "image.dat", "HRVNEW2.DAT", "HRVNEW2.PAL",
// "farhaven.dat", "ZEP.DAT" and "TUVA.DAT"; INCLUDE_DIR receives
// "final_palette.inc", the final scene's palette as 768 comma-separated
// numbers for the program's data. RENDER_DIR holds the committed renders of
// the scene files. The output depends only on the inputs.
#include <cstdio>
#include <fstream>
#include <string>

#include "palettes.h"
#include "pictures.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "farhaven-make-pictures: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

std::vector<uint8_t> PaletteBytes(const Palette& p) {
  std::vector<uint8_t> bytes;
  for (const auto& entry : p) bytes.insert(bytes.end(), entry.begin(), entry.end());
  return bytes;
}

std::string PaletteSource(const Palette& p) {
  std::string text;
  for (int e = 0; e < 256; ++e) {
    for (int k = 0; k < 3; ++k) {
      text += std::to_string(p[e][k]);
      if (e < 255 || k < 2) text += (k == 2 && e % 8 == 7) ? ",\n" : ", ";
    }
  }
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: farhaven-make-pictures ASSET_DIR INCLUDE_DIR RENDER_DIR\n");
    return 1;
  }
  const std::string assets = argv[1], include = argv[2], renders = argv[3];

  bool ok = WriteFile(assets + "/TABLEAU.DAT", MakeTableau(renders));
  ok = WriteFile(assets + "/image.dat", MakePlanet(renders)) && ok;
  ok = WriteFile(assets + "/HRVNEW2.DAT", MakeLogo(renders)) && ok;
  ok = WriteFile(assets + "/HRVNEW2.PAL", PaletteBytes(LogoPalette())) && ok;
  ok = WriteFile(assets + "/farhaven.dat", MakeTitle(renders)) && ok;
  ok = WriteFile(assets + "/ZEP.DAT", MakeZep()) && ok;
  ok = WriteFile(assets + "/TUVA.DAT", MakeTuva()) && ok;
  const std::string source = PaletteSource(FinalPalette());
  ok = WriteFile(include + "/final_palette.inc",
                 std::vector<uint8_t>(source.begin(), source.end())) &&
       ok;
  return ok ? 0 : 1;
}
