// Frame pacing, keyboard, console and program exit (minimal first cut).
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/services.h"

volatile uint8_t KeyHit = 0;
namespace {
bool timerOn = false, hookOn = false;
}

uint32_t WaitFrame() {
  uint32_t n = BackendBoundary();
  return timerOn ? n : 1;
}
void RetraceTimer(bool on) {
  timerOn = on;
}
void KeyboardHook(bool on) {
  hookOn = on;
}
void WaitKey() {
  BackendWaitKey();
}
void PlatformKeyPressed(uint8_t scanCode) {
  if (hookOn) KeyHit = scanCode;
}
void PrintText(const char* text) {
  while (*text && *text != '$') std::fputc(*text++, stdout);
}
void ExitProgram(int code) {
  BackendExit(code);
}
void MarkChapter(const char* name) {
  BackendChapter(name);
}
void* AllocBlock(uint32_t size) {
  return std::malloc(size ? size : 1);
}
