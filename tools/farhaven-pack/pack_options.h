// farhaven-pack's commands and options, as --help and the manual page show
// them: a row whose name has no leading "-" is a command.
#pragma once

#include "viewer/option_table.h"

inline constexpr const char* kPackUsage = "farhaven-pack COMMAND ...";

inline constexpr OptionRow kPackOptions[] = {
    {"list", "FILE",
     "Lists the files linked onto FILE, a line each: its name, offset, packed and unpacked "
     "size, and whether its checksum holds."},
    {"unpack", "FILE -o DIR [NAME...]",
     "Writes the files linked onto FILE (all, or the NAMEs) into DIR, unpacked."},
    {"pack", "-o DIR FILE...", "Writes each FILE packed into DIR, under its own name."},
    {"link", "EXE -o OUT FILE...",
     "Writes OUT: the program EXE with each FILE packed and linked onto its end."},
    {"--help", "", "Shows these commands and exits."},
    {"--version", "", "Shows the program's version and exits."},
};

// The one option a command takes (its rows above name it): where it writes.
inline constexpr OptionRow kPackCommandOptions[] = {{"-o", "DIR", "Where the command writes."}};
