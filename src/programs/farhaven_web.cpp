// farhaven in a browser page: the page passes its settings as arguments.
#include <cstdio>
#include <string>

#include "backends/web/web_backend.h"
#include "backends/web/web_options.h"

int main(int argc, char** argv) {
  WebSettings settings;
  std::string error, refused;
  if (!ReadWebSettings(argc, argv, &settings, &error, &refused)) {
    std::fprintf(stderr, "farhaven: %s\n", error.c_str());
    return 2;
  }
  WebBackendStart(settings, refused);
  WebBackendPlay();
}
