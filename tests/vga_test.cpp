// The emulated VGA through its ports and the pictures it composes.
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "pc/services.h"
#include "pc/vga_internal.h"

namespace {

void WriteDac(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  PortOut(0x3C8, entry);
  PortOut(0x3C9, r);
  PortOut(0x3C9, g);
  PortOut(0x3C9, b);
}

std::array<uint8_t, 3> ReadDac(uint8_t entry) {
  PortOut(0x3C7, entry);
  return {PortIn(0x3C9), PortIn(0x3C9), PortIn(0x3C9)};
}

uint32_t Pixel(const vga::Picture& p, int x, int y) {
  return p.rgb[y * p.width + x];
}

// A text cell at (row, column).
void PutCell(int row, int column, uint8_t ch, uint8_t attr) {
  uint8_t* cell = vga::TextCells() + (row * vga::kTextColumns + column) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

// Reads 3DAh until bit 0 reads `value`; returns the number of reads.
int ReadUntilBlanking(bool value) {
  int reads = 0;
  do ++reads;
  while (((PortIn(0x3DA) & 1) != 0) != value && reads < 100000);
  return reads;
}

uint32_t Grey(uint8_t v) {
  return uint32_t(v) << 16 | uint32_t(v) << 8 | v;
}

}  // namespace

TEST(Dac, SixBitComponentsShowAsEightBitForAllSixtyFourValues) {
  // (v << 2) | (v >> 4): the top bits repeated, so 63 is full white.
  static constexpr uint8_t kExpected[64] = {
      0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,
      65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
      130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
      195, 199, 203, 207, 211, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255};
  SetVideoMode(0x13);
  for (int v = 0; v < 64; ++v) WriteDac(uint8_t(v), uint8_t(v), uint8_t(63 - v), uint8_t(v));
  const vga::Picture& p = vga::ComposePicture();
  ASSERT_TRUE(p.indexed);
  for (int v = 0; v < 64; ++v) {
    EXPECT_EQ(p.palette[v * 3], kExpected[v]) << "value " << v;
    EXPECT_EQ(p.palette[v * 3 + 1], kExpected[63 - v]) << "value " << 63 - v;
  }
  // Text mode converts the same way.
  SetVideoMode(3);
  PutCell(0, 0, ' ', 0x07);
  for (int v = 0; v < 64; ++v) {
    WriteDac(0, 0, 0, uint8_t(v));
    EXPECT_EQ(Pixel(vga::ComposePicture(), 0, 0), kExpected[v]) << "value " << v;
  }
}

TEST(Dac, IndexAutoIncrementsAndWrapsAndComponentsAreMasked) {
  SetVideoMode(0x13);
  PortOut(0x3C8, 254);
  const uint8_t bytes[9] = {1, 2, 3, 0x44, 0x85, 0xFF, 7, 8, 9};
  for (uint8_t b : bytes) PortOut(0x3C9, b);
  EXPECT_EQ(ReadDac(254), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(ReadDac(255), (std::array<uint8_t, 3>{0x04, 0x05, 0x3F}));
  EXPECT_EQ(ReadDac(0), (std::array<uint8_t, 3>{7, 8, 9}));
  // Reading advances on its own counter: 768 reads from entry 0 cover all
  // entries once and come back to entry 0.
  PortOut(0x3C7, 0);
  for (int i = 0; i < 768; ++i) PortIn(0x3C9);
  EXPECT_EQ(PortIn(0x3C9), 7);
  // A new index restarts the component count.
  PortOut(0x3C8, 10);
  PortOut(0x3C9, 33);
  PortOut(0x3C8, 11);
  PortOut(0x3C9, 44);
  EXPECT_EQ(ReadDac(10)[0], 33);
  EXPECT_EQ(ReadDac(11)[0], 44);
}

TEST(Dac, ModesLoadTheirStandardPalettes) {
  using Rgb = std::array<uint8_t, 3>;
  SetVideoMode(0x13);
  const std::pair<int, Rgb> graphics[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},    {6, {42, 21, 0}},  {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {15, {63, 63, 63}}, {16, {0, 0, 0}},   {23, {24, 24, 24}},
      {31, {63, 63, 63}},  {32, {0, 0, 63}},   {36, {63, 0, 63}}, {40, {63, 0, 0}},
      {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}}, {55, {0, 16, 63}},
      {56, {31, 31, 63}},  {80, {45, 45, 63}}, {104, {0, 0, 28}}, {128, {14, 14, 28}},
      {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}}, {224, {11, 11, 16}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}}};
  for (const auto& [entry, rgb] : graphics) {
    EXPECT_EQ(ReadDac(uint8_t(entry)), rgb) << "mode 13h entry " << entry;
  }

  SetVideoMode(3);
  const std::pair<int, Rgb> text[] = {{0, {0, 0, 0}},     {1, {0, 0, 42}},    {7, {42, 42, 42}},
                                      {20, {42, 21, 0}},  {56, {21, 21, 21}}, {57, {21, 21, 63}},
                                      {63, {63, 63, 63}}, {64, {0, 0, 0}},    {255, {0, 0, 0}}};
  for (const auto& [entry, rgb] : text) {
    EXPECT_EQ(ReadDac(uint8_t(entry)), rgb) << "mode 3 entry " << entry;
  }
  // Attributes 0-15 show DAC entries 0-5, 20, 7 and 56-63: give each entry a
  // distinct grey and look at a full block in each foreground colour.
  static constexpr uint8_t kEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int a = 0; a < 16; ++a) {
    WriteDac(kEntries[a], uint8_t(a + 1), uint8_t(a + 1), uint8_t(a + 1));
    PutCell(1, a, 0xDB, uint8_t(a));
  }
  const vga::Picture& p = vga::ComposePicture();
  for (int a = 0; a < 16; ++a) {
    uint8_t v = uint8_t(((a + 1) << 2) | ((a + 1) >> 4));
    EXPECT_EQ(Pixel(p, a * 9 + 4, 16 + 8), Grey(v)) << "attribute " << a;
  }
}

TEST(Text, NinthColumnRepeatsOnlyForLineDrawingCharacters) {
  SetVideoMode(3);
  SetCursorShape(0x20, 0);
  // C0h-DFh repeat the eighth column; the inverse bullet (08h) also lights its
  // eighth column but its ninth stays background; so does 0xBA, just below the range.
  const uint8_t chars[] = {0xC4, 0xDB, 0xDF, 0xC0, 0x08, 0xBA, 'A'};
  for (int i = 0; i < int(sizeof chars); ++i) PutCell(2, i, chars[i], 0x07);
  const vga::Picture& p = vga::ComposePicture();
  const uint32_t fg = Grey(170), bg = 0;
  for (int i = 0; i < int(sizeof chars); ++i) {
    uint8_t ch = chars[i];
    bool repeats = ch >= 0xC0 && ch <= 0xDF;
    for (int line = 0; line < 16; ++line) {
      bool eighth = kConsoleFont[ch][line] & 1;
      ASSERT_EQ(Pixel(p, i * 9 + 7, 32 + line), eighth ? fg : bg);
      EXPECT_EQ(Pixel(p, i * 9 + 8, 32 + line), repeats && eighth ? fg : bg)
          << "character " << int(ch) << " line " << line;
    }
  }
  // The font is the CP437 one: the full block is solid, the space empty.
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(kConsoleFont[0xDB][line], 0xFF);
    EXPECT_EQ(kConsoleFont[0x20][line], 0x00);
  }
}

TEST(Text, CursorTakesItsShapeAndBlinksEverySixteenFrames) {
  SetVideoMode(3);
  vga::SetCursorPosition(3, 5);
  auto cursorLines = [] {
    const vga::Picture& p = vga::ComposePicture();
    std::string lines;
    for (int line = 0; line < 16; ++line) lines += Pixel(p, 5 * 9 + 8, 48 + line) ? '#' : '.';
    return lines;
  };
  const std::string off = "................";
  // The BIOS's 6-7 underline sits on lines 13 and 14 of a 16-line cell.
  SetCursorShape(6, 7);
  // Find the start of a blink cycle (off, then on); the cursor shows for 8
  // frames and hides for 8.
  bool was = cursorLines() != off;
  for (int guard = 0;; ++guard) {
    ASSERT_LT(guard, 64) << "the cursor never blinks";
    vga::BeginFrame(1);
    bool now = cursorLines() != off;
    if (now && !was) break;
    was = now;
  }
  std::string on = cursorLines();
  EXPECT_EQ(on, ".............##.");
  for (int frame = 1; frame < 32; ++frame) {
    vga::BeginFrame(1);
    EXPECT_EQ(cursorLines(), frame % 16 < 8 ? on : off) << "frame " << frame;
  }
  vga::BeginFrame(1);  // back at the start of a cycle: on
  SetCursorShape(0x20, 0);
  EXPECT_EQ(cursorLines(), off);
  SetCursorShape(0, 15);
  EXPECT_EQ(cursorLines(), "################");
}

// A character with the blink bit shows for 16 frames and hides for 16, also
// when each frame's picture is composed from the one before; its neighbour
// without the bit stays.
TEST(Text, BlinkingCharactersShowSixteenFramesAndHideSixteen) {
  SetVideoMode(3);
  SetCursorShape(0x20, 0);
  PutCell(4, 2, 0xDB, 0x87);
  PutCell(4, 3, 0xDB, 0x07);
  std::string shown, steady;
  for (int frame = 0; frame < 64; ++frame) {
    const vga::Picture& p = vga::ComposePicture();
    shown += Pixel(p, 2 * 9 + 3, 64 + 5) ? '#' : '.';
    steady += Pixel(p, 3 * 9 + 3, 64 + 5) ? '#' : '.';
    vga::BeginFrame(1);
  }
  EXPECT_EQ(steady, std::string(64, '#'));
  const size_t first = shown.find("#.");  // the end of a run shown
  ASSERT_NE(first, std::string::npos) << shown;
  const std::string cycle = std::string(16, '.') + std::string(16, '#');
  EXPECT_EQ(shown.substr(first + 1, 32), cycle) << shown;
}

TEST(Overscan, FlipFlopResetByStatusReadThenIndexThenData) {
  SetVideoMode(3);
  PortOut(0x3C0, 0x31);  // flip-flop state unknown to the program: one write...
  PortIn(0x3DA);         // ...then the reset that every program does first
  PortOut(0x3C0, 0x31);
  PortOut(0x3C0, 0xFF);
  PortOut(0x3C0, 0x31);  // index again: the flip-flop toggled back
  EXPECT_EQ(PortIn(0x3C1), 0xFF);
  PortIn(0x3DA);
  PortOut(0x3C0, 0x31);
  PortOut(0x3C0, 0x0C);
  PortOut(0x3C0, 0x31);
  EXPECT_EQ(PortIn(0x3C1), 0x0C);
  // A mode set clears the border.
  SetVideoMode(3);
  PortIn(0x3DA);
  PortOut(0x3C0, 0x31);
  EXPECT_EQ(PortIn(0x3C1), 0x00);
}

TEST(Beam, FrameStartsInVerticalBlankingBeforeLineZero) {
  SetVideoMode(3);
  vga::BeginFrame(1);
  uint8_t status = PortIn(0x3DA);
  EXPECT_EQ(status & 0x01, 0x01);  // blanking
  EXPECT_EQ(status & 0x08, 0x00);  // the retrace has just ended
  EXPECT_GE(vga::BeamLine(), 400);
  ReadUntilBlanking(false);
  EXPECT_EQ(vga::BeamLine(), 0);
  ReadUntilBlanking(true);
  EXPECT_EQ(vga::BeamLine(), 0);  // horizontal blanking at the end of line 0
  ReadUntilBlanking(false);
  EXPECT_EQ(vga::BeamLine(), 1);
  // Polling for the retrace ends: it comes after line 399.
  int reads = 0;
  while (!(PortIn(0x3DA) & 0x08) && ++reads < 100000) {
  }
  EXPECT_GE(vga::BeamLine(), 400);
  EXPECT_LT(reads, 100000);
}

// Every read moves the beam one step: 20 steps a line (16 of display, 4 of
// horizontal blanking), 449 lines a frame, the retrace on lines 412 and 413.
// A frame starts at line 414, so 35 lines of blanking come before line 0 and
// the retrace shows on the read that brings the beam round to line 412.
TEST(Beam, EachReadMovesOneStepAndTheFrameComesRoundExactly) {
  SetVideoMode(3);
  vga::BeginFrame(1);
  int firstDisplay = 0, firstBlanking = 0, firstRetrace = 0;
  for (int read = 1; read <= 9000 && !firstRetrace; ++read) {
    uint8_t status = PortIn(0x3DA);
    if (!firstDisplay && !(status & 1)) firstDisplay = read;
    if (firstDisplay && !firstBlanking && (status & 1)) firstBlanking = read;
    if (status & 0x08) firstRetrace = read;
  }
  EXPECT_EQ(firstDisplay, 700);        // 35 x 20 steps of blanking
  EXPECT_EQ(firstBlanking, 700 + 16);  // the horizontal blanking after line 0
  EXPECT_EQ(firstRetrace, 8940);
  EXPECT_EQ(vga::BeamLine(), 412);
  for (int read = 1; read < 40; ++read) {
    ASSERT_EQ(PortIn(0x3DA) & 0x09, 0x09) << "read " << read << " of the retrace";
  }
  EXPECT_EQ(vga::BeamLine(), 413);
  uint8_t status = PortIn(0x3DA);  // the 40th read after the retrace began
  EXPECT_EQ(status & 0x08, 0);
  EXPECT_EQ(status & 0x01, 0x01);
  EXPECT_EQ(vga::BeamLine(), 414);
}

TEST(Beam, TextLinesShowTheDacTheirBeamBeganWith) {
  SetVideoMode(3);
  vga::BeginFrame(1);
  WriteDac(0, 0, 0, 20);
  // Write in the horizontal blanking after line 0 and after line 2; during the
  // display of line 4.
  ReadUntilBlanking(false);
  ReadUntilBlanking(true);
  WriteDac(0, 0, 0, 30);  // line 1 on
  for (int i = 0; i < 2; ++i) {
    ReadUntilBlanking(false);
    ReadUntilBlanking(true);
  }
  WriteDac(0, 0, 0, 40);  // line 3 on
  ReadUntilBlanking(false);
  ReadUntilBlanking(true);
  ReadUntilBlanking(false);  // line 4 has begun
  WriteDac(0, 0, 0, 50);  // so this shows from line 5: lines not yet begun use the DAC at compose
  const vga::Picture& p = vga::ComposePicture();
  auto blueOf = [&](int line) { return int(Pixel(p, 719, line) & 0xFF); };
  auto expand = [](int v) { return (v << 2) | (v >> 4); };
  EXPECT_EQ(blueOf(0), expand(20));
  EXPECT_EQ(blueOf(1), expand(30));
  EXPECT_EQ(blueOf(2), expand(30));
  EXPECT_EQ(blueOf(3), expand(40));
  EXPECT_EQ(blueOf(4), expand(40));
  EXPECT_EQ(blueOf(5), expand(50));
  EXPECT_EQ(blueOf(399), expand(50));
  // The next frame starts afresh: every line in the current DAC.
  vga::BeginFrame(1);
  const vga::Picture& q = vga::ComposePicture();
  for (int line : {0, 1, 3, 4, 399}) EXPECT_EQ(int(Pixel(q, 719, line) & 0xFF), expand(50));
}

TEST(Graphics, PictureIsTheVideoMemoryWithTheDac) {
  SetVideoMode(0x13);
  for (int i = 0; i < 64000; ++i) EXPECT_EQ(ScreenBuffer[i], 0) << i;  // cleared by the mode set
  ScreenBuffer[0] = 7;
  ScreenBuffer[199 * 320 + 319] = 200;
  WriteDac(200, 63, 0, 32);
  const vga::Picture& p = vga::ComposePicture();
  ASSERT_TRUE(p.indexed);
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  EXPECT_EQ(p.indices[0], 7);
  EXPECT_EQ(p.indices[63999], 200);
  EXPECT_EQ(p.palette[600], 255);
  EXPECT_EQ(p.palette[601], 0);
  EXPECT_EQ(p.palette[602], 130);
}

TEST(Console, WritesLikeTheDosConsoleAndUtf8ToStdout) {
  SetVideoMode(3);
  auto row = [](int r) {
    std::string s;
    for (int c = 0; c < vga::kTextColumns; ++c) s += char(vga::TextCells()[(r * 80 + c) * 2]);
    return s;
  };
  testing::internal::CaptureStdout();
  PrintText("ab\rX\r\ncd\n\tz\x87\xFE$not printed");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ab\rX\r\ncd\n\tz\xC3\xA7\xE2\x96\xA0");
  EXPECT_EQ(row(0).substr(0, 3), "Xb ");
  EXPECT_EQ(row(1).substr(0, 3), "cd ");
  // LF keeps the column; the tab then runs to column 8.
  EXPECT_EQ(row(2).substr(0, 12), "        z\x87\xFE ");
  EXPECT_EQ(vga::CursorRow(), 2);
  EXPECT_EQ(vga::CursorColumn(), 11);

  // Wrapping at column 80 and scrolling at the bottom.
  SetVideoMode(3);
  testing::internal::CaptureStdout();
  std::string line(81, 'w');
  line += "$";
  PrintText(line.c_str());
  EXPECT_EQ(vga::CursorRow(), 1);
  EXPECT_EQ(vga::CursorColumn(), 1);
  for (int i = 0; i < 30; ++i) {
    std::string text = "\r\nline " + std::to_string(i) + "$";
    PrintText(text.c_str());
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(vga::CursorRow(), 24);
  EXPECT_EQ(row(24).substr(0, 8), "line 29 ");
  EXPECT_EQ(row(0).substr(0, 8), "line 5  ");
  EXPECT_EQ(vga::TextCells()[(24 * 80 + 79) * 2 + 1], 0x07);
}
