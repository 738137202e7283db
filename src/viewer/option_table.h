#pragma once

#include <cstdint>

// What a completion offers for an option's value.
enum class Completes : uint8_t {
  kNothing,  // a flag, or a value of the user's own (a number)
  kWords,    // one of the row's words
  kFile,     // a file (or folder) name
  kFolder,   // a folder name
};

// The whole numbers a row's value takes, when `most` is above 0: from `least`
// to `most`. A value outside is refused as "NAME SAYS from LEAST to MOST UNIT,
// not ..." (without the range when `stated` is false).
struct NumberRange {
  uint64_t least = 0, most = 0;
  const char* says = "needs a number";
  const char* unit = "";
  bool stated = true;
};

// One option of a program, as --help and the manual page show it, and as the
// programs' option reader (viewer/options.h) takes it: a row with a value
// takes the next argument as its value, one of its words (in any case) when
// it completes words and takes no others, or a number in its range.
struct OptionRow {
  const char* name;   // "--frames"
  const char* value;  // "DIR", or "" for a flag
  const char* text;   // one sentence; the manual page takes it as it stands
  Completes completes = Completes::kNothing;
  const char* words = "";    // kWords: the words the value takes, separated by spaces
  bool repeats = false;      // may be given more than once (each value counts)
  NumberRange number = {};   // a number, when number.most > 0
  bool otherValues = false;  // kWords: values besides the words are taken (the program reads them)
};
