// farhaven: the intro in a window with sound.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/run_intro.h"
#include "platform/look.h"
#include "platform/sdl/sdl_backend.h"
#include "programs/option_table.h"

namespace {

constexpr OptionRow kFarhavenOptions[] = {
    {"--look", "sharp|pixels|crt",
     "How the picture is shown: sharp pixels smoothed to the 4:3 box (the default), whole pixels "
     "alone, or the lines of a VGA monitor; Alt+L goes to the next."},
    {"--help", "", "Prints the options and ends."},
};

void PrintHelp() {
  std::printf("usage: farhaven [options]\n");
  for (const OptionRow& row : kFarhavenOptions) {
    std::string name = std::string(row.name) + (*row.value ? std::string(" ") + row.value : "");
    std::printf("  %-24s %s\n", name.c_str(), row.text);
  }
}

[[noreturn]] void BadOption(const std::string& message) {
  std::fprintf(stderr, "farhaven: %s (try --help)\n", message.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Look look = Look::kSharp;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg != "--look") BadOption("unknown option \"" + arg + "\"");
    if (i + 1 >= argc) BadOption("--look needs a value");
    if (!LookFromName(argv[++i], &look))
      BadOption(std::string("--look takes ") + kLookNames + ", not \"" + argv[i] + "\"");
  }
  SdlSetLook(look);
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  RunIntro();
}
