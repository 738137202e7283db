// The programs' option reader, driven by the option tables that --help and
// the manual pages are made from: the window, the renderer, the asset tool and
// the page read their arguments the same way.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/option_table.h"

namespace viewer {

// An option as given: its row and, for a row with a value, the value (and
// its number, for a row that takes one).
struct GivenOption {
  const OptionRow* row;
  std::string value;
  uint64_t number = 0;
};

// Whether each value is checked against its row (and refused when empty) as
// it is read, or left to the caller as given.
enum class Values : uint8_t { kChecked, kLeft };

// Reads `args` (the arguments after the program's name) against `rows` and
// `unlisted` (rows that --help does not show), in order; "-h" stands for
// "--help". False with a one-line reason naming the option and what it takes:
// an unknown option, an option given twice whose row does not repeat, a
// missing value, and (kChecked) an empty value or one its row does not take.
// With `operands`, an argument that does not start with "-" is an operand;
// without, it is unknown.
[[nodiscard]] bool ReadOptions(std::span<const std::string> args, std::span<const OptionRow> rows,
                               std::span<const OptionRow> unlisted, std::vector<GivenOption>* given,
                               std::string* error, Values values = Values::kChecked,
                               std::vector<std::string>* operands = nullptr);

// Checks `value` against `row`: one of its words, or a number in its range
// (set in `number`); anything for other rows. False with a one-line reason.
[[nodiscard]] bool CheckValue(const OptionRow& row, std::string_view value, uint64_t* number,
                              std::string* error);

// The line that refuses `value` for `row`: "NAME takes a, b or c, not
// "VALUE"" for a row of words, the range for a row of numbers.
std::string Refusal(const OptionRow& row, std::string_view value);

// Whether `name` is among `given`.
bool Given(const std::vector<GivenOption>& given, std::string_view name);

// A whole number in decimal digits alone, as every option that takes a
// number reads it: false for anything else and for one past 2^64 - 1.
[[nodiscard]] bool ReadNumber(std::string_view text, uint64_t* value);

// The same word in any case (ASCII letters), as every word an option takes
// is compared.
inline bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace viewer
