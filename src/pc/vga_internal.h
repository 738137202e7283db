// The emulated VGA as the rest of the shared platform sees it: the text screen
// for the console, the start of each frame, and a few read-outs for tests.
#pragma once

#include <cstdint>

// The 8 x 16 text-mode font in code page 437 order, generated at build time.
extern const uint8_t kConsoleFont[256][16];

namespace vga {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// The current display mode: 3 or 0x13.
uint8_t Mode();

// Text memory: kTextRows x kTextColumns cells of (character, attribute).
uint8_t* TextCells();

// The BIOS cursor position (row 0 to 24, column 0 to 79).
int CursorRow();
int CursorColumn();
void SetCursorPosition(int row, int column);

// A new frame begins after `boundaries` frame boundaries have passed: the beam
// stands in vertical blanking just after the retrace, before scan line 0; no
// scan line of the new frame has begun; the blink counters move on.
void BeginFrame(uint32_t boundaries);

// The card as at power-on: text mode, a clear screen, the beam after the
// retrace, no frame counted (a run that starts again within the process).
void PowerOn();

// The beam's scan line (0 to 448; 400 and up are vertical blanking).
int BeamLine();

}  // namespace vga
