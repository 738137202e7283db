// The programs' option reader (options.h).
#include "viewer/options.h"

#include <algorithm>
#include <charconv>

namespace viewer {

namespace {

// Rows are searched before `unlisted`, so a name in both tables gives the listed row. The pointer
// returned points into the caller's table, which must outlive every GivenOption that holds it.
const OptionRow* Find(std::string_view name, std::span<const OptionRow> rows,
                      std::span<const OptionRow> unlisted) {
  for (std::span<const OptionRow> table : {rows, unlisted})
    for (const OptionRow& row : table)
      if (name == row.name) return &row;
  return nullptr;
}

// "a", "a or b", "a, b or c" from the row's words.
std::string WordList(std::string_view words) {
  std::vector<std::string_view> list;
  while (!words.empty()) {
    const size_t end = words.find(' ');
    // A space at the front gives an empty word, which is skipped, so doubled spaces leave no gap
    // in the sentence.
    if (end != 0) list.push_back(words.substr(0, end));
    words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
  }
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += i + 1 == list.size() ? " or " : ", ";
    out += list[i];
  }
  return out;
}

bool IsWordOf(std::string_view value, std::string_view words) {
  while (!words.empty()) {
    const size_t end = words.find(' ');
    // For the last word `end` is npos, and substr then takes all that remains.
    if (SameWord(value, words.substr(0, end))) return true;
    words = end == std::string_view::npos ? std::string_view() : words.substr(end + 1);
  }
  return false;
}

}  // namespace

bool ReadNumber(std::string_view text, uint64_t* value) {
  // from_chars takes no sign, space or prefix and stops at the first character that is no digit,
  // so the end must be compared too: "12x" is refused, though `*value` is then already 12.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string Refusal(const OptionRow& row, std::string_view value) {
  std::string quoted = "\"";
  quoted += value;
  quoted += '"';
  if (row.completes == Completes::kWords)
    return std::string(row.name) + " takes " + WordList(row.words) + ", not " + quoted;
  const NumberRange& range = row.number;
  std::string line = std::string(row.name) + " " + range.says;
  // The unit is appended straight after the upper bound, so a row's unit has to bring its own
  // leading space.
  if (range.stated)
    line +=
        " from " + std::to_string(range.least) + " to " + std::to_string(range.most) + range.unit;
  return line + ", not " + quoted;
}

bool CheckValue(const OptionRow& row, std::string_view value, uint64_t* number,
                std::string* error) {
  const NumberRange& range = row.number;
  bool taken = true;
  // A row of words with `otherValues` skips the word test and falls to the range test if it has a
  // range; otherwise any value passes. `*number` is written before the range is compared, so it
  // may be set even when the value is refused.
  if (row.completes == Completes::kWords && !row.otherValues)
    taken = IsWordOf(value, row.words);
  else if (range.most > 0)
    taken = ReadNumber(value, number) && *number >= range.least && *number <= range.most;
  if (!taken) *error = Refusal(row, value);
  return taken;
}

bool ReadOptions(std::span<const std::string> args, std::span<const OptionRow> rows,
                 std::span<const OptionRow> unlisted, std::vector<GivenOption>* given,
                 std::string* error, Values values, std::vector<std::string>* operands) {
  given->clear();
  if (operands) operands->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] == "-h" ? "--help" : std::string_view(args[i]);
    // An empty argument and a lone "-" count as operands. The empty test comes first because
    // front() needs at least one character.
    if (operands && (arg.empty() || arg == "-" || arg.front() != '-')) {
      operands->push_back(args[i]);
      continue;
    }
    const OptionRow* row = Find(arg, rows, unlisted);
    if (!row) {
      *error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
    // The comparison uses the row's name, not the text typed, so "-h" followed by "--help" counts
    // as given twice unless the row repeats.
    if (!row->repeats && Given(*given, row->name)) {
      *error = std::string(row->name) + " is given twice";
      return false;
    }
    GivenOption option{row, {}};
    if (*row->value) {
      if (i + 1 >= args.size() || (values == Values::kChecked && args[i + 1].empty())) {
        *error = std::string(row->name) + " needs a value: " + row->value;
        return false;
      }
      // The next argument is consumed whatever it looks like: one starting with "-" becomes the
      // value and is not read as an option.
      option.value = args[++i];
      if (values == Values::kChecked && !CheckValue(*row, option.value, &option.number, error))
        return false;
    }
    // Reached only once the value is accepted; after a refusal `given` still holds the options
    // read before it.
    given->push_back(std::move(option));
  }
  return true;
}

bool Given(const std::vector<GivenOption>& given, std::string_view name) {
  return std::any_of(given.begin(), given.end(),
                     [&](const GivenOption& option) { return name == option.row->name; });
}

}  // namespace viewer
