// The programs' option reader, driven by the option tables that --help and
// the manual pages are made from: the window, the renderer and the page read
// their arguments the same way.
#pragma once

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/option_table.h"

namespace viewer {

// An option as given: its row and, for a row with a value, the value.
struct GivenOption {
  const OptionRow* row;
  std::string value;
};

// Reads `args` (the arguments after the program's name) against `rows` and
// `unlisted` (rows that --help does not show), in order; "-h" stands for
// "--help". False with a one-line reason naming the option and what it takes:
// an unknown option, an option given twice whose row does not repeat, a
// missing or empty value.
bool ReadOptions(std::span<const std::string> args, std::span<const OptionRow> rows,
                 std::span<const OptionRow> unlisted, std::vector<GivenOption>* given,
                 std::string* error);

// Whether `name` is among `given`.
bool Given(const std::vector<GivenOption>& given, std::string_view name);

// The same word in any case (ASCII letters), as every word an option takes
// is compared.
inline bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace viewer
