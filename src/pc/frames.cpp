// Frame pacing, the keyboard and the end of the program: the shared half of
// the time rule. A backend says when a boundary has come (BackendBoundary);
// everything the emulated machine does at a boundary happens here.
#include <cstdio>

#include "pc/backend.h"
#include "pc/memory.h"
#include "pc/module_player.h"
#include "pc/pace.h"
#include "pc/services.h"
#include "pc/vga_internal.h"

volatile uint8_t KeyHit = 0;

namespace {
bool timerOn = false;
bool hookOn = false;
uint64_t keyCount = 0;
// The modelled PC's work (pace.h): its time since the last boundary, and the
// boundaries that passed during it since the last WaitFrame.
uint64_t workPicoseconds = 0;
uint32_t workBoundaries = 0;
}  // namespace

void RestartConsole();  // console.cpp

void PlatformRestart() {
  ResetModulePlayer();
  ReleaseAllBlocks();
  vga::PowerOn();
  RestartConsole();
  KeyHit = 0;
  timerOn = hookOn = false;
  keyCount = 0;
  workPicoseconds = 0;
  workBoundaries = 0;
}

uint64_t PlatformKeyCount() {
  return keyCount;
}

void PlatformBoundaryPassed(uint32_t boundaries) {
  vga::BeginFrame(boundaries);
}

void CountWork(Work kind, uint32_t amount) {
  if (CurrentPace() == Pace::kHost) return;
  workPicoseconds += WorkPicoseconds(kind, amount);
  while (workPicoseconds >= kFramePicoseconds) {
    workPicoseconds -= kFramePicoseconds;
    uint32_t passed = BackendBoundary();
    PlatformBoundaryPassed(passed);
    workBoundaries += passed;
  }
}

uint32_t WaitFrame() {
  uint32_t passed = BackendBoundary();
  PlatformBoundaryPassed(passed);
  // The wait ends at a boundary: the next work starts with a fresh frame.
  passed += workBoundaries;
  workPicoseconds = 0;
  workBoundaries = 0;
  // Without the timer the wait is for one retrace and its end: always 1.
  return timerOn ? passed : 1;
}

void RetraceTimer(bool on) {
  timerOn = on;
}

void KeyboardHook(bool on) {
  hookOn = on;
}

void WaitKey() {
  BackendWaitKey();
  workPicoseconds = 0;
  workBoundaries = 0;
}

void PlatformKeyPressed(uint8_t scanCode) {
  if (scanCode == 0 || scanCode > 127) return;  // set-1 make codes only
  ++keyCount;
  if (hookOn) KeyHit = scanCode;
}

void MarkChapter(const char* name) {
  BackendChapter(name);
}

void ExitProgram(int code) {
  ModuleStop();
  ModuleFree();
  KeyboardHook(false);
  RetraceTimer(false);
  // The frame in progress closes as if a boundary came; what follows is the
  // final screen, a fresh frame with every line in the final DAC.
  PlatformBoundaryPassed(BackendBoundary());
  BackendChapter("End");
  std::fflush(stdout);
  ReleaseAllBlocks();
  BackendExit(code);
}
