// farhaven-presenter: opens the intro's window as farhaven does and prints how
// it shows its pictures ("window surface", or "renderer NAME (GL driver)"), so
// that scripts/window-test.sh can tell which way was chosen.
#include <cstdio>

#include "backends/sdl/sdl_backend.h"

int main() {
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  std::printf("%s\n", SdlPresenterName());
  return 0;
}
