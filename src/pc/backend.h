// What a backend supplies to the shared platform (and nothing else does).
// Exactly one backend is linked into each program: headless/, sdl/ or web/.
#pragma once

#include <cstdint>

// The frame in progress closes at a boundary: the backend takes its picture
// (vga::ComposePicture) if it needs one, then blocks until the boundary in real
// time (SDL) or returns at once (headless); the shared platform starts the next
// frame afterwards (PlatformBoundaryPassed). Returns how many
// boundaries passed since the previous call, at least 1. Key presses that
// arrived meanwhile are handed to PlatformKeyPressed before it returns.
uint32_t BackendBoundary();

// WaitKey: lets frames pass until one key arrives; returns without reporting
// which. Each frame that passes is BackendBoundary followed by
// PlatformBoundaryPassed with its result, as WaitFrame does it.
void BackendWaitKey();

// True when the backend can play sound (the "sound card" that SoundDetect finds).
bool BackendHasSound();

// A chapter mark from the intro, for tools.
void BackendChapter(const char* name);

// The program ends: the frame in progress has closed; the backend keeps the
// final screen on view as it must, finishes its outputs and exits with `code`.
[[noreturn]] void BackendExit(int code);

// Called by the backend after each BackendBoundary it makes itself (inside
// BackendWaitKey): the emulated machine starts the next frame (beam, cursor
// blink). Defined by the shared platform; WaitFrame and ExitProgram call it
// for their own boundaries.
void PlatformBoundaryPassed(uint32_t boundaries);

// Key presses that reached the platform so far (PlatformKeyPressed with a
// scan code it takes), for a backend that waits for one.
uint64_t PlatformKeyCount();

// Called by the backend before the intro starts again within the process:
// the emulated machine as at power-on (card, memory, keyboard, timer, module
// player); the console writes to stdout only what no run wrote before.
void PlatformRestart();

// Whether the console writes to stdout: not in a run made only to survey the
// intro, so that a run after it writes its text as the intro prints it.
void EchoConsoleText(bool echo);

// Called by the backend: a key with PC set-1 scan code `scanCode` (1 to 127)
// was pressed. Defined by the shared platform (KeyHit, WaitKey).
void PlatformKeyPressed(uint8_t scanCode);
