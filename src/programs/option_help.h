// The --help text of a program, from its option table.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "viewer/option_table.h"

// A line per row: its name and value, and its text wrapped to 79 columns
// beside them.
inline std::string RowsText(std::span<const OptionRow> rows) {
  constexpr size_t kColumn = 22, kWidth = 79;
  std::string out;
  for (const OptionRow& row : rows) {
    std::string head = "  ";
    head += row.name;
    if (*row.value) {
      head += ' ';
      head += row.value;
    }
    if (head.size() + 2 > kColumn) {
      head += '\n';
      head.append(kColumn, ' ');
    } else {
      head.append(kColumn - head.size(), ' ');
    }
    std::string line = head;
    size_t lineStart = line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1;
    bool first = true;
    std::string_view text = row.text;
    while (!text.empty()) {
      size_t end = text.find(' ');
      std::string_view word = text.substr(0, end);
      if (!first && line.size() - lineStart + 1 + word.size() > kWidth) {
        line += '\n';
        line.append(kColumn, ' ');
        lineStart = line.size() - kColumn;
        first = true;
      }
      if (!first) line += ' ';
      line += word;
      first = false;
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    out += line + "\n";
  }
  return out;
}

// "usage: " and `usage`, then the rows.
inline std::string HelpText(std::string_view usage, std::span<const OptionRow> rows) {
  return "usage: " + std::string(usage) + "\n" + RowsText(rows);
}

// Writes `text` to stdout, as --help and --version do; false, with a line on
// stderr naming `program`, when it could not all be written (a full disk, a
// closed pipe), so that the program ends with an error rather than 0.
inline bool PrintOut(const char* program, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "%s: cannot write to the standard output\n", program);
  return false;
}
