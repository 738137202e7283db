#pragma once

// One option of a program, as --help and the manual page show it.
struct OptionRow {
  const char* name;   // "--frames"
  const char* value;  // "DIR", or "" for a flag
  const char* text;   // one sentence; the manual page takes it as it stands
};
