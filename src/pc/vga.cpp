// The emulated VGA: mode 13h video memory, mode 3 text cells, the DAC, the
// attribute controller and the beam, and the picture of each frame.
//
// Ports:
//   3C0h  attribute controller: an address/data flip-flop (reset by reading
//         3DAh); index 00h-0Fh are the text palette registers, 11h the overscan
//         (border) colour; bit 5 of the index byte is kept but has no effect here.
//   3C1h  read: the attribute register that 3C0h's index selects.
//   3C7h  DAC read index; 3C8h DAC write index (read back: the write index);
//   3C9h  DAC data: red, green, blue in turn, 6 bits each (written values are
//         masked with 3Fh); the entry advances after the third component.
//   3DAh  input status 1: bit 0 = display disabled (horizontal or vertical
//         blanking), bit 3 = vertical retrace.
//
// The beam. Both modes run the same 70.086 Hz timing: 449 scan lines per frame,
// 400 shown (0 to 399) and 49 of vertical blanking (400 to 448) with the
// vertical retrace on lines 412 and 413. Each scan line is 20 steps, 16 of
// display followed by 4 of horizontal blanking. Every read of 3DAh first moves
// the beam one step forward, then reports the bits for the new position; nothing
// else moves it inside a frame. A frame boundary puts the beam at the end of the
// retrace (the start of line 414), which is where WaitFrame returns, so the first
// "wait for display, then for blanking" of a program ends in the horizontal
// blanking after line 0. A beam that is read all the way round passes line 448
// and starts again at line 0 of the same frame.
//
// A text-mode scan line shows the DAC as it stood when the beam began the line
// (its first display step); lines the beam has not begun in this frame show the
// DAC as it is when the frame's picture is composed. Mode 13h pictures use the
// DAC at composition throughout.
#include "pc/vga.h"

#include <cstring>

#include "pc/services.h"
#include "pc/vga_internal.h"

namespace {

// ---- Timing ---------------------------------------------------------------------

constexpr int kStepsPerLine = 20;
constexpr int kDisplaySteps = 16;
constexpr int kShownLines = 400;
constexpr int kFrameLines = 449;
constexpr int kRetraceFirstLine = 412;
constexpr int kRetraceEndLine = 414;  // the first line after the retrace
constexpr int kFrameSteps = kFrameLines * kStepsPerLine;

// The cursor is on for 8 frames and off for 8; characters with the blink
// attribute bit show for 16 frames and hide for 16.
constexpr uint64_t kCursorBlinkFrames = 8;
constexpr uint64_t kCharBlinkFrames = 16;

// ---- State ------------------------------------------------------------------------

uint8_t videoMemory[65536];  // the 64 KB window at A0000h; mode 13h uses 64,000 bytes
uint8_t textMemory[vga::kTextRows * vga::kTextColumns * 2];
uint8_t mode = 3;

uint8_t dac[768];
uint16_t dacWriteEntry = 0, dacReadEntry = 0;
uint8_t dacWriteComponent = 0, dacReadComponent = 0;
bool dacLastSetRead = false;

bool attributeFlipFlopData = false;
uint8_t attributeIndex = 0x20;
uint8_t attributePalette[16];
uint8_t overscan = 0;

int cursorRow = 0, cursorColumn = 0;
uint8_t cursorStart = 13, cursorEnd = 14;
bool cursorHidden = false;

int beamStep = kRetraceEndLine * kStepsPerLine;
uint64_t frameCounter = 0;

// Text colours (0x00RRGGBB) of each scan line the beam has begun this frame.
bool lineBegun[kShownLines];
uint32_t lineColours[kShownLines][16];

uint8_t pictureIndices[64000];
uint8_t picturePalette[768];
uint32_t pictureRgb[720 * 400];
vga::Picture picture;

// ---- Palettes ----------------------------------------------------------------------

// The DAC's 6-bit components become 8-bit ones by repeating the top bits, so 0
// stays 0 and 63 becomes 255.
uint8_t Expand6(uint8_t v) {
  return uint8_t((v << 2) | (v >> 4));
}

uint32_t DacRgb(int entry) {
  const uint8_t* c = &dac[entry * 3];
  return uint32_t(Expand6(c[0])) << 16 | uint32_t(Expand6(c[1])) << 8 | Expand6(c[2]);
}

// The 16 text colours among the 64 EGA colours (brown is 20, not 6): the
// attribute palette of text mode and the first 16 entries of mode 13h.
constexpr uint8_t kEgaAttributes[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 64 EGA colours: bits 0-2 add two thirds of blue, green and red, bits 3-5
// one third.
void LoadEgaColours() {
  std::memset(dac, 0, sizeof dac);
  for (int i = 0; i < 64; ++i) {
    dac[i * 3 + 0] = uint8_t((i >> 2 & 1) * 42 + (i >> 5 & 1) * 21);
    dac[i * 3 + 1] = uint8_t((i >> 1 & 1) * 42 + (i >> 4 & 1) * 21);
    dac[i * 3 + 2] = uint8_t((i & 1) * 42 + (i >> 3 & 1) * 21);
  }
}

// The VGA BIOS's default 256-colour palette: the 16 EGA colours, a 16-step
// grey ramp, nine rings of 24 hues (three intensities times three
// saturations), and 8 blacks.
void LoadDefault256Colours() {
  static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  // Per ring, the five levels from the weakest to the strongest component.
  static constexpr uint8_t kRings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  LoadEgaColours();
  uint8_t ega[64 * 3];
  std::memcpy(ega, dac, sizeof ega);
  std::memset(dac, 0, sizeof dac);
  for (int i = 0; i < 16; ++i) std::memcpy(&dac[i * 3], &ega[kEgaAttributes[i] * 3], 3);
  for (int i = 0; i < 16; ++i)
    dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = kGreys[i];
  // Round the hue circle from blue through magenta, red, yellow, green and
  // cyan back to blue: one component rises or falls by one level per entry.
  static constexpr uint8_t kRed[24] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                       4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  static constexpr uint8_t kGreen[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                                         4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1};
  static constexpr uint8_t kBlue[24] = {4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
  for (int ring = 0; ring < 9; ++ring) {
    for (int h = 0; h < 24; ++h) {
      uint8_t* e = &dac[(32 + ring * 24 + h) * 3];
      e[0] = kRings[ring][kRed[h]];
      e[1] = kRings[ring][kGreen[h]];
      e[2] = kRings[ring][kBlue[h]];
    }
  }
}

// ---- The beam --------------------------------------------------------------------------

int BeamLineOf(int step) {
  return step / kStepsPerLine;
}

// The text colours as the attribute palette registers pick them from the DAC.
void CurrentTextColours(uint32_t* colours) {
  for (int i = 0; i < 16; ++i) colours[i] = DacRgb(attributePalette[i]);
}

uint8_t ReadInputStatus() {
  attributeFlipFlopData = false;
  beamStep = beamStep + 1 == kFrameSteps ? 0 : beamStep + 1;
  int line = BeamLineOf(beamStep), phase = beamStep % kStepsPerLine;
  if (line < kShownLines && phase == 0 && mode == 3) {
    lineBegun[line] = true;
    CurrentTextColours(lineColours[line]);
  }
  uint8_t status = 0;
  if (line >= kShownLines || phase >= kDisplaySteps) status |= kStatusBlanking;
  if (line >= kRetraceFirstLine && line < kRetraceEndLine) status |= kStatusRetrace;
  return status;
}

// ---- Cursor ------------------------------------------------------------------------------

// The cursor shape as the VGA BIOS sets it for 16-line characters: values that
// both fit an 8-line cell are moved to the 16-line cell (a thin shape keeps its
// distance from the bottom, so 6-7 becomes 13-14; a taller one is doubled), as
// the BIOS's cursor emulation does for programs written for 8-line cells.
void ApplyCursorShape(uint8_t start, uint8_t end) {
  cursorHidden = (start & 0x20) != 0;
  start &= 0x1F;
  end &= 0x1F;
  if (start < 8 && end < 8 && start <= end) {
    if (end - start <= 2) {
      start = uint8_t(start + 7);
      end = uint8_t(end + 7);
    } else {
      start = uint8_t(start * 2);
      end = uint8_t(end * 2 + 1);
    }
  }
  cursorStart = start;
  cursorEnd = end;
}

// ---- Pictures ------------------------------------------------------------------------------

// What each part of the text picture was last composed from: the cells and
// the cursor and blink phases of each text row, the colours of each line. A
// line whose sources are those it was composed from is left as it stands, so
// a still screen or a colour change on a few lines costs only the checks.
uint8_t composedCells[vga::kTextRows][vga::kTextColumns * 2];
int composedCursor[vga::kTextRows];  // the cursor's column and shape on the row, -1: none
int composedBlink[vga::kTextRows];   // the blink phase, -1: no blinking character
uint32_t composedColours[kShownLines][16];
bool textComposed = false;    // pictureRgb holds a composed text picture
bool lastWasText = false;     // the last picture composed was in text mode
uint64_t pictureChanges = 0;  // counts the compositions that may have changed the picture

// For each byte of a glyph row, its 8 pixels as masks (all ones where the
// pixel is set), leftmost first.
struct GlyphMasks {
  uint32_t bits[256][8];
};
constexpr GlyphMasks MakeGlyphMasks() {
  GlyphMasks masks{};
  for (int b = 0; b < 256; ++b)
    for (int x = 0; x < 8; ++x) masks.bits[b][x] = b & (0x80 >> x) ? 0xFFFFFFFFu : 0;
  return masks;
}
constexpr GlyphMasks kGlyphMasks = MakeGlyphMasks();

void ComposeTextLine(int y, const uint32_t* colours, int cursor, bool blinkOn) {
  const int glyphLine = y % 16;
  uint32_t* out = &pictureRgb[y * 720];
  const uint8_t* cell = &textMemory[(y / 16) * vga::kTextColumns * 2];
  for (int column = 0; column < vga::kTextColumns; ++column, cell += 2, out += 9) {
    uint8_t ch = cell[0], attr = cell[1];
    uint32_t fg = colours[attr & 0x0F], bg = colours[attr >> 4 & 0x07];
    unsigned bits = kConsoleFont[ch][glyphLine];
    if ((attr & 0x80) && !blinkOn) bits = 0;  // bit 7 is the blink bit, not bright background
    // The ninth column is background, except that the line-drawing
    // characters C0h-DFh repeat their eighth column so lines join up.
    unsigned ninth = ch >= 0xC0 && ch <= 0xDF ? bits & 1 : 0;
    if (cursor >= 0 && column == cursor >> 16 && glyphLine >= (cursor >> 8 & 0xFF) &&
        glyphLine <= (cursor & 0xFF)) {
      bits = 0xFF;
      ninth = 1;
    }
    const uint32_t* mask = kGlyphMasks.bits[bits];
    const uint32_t flip = fg ^ bg;
    for (int x = 0; x < 8; ++x) out[x] = bg ^ (flip & mask[x]);
    out[8] = ninth ? fg : bg;
  }
}

void ComposeText() {
  uint32_t current[16];
  CurrentTextColours(current);
  bool cursorOn =
      !cursorHidden && cursorStart <= cursorEnd && (frameCounter / kCursorBlinkFrames) % 2 == 0;
  bool blinkOn = (frameCounter / kCharBlinkFrames) % 2 == 0;
  bool changed = !lastWasText;
  for (int row = 0; row < vga::kTextRows; ++row) {
    const uint8_t* cells = &textMemory[row * vga::kTextColumns * 2];
    const int cursor =
        cursorOn && row == cursorRow ? cursorColumn << 16 | cursorStart << 8 | cursorEnd : -1;
    int blink = -1;
    for (int column = 0; column < vga::kTextColumns && blink < 0; ++column)
      if (cells[column * 2 + 1] & 0x80) blink = blinkOn;
    const bool rowSame = textComposed && composedCursor[row] == cursor &&
                         composedBlink[row] == blink &&
                         std::memcmp(composedCells[row], cells, sizeof composedCells[row]) == 0;
    if (!rowSame) {
      std::memcpy(composedCells[row], cells, sizeof composedCells[row]);
      composedCursor[row] = cursor;
      composedBlink[row] = blink;
    }
    for (int y = row * 16; y < row * 16 + 16; ++y) {
      const uint32_t* colours = lineBegun[y] ? lineColours[y] : current;
      if (rowSame && std::memcmp(composedColours[y], colours, sizeof composedColours[y]) == 0)
        continue;
      std::memcpy(composedColours[y], colours, sizeof composedColours[y]);
      ComposeTextLine(y, colours, cursor, blinkOn);
      changed = true;
    }
  }
  textComposed = true;
  lastWasText = true;
  if (changed) ++pictureChanges;
  picture = {720, 400, false, nullptr, nullptr, pictureRgb};
}

void ComposeGraphics() {
  lastWasText = false;
  ++pictureChanges;
  std::memcpy(pictureIndices, videoMemory, sizeof pictureIndices);
  for (int i = 0; i < 768; ++i) picturePalette[i] = Expand6(dac[i]);
  picture = {320, 200, true, pictureIndices, picturePalette, nullptr};
}

// The machine starts in text mode with a clear screen.
struct StartUp {
  StartUp() { vga::PowerOn(); }
} startUp;

}  // namespace

uint8_t* const ScreenBuffer = videoMemory;

void SetVideoMode(uint8_t newMode) {
  if (newMode != 3 && newMode != 0x13) return;
  mode = newMode;
  if (mode == 3) {
    for (size_t i = 0; i < sizeof textMemory; i += 2) {
      textMemory[i] = ' ';
      textMemory[i + 1] = 0x07;
    }
    std::memcpy(attributePalette, kEgaAttributes, 16);
    LoadEgaColours();
  } else {
    std::memset(videoMemory, 0, sizeof videoMemory);
    for (int i = 0; i < 16; ++i) attributePalette[i] = uint8_t(i);
    LoadDefault256Colours();
  }
  overscan = 0;
  attributeFlipFlopData = false;
  cursorRow = cursorColumn = 0;
  ApplyCursorShape(6, 7);
  std::memset(lineBegun, 0, sizeof lineBegun);
}

void SetCursorShape(uint8_t start, uint8_t end) {
  ApplyCursorShape(start, end);
}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case kAttributeController:
      if (!attributeFlipFlopData) {
        attributeIndex = value & 0x3F;
      } else {
        uint8_t index = attributeIndex & 0x1F;
        if (index < 16) attributePalette[index] = value & 0x3F;
        if (index == 0x11) overscan = value;
      }
      attributeFlipFlopData = !attributeFlipFlopData;
      break;
    case kDacReadIndex:
      dacReadEntry = value;
      dacReadComponent = 0;
      dacLastSetRead = true;
      break;
    case kDacWriteIndex:
      dacWriteEntry = value;
      dacWriteComponent = 0;
      dacLastSetRead = false;
      break;
    case kDacData:
      dac[dacWriteEntry * 3 + dacWriteComponent] = value & 0x3F;  // the DAC holds 6 bits
      if (++dacWriteComponent == 3) {
        dacWriteComponent = 0;
        dacWriteEntry = uint16_t((dacWriteEntry + 1) & 0xFF);
      }
      break;
    default:
      break;
  }
}

uint8_t PortIn(uint16_t port) {
  switch (port) {
    case kAttributeController:
      return attributeIndex;
    case kAttributeRead: {
      uint8_t index = attributeIndex & 0x1F;
      if (index < 16) return attributePalette[index];
      return index == 0x11 ? overscan : 0;
    }
    case kDacReadIndex:
      return dacLastSetRead ? 3 : 0;
    case kDacWriteIndex:
      return uint8_t(dacWriteEntry);
    case kDacData: {
      uint8_t v = dac[dacReadEntry * 3 + dacReadComponent];
      if (++dacReadComponent == 3) {
        dacReadComponent = 0;
        dacReadEntry = uint16_t((dacReadEntry + 1) & 0xFF);
      }
      return v;
    }
    case kInputStatus:
      return ReadInputStatus();
    default:
      return 0xFF;  // nothing answers on an unused port
  }
}

// Nothing interrupts the emulated machine between its own calls.
void DisableInterrupts() {}
void EnableInterrupts() {}

namespace vga {

uint8_t Mode() {
  return mode;
}

uint8_t* TextCells() {
  return textMemory;
}

int CursorRow() {
  return cursorRow;
}

int CursorColumn() {
  return cursorColumn;
}

void SetCursorPosition(int row, int column) {
  cursorRow = row;
  cursorColumn = column;
}

void BeginFrame(uint32_t boundaries) {
  frameCounter += boundaries;
  beamStep = kRetraceEndLine * kStepsPerLine;
  std::memset(lineBegun, 0, sizeof lineBegun);
}

void PowerOn() {
  std::memset(videoMemory, 0, sizeof videoMemory);
  dacWriteEntry = dacReadEntry = 0;
  dacWriteComponent = dacReadComponent = 0;
  dacLastSetRead = false;
  attributeIndex = 0x20;
  cursorHidden = false;
  beamStep = kRetraceEndLine * kStepsPerLine;
  frameCounter = 0;
  SetVideoMode(3);
}

int BeamLine() {
  return BeamLineOf(beamStep);
}

uint64_t PictureChanges() {
  return pictureChanges;
}

const Picture& ComposePicture() {
  if (mode == 3) {
    ComposeText();
  } else {
    ComposeGraphics();
  }
  return picture;
}

}  // namespace vga
