// The programs' option reader (options.h).
#include "viewer/options.h"

#include <algorithm>

namespace viewer {

namespace {

const OptionRow* Find(std::string_view name, std::span<const OptionRow> rows,
                      std::span<const OptionRow> unlisted) {
  for (std::span<const OptionRow> table : {rows, unlisted})
    for (const OptionRow& row : table)
      if (name == row.name) return &row;
  return nullptr;
}

}  // namespace

bool ReadOptions(std::span<const std::string> args, std::span<const OptionRow> rows,
                 std::span<const OptionRow> unlisted, std::vector<GivenOption>* given,
                 std::string* error) {
  given->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] == "-h" ? "--help" : std::string_view(args[i]);
    const OptionRow* row = Find(arg, rows, unlisted);
    if (!row) {
      *error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
    if (!row->repeats && Given(*given, row->name)) {
      *error = std::string(row->name) + " is given twice";
      return false;
    }
    std::string value;
    if (*row->value) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = std::string(row->name) + " needs a value: " + row->value;
        return false;
      }
      value = args[++i];
    }
    given->push_back({row, std::move(value)});
  }
  return true;
}

bool Given(const std::vector<GivenOption>& given, std::string_view name) {
  return std::any_of(given.begin(), given.end(),
                     [&](const GivenOption& option) { return name == option.row->name; });
}

}  // namespace viewer
