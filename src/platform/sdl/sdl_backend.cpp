// SDL backend. First cut: behaves like the headless one, no window yet.
#include <cstdlib>

#include "platform/backend.h"

uint32_t BackendBoundary() {
  return 1;
}
void BackendWaitKey() {}
bool BackendHasSound() {
  return false;
}
void BackendChapter(const char*) {}
void BackendExit(int code) {
  std::exit(code);
}
