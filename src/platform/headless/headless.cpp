// Headless backend (first cut: virtual time, no outputs).
#include <cstdlib>

#include "platform/backend.h"

uint32_t BackendBoundary() {
  return 1;
}
void BackendWaitKey() {
  for (int i = 0; i < 140; ++i) BackendBoundary();
}
bool BackendHasSound() {
  return false;
}
void BackendChapter(const char*) {}
void BackendExit(int code) {
  std::exit(code);
}
