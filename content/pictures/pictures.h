// The intro's pictures, each built in its own source file. Every picture is one palette index per
// pixel, rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Picture = std::vector<uint8_t>;

constexpr int kFullWidth = 320, kFullHeight = 200;
constexpr int kHalfWidth = 160, kHalfHeight = 100;
constexpr int kZepWidth = 76, kZepHeight = 93;
constexpr int kTuvaWidth = 82, kTuvaHeight = 97;

// These four are remapped from the renders in the folder given, the PNGs
// that scripts/render-pictures.sh makes from the scene files in pov/.
Picture MakeTableau(const std::string& renders);  // "TABLEAU.DAT", 320 x 200
Picture MakePlanet(const std::string& renders);   // "image.dat", 160 x 100
Picture MakeLogo(const std::string& renders);     // "HRVNEW2.DAT", 160 x 100
Picture MakeTitle(const std::string& renders);    // "farhaven.dat", 160 x 100
Picture MakeZep();                                // "ZEP.DAT", 76 x 93
Picture MakeTuva();                               // "TUVA.DAT", 82 x 97
