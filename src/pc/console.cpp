// PrintText: the DOS console. The bytes go to the emulated text screen the way
// the BIOS teletype writes them (CR, LF, backspace and bell act; tabs advance
// to the next multiple of 8; everything else is a character), and the same text
// goes to the host's stdout as UTF-8.
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/services.h"
#include "pc/vga_internal.h"

namespace {

// The bytes of text a run has written, and the most any run wrote: a run that
// starts again within the process writes to stdout only what goes beyond.
uint64_t runBytes = 0, echoedBytes = 0;
bool echo = true;  // the text goes to stdout (not in a run made only to be measured)

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The screen moves up one line; the new bottom line is blank in grey on black.
void ScrollUp() {
  uint8_t* cells = vga::TextCells();
  constexpr int kRowBytes = vga::kTextColumns * 2;
  std::memmove(cells, cells + kRowBytes, size_t(kRowBytes * (vga::kTextRows - 1)));
  uint8_t* last = cells + kRowBytes * (vga::kTextRows - 1);
  for (int i = 0; i < kRowBytes; i += 2) {
    last[i] = ' ';
    last[i + 1] = 0x07;
  }
}

void LineFeed(int& row) {
  if (row == vga::kTextRows - 1) {
    ScrollUp();
  } else {
    ++row;
  }
}

// The teletype writes the character and keeps the cell's attribute.
void PutCharacter(uint8_t ch, int& row, int& column) {
  vga::TextCells()[(row * vga::kTextColumns + column) * 2] = ch;
  if (++column == vga::kTextColumns) {
    column = 0;
    LineFeed(row);
  }
}

}  // namespace

void PrintText(const char* text) {
  int row = vga::CursorRow(), column = vga::CursorColumn();
  std::string utf8;
  for (const char* p = text; *p && *p != '$'; ++p) {
    uint8_t ch = uint8_t(*p);
    switch (ch) {
      case '\r':
        column = 0;
        utf8 += '\r';
        break;
      case '\n':
        LineFeed(row);
        utf8 += '\n';
        break;
      case '\b':
        if (column > 0) --column;
        utf8 += '\b';
        break;
      case '\a':
        utf8 += '\a';
        break;
      case '\t':
        do PutCharacter(' ', row, column);
        while (column % 8 != 0);
        utf8 += '\t';
        break;
      default:
        PutCharacter(ch, row, column);
        AppendUtf8(utf8, cp437::kUnicode[ch]);
        break;
    }
  }
  vga::SetCursorPosition(row, column);
  runBytes += utf8.size();
  if (!echo || runBytes <= echoedBytes) return;
  size_t fresh =
      size_t(runBytes - echoedBytes) < utf8.size() ? size_t(runBytes - echoedBytes) : utf8.size();
  echoedBytes = runBytes;
  std::fwrite(utf8.data() + utf8.size() - fresh, 1, fresh, stdout);
  std::fflush(stdout);  // as on the DOS console, the text is out when the call returns
}

void RestartConsole() {
  runBytes = 0;
}

void EchoConsoleText(bool on) {
  echo = on;
}
