// Reading the song's text sources (their formats are described at the top of each file).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "song.h"

namespace {

struct Line {
  std::string where;
  std::vector<std::string> words;  // split at blanks; a "quoted text" stays one word
  bool indented = false;
};

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
  throw SongError(where + ": " + message);
}

// The non-blank, non-comment lines of a file, split into words.
std::vector<Line> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw SongError(path.string() + ": cannot open");
  std::vector<Line> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    Line line;
    line.where = path.string() + ":" + std::to_string(number);
    line.indented = !text.empty() && (text[0] == ' ' || text[0] == '\t');
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '#') break;  // a comment starts a word; "C#2" is a note
      if (c == ' ' || c == '\t' || c == '\r' || c == '|') {
        ++i;
      } else if (c == '"') {
        size_t end = text.find('"', i + 1);
        if (end == std::string::npos) Fail(line.where, "unterminated quote");
        line.words.push_back(text.substr(i, end + 1 - i));
        i = end + 1;
      } else {
        size_t end = text.find_first_of(" \t\r|", i);
        if (end == std::string::npos) end = text.size();
        line.words.push_back(text.substr(i, end - i));
        i = end;
      }
    }
    if (!line.words.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Unquote(const Line& line, const std::string& word) {
  if (word.size() < 2 || word.front() != '"') Fail(line.where, "expected a quoted text: " + word);
  return word.substr(1, word.size() - 2);
}

int ParseInt(const std::string& where, const std::string& word, int base) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used, base);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || word.empty()) Fail(where, "not a number: " + word);
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::vector<SampleDef> ReadSamples(const std::filesystem::path& path) {
  std::vector<SampleDef> samples;
  for (const Line& line : ReadLines(path)) {
    const auto& w = line.words;
    if (w[0] == "sample") {
      if (w.size() != 4) Fail(line.where, "expected: sample NN \"name\" voice");
      SampleDef def;
      def.where = line.where;
      def.slot = ParseInt(line.where, w[1], 10);
      if (def.slot < 1 || def.slot > kSampleSlots) Fail(line.where, "slot must be 01 to 31");
      for (const SampleDef& other : samples) {
        if (other.slot == def.slot) Fail(line.where, "slot used twice");
      }
      def.name = Unquote(line, w[2]);
      if (def.name.size() > 22) Fail(line.where, "name longer than 22 characters");
      def.voice = w[3];
      samples.push_back(def);
      continue;
    }
    if (samples.empty()) Fail(line.where, "parameter before the first sample line");
    SampleDef& def = samples.back();
    if (w.size() < 2) Fail(line.where, "parameter without a value: " + w[0]);
    if (w[0] == "volume") {
      def.volume = ParseInt(line.where, w[1], 10);
      if (def.volume < 0 || def.volume > 64) Fail(line.where, "volume must be 0 to 64");
    } else if (w[0] == "finetune") {
      def.finetune = ParseInt(line.where, w[1], 10);
      if (def.finetune < -8 || def.finetune > 7) Fail(line.where, "finetune must be -8 to 7");
    } else {
      if (def.params.count(w[0])) Fail(line.where, "parameter given twice: " + w[0]);
      def.params[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
    }
  }
  return samples;
}

// One cell: NOTE INS EFFECT, for example "C-2 01 F04", "--- .. ..." for an empty one.
Cell ParseCell(const std::string& where, const std::string& note, const std::string& ins,
               const std::string& fx) {
  Cell cell;
  if (note != "---") {
    cell.period = NotePeriod(note);
    if (cell.period == 0) Fail(where, "unknown note " + note + " (C-1 to B-3)");
  }
  if (ins != "..") {
    int n = ParseInt(where, ins, 10);
    if (ins.size() != 2 || n < 1 || n > kSampleSlots) Fail(where, "instrument must be 01 to 31");
    cell.instrument = static_cast<uint8_t>(n);
  }
  if (fx != "...") {
    if (fx.size() != 3) Fail(where, "effect must be three hex digits: " + fx);
    int e = HexDigit(fx[0]), x = HexDigit(fx[1]), y = HexDigit(fx[2]);
    if (e < 0 || x < 0 || y < 0) Fail(where, "effect must be three hex digits: " + fx);
    cell.effect = static_cast<uint8_t>(e);
    cell.param = static_cast<uint8_t>(x * 16 + y);
  }
  return cell;
}

bool EndsPattern(const Cell& cell) {
  return cell.effect == 0xD || cell.effect == 0xB;
}

Pattern ReadPattern(const std::filesystem::path& path) {
  Pattern pattern;
  pattern.name = path.stem().string();
  bool broken = false;
  for (const Line& line : ReadLines(path)) {
    const auto& w = line.words;
    if (w.size() != 1 + 3 * kChannels) {
      Fail(line.where, "a row is its number and six cells of NOTE INS EFFECT");
    }
    int row = ParseInt(line.where, w[0], 10);
    if (row != pattern.rows) Fail(line.where, "expected row " + std::to_string(pattern.rows));
    if (broken) Fail(line.where, "row after a pattern break");
    if (row >= kRows) Fail(line.where, "a pattern has 64 rows");
    for (int ch = 0; ch < kChannels; ++ch) {
      Cell cell = ParseCell(line.where, w[1 + 3 * ch], w[2 + 3 * ch], w[3 + 3 * ch]);
      if (EndsPattern(cell)) broken = true;
      pattern.cells[row][ch] = cell;
    }
    ++pattern.rows;
  }
  if (pattern.rows < kRows && !broken) {
    throw SongError(path.string() + ": ends at row " + std::to_string(pattern.rows) +
                    " without a pattern break (Dxx) on its last row");
  }
  return pattern;
}

}  // namespace

uint16_t NotePeriod(const std::string& note) {
  // ProTracker's periods for finetune 0, octaves 1 to 3.
  static constexpr uint16_t kPeriods[36] = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
      428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
      214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  static const std::string kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note.size() != 3 || note[2] < '1' || note[2] > '3') return 0;
  for (int i = 0; i < 12; ++i) {
    if (note.compare(0, 2, kNames[i]) == 0) return kPeriods[(note[2] - '1') * 12 + i];
  }
  return 0;
}

Song ReadSong(const std::string& dir) {
  namespace fs = std::filesystem;
  Song song;
  song.samples = ReadSamples(fs::path(dir) / "samples.txt");

  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(dir) / "patterns")) {
    if (entry.path().extension() == ".pat") files[entry.path().stem().string()] = entry.path();
  }

  std::map<std::string, int> numbers;
  for (const Line& line : ReadLines(fs::path(dir) / "order.txt")) {
    const auto& w = line.words;
    size_t first = 0;
    if (w[0] == "title") {
      if (w.size() != 2) Fail(line.where, "expected: title \"text\"");
      song.title = Unquote(line, w[1]);
      if (song.title.size() > 20) Fail(line.where, "title longer than 20 characters");
      continue;
    }
    if (!line.indented) {
      if (w[0].back() != ':') Fail(line.where, "expected: section: pattern...");
      song.sections.push_back({w[0].substr(0, w[0].size() - 1), int(song.order.size())});
      first = 1;
    } else if (song.sections.empty()) {
      Fail(line.where, "patterns before the first section");
    }
    for (size_t i = first; i < w.size(); ++i) {
      auto known = numbers.find(w[i]);
      if (known == numbers.end()) {
        auto file = files.find(w[i]);
        if (file == files.end()) Fail(line.where, "no pattern file patterns/" + w[i] + ".pat");
        known = numbers.emplace(w[i], int(song.patterns.size())).first;
        song.patterns.push_back(ReadPattern(file->second));
      }
      song.order.push_back(known->second);
    }
  }
  if (song.order.empty() || song.order.size() > 128) {
    throw SongError(dir + "/order.txt: the order list needs 1 to 128 entries");
  }
  for (const auto& [name, path] : files) {
    if (!numbers.count(name)) throw SongError(path.string() + ": pattern not in the order list");
  }
  for (const Pattern& pattern : song.patterns) {
    for (int row = 0; row < pattern.rows; ++row) {
      for (const Cell& cell : pattern.cells[row]) {
        if (cell.instrument == 0) continue;
        bool known = std::any_of(song.samples.begin(), song.samples.end(),
                                 [&](const SampleDef& s) { return s.slot == cell.instrument; });
        if (!known) {
          throw SongError(pattern.name + ".pat row " + std::to_string(row) + ": instrument " +
                          std::to_string(cell.instrument) + " has no sample");
        }
      }
    }
  }
  return song;
}
