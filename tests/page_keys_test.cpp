// The page's keys: its table (KeyboardEvent.code to USB HID usage, in
// src/backends/web/site/keys.json, read by the page) and the program's turn of
// the usage into the PC's scan code, against the keys as the standards list
// them: each code's usage from the HID usage tables (keyboard page) as the
// UI Events code values name them, and the PC set-1 code the key sent (the
// code after the E0 prefix for the keys that have one).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "pc/pc_keys.h"

namespace {

struct StandardKey {
  const char* code;
  uint16_t usage;
  uint8_t scanCode;
};

constexpr StandardKey kStandardKeys[] = {
    {"KeyA", 0x04, 0x1E},
    {"KeyB", 0x05, 0x30},
    {"KeyC", 0x06, 0x2E},
    {"KeyD", 0x07, 0x20},
    {"KeyE", 0x08, 0x12},
    {"KeyF", 0x09, 0x21},
    {"KeyG", 0x0A, 0x22},
    {"KeyH", 0x0B, 0x23},
    {"KeyI", 0x0C, 0x17},
    {"KeyJ", 0x0D, 0x24},
    {"KeyK", 0x0E, 0x25},
    {"KeyL", 0x0F, 0x26},
    {"KeyM", 0x10, 0x32},
    {"KeyN", 0x11, 0x31},
    {"KeyO", 0x12, 0x18},
    {"KeyP", 0x13, 0x19},
    {"KeyQ", 0x14, 0x10},
    {"KeyR", 0x15, 0x13},
    {"KeyS", 0x16, 0x1F},
    {"KeyT", 0x17, 0x14},
    {"KeyU", 0x18, 0x16},
    {"KeyV", 0x19, 0x2F},
    {"KeyW", 0x1A, 0x11},
    {"KeyX", 0x1B, 0x2D},
    {"KeyY", 0x1C, 0x15},
    {"KeyZ", 0x1D, 0x2C},
    {"Digit1", 0x1E, 0x02},
    {"Digit2", 0x1F, 0x03},
    {"Digit3", 0x20, 0x04},
    {"Digit4", 0x21, 0x05},
    {"Digit5", 0x22, 0x06},
    {"Digit6", 0x23, 0x07},
    {"Digit7", 0x24, 0x08},
    {"Digit8", 0x25, 0x09},
    {"Digit9", 0x26, 0x0A},
    {"Digit0", 0x27, 0x0B},
    {"Enter", 0x28, 0x1C},
    {"Escape", 0x29, 0x01},
    {"Backspace", 0x2A, 0x0E},
    {"Tab", 0x2B, 0x0F},
    {"Space", 0x2C, 0x39},
    {"Minus", 0x2D, 0x0C},
    {"Equal", 0x2E, 0x0D},
    {"BracketLeft", 0x2F, 0x1A},
    {"BracketRight", 0x30, 0x1B},
    {"Backslash", 0x31, 0x2B},
    {"Semicolon", 0x33, 0x27},
    {"Quote", 0x34, 0x28},
    {"Backquote", 0x35, 0x29},
    {"Comma", 0x36, 0x33},
    {"Period", 0x37, 0x34},
    {"Slash", 0x38, 0x35},
    {"CapsLock", 0x39, 0x3A},
    {"F1", 0x3A, 0x3B},
    {"F2", 0x3B, 0x3C},
    {"F3", 0x3C, 0x3D},
    {"F4", 0x3D, 0x3E},
    {"F5", 0x3E, 0x3F},
    {"F6", 0x3F, 0x40},
    {"F7", 0x40, 0x41},
    {"F8", 0x41, 0x42},
    {"F9", 0x42, 0x43},
    {"F10", 0x43, 0x44},
    {"F11", 0x44, 0x57},
    {"F12", 0x45, 0x58},
    {"PrintScreen", 0x46, 0x37},
    {"ScrollLock", 0x47, 0x46},
    {"Insert", 0x49, 0x52},
    {"Home", 0x4A, 0x47},
    {"PageUp", 0x4B, 0x49},
    {"Delete", 0x4C, 0x53},
    {"End", 0x4D, 0x4F},
    {"PageDown", 0x4E, 0x51},
    {"ArrowRight", 0x4F, 0x4D},
    {"ArrowLeft", 0x50, 0x4B},
    {"ArrowDown", 0x51, 0x50},
    {"ArrowUp", 0x52, 0x48},
    {"NumLock", 0x53, 0x45},
    {"NumpadDivide", 0x54, 0x35},
    {"NumpadMultiply", 0x55, 0x37},
    {"NumpadSubtract", 0x56, 0x4A},
    {"NumpadAdd", 0x57, 0x4E},
    {"NumpadEnter", 0x58, 0x1C},
    {"Numpad1", 0x59, 0x4F},
    {"Numpad2", 0x5A, 0x50},
    {"Numpad3", 0x5B, 0x51},
    {"Numpad4", 0x5C, 0x4B},
    {"Numpad5", 0x5D, 0x4C},
    {"Numpad6", 0x5E, 0x4D},
    {"Numpad7", 0x5F, 0x47},
    {"Numpad8", 0x60, 0x48},
    {"Numpad9", 0x61, 0x49},
    {"Numpad0", 0x62, 0x52},
    {"NumpadDecimal", 0x63, 0x53},
    {"IntlBackslash", 0x64, 0x56},
    {"ContextMenu", 0x65, 0x5D},
    {"ControlLeft", 0xE0, 0x1D},
    {"ShiftLeft", 0xE1, 0x2A},
    {"AltLeft", 0xE2, 0x38},
    {"MetaLeft", 0xE3, 0x5B},
    {"ControlRight", 0xE4, 0x1D},
    {"ShiftRight", 0xE5, 0x36},
    {"AltRight", 0xE6, 0x38},
    {"MetaRight", 0xE7, 0x5C},
};

// The page's table: a JSON object of code names and usages. Anything in the
// file besides those pairs and the object's punctuation fails the test, so
// no entry can be skipped unread.
std::map<std::string, int> ReadPageKeys(std::string* rest) {
  std::ifstream in(FARHAVEN_SOURCE_DIR "/src/backends/web/site/keys.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  std::map<std::string, int> keys;
  for (size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == ',') {
      ++i;
      continue;
    }
    // "Name": digits
    size_t at = i + 1;
    while (at < json.size() && std::isalnum(static_cast<unsigned char>(json[at]))) ++at;
    size_t colon = at + 1;
    while (colon < json.size() && json[colon] == ' ') ++colon;
    size_t digits = colon + 1;
    while (digits < json.size() && json[digits] == ' ') ++digits;
    size_t end = digits;
    while (end < json.size() && std::isdigit(static_cast<unsigned char>(json[end]))) ++end;
    if (c != '"' || at == i + 1 || at >= json.size() || json[at] != '"' || colon >= json.size() ||
        json[colon] != ':' || end == digits) {
      *rest += c;  // not a pair: the test shows what it found
      ++i;
      continue;
    }
    const std::string name = json.substr(i + 1, at - i - 1);
    if (!keys.emplace(name, std::stoi(json.substr(digits, end - digits))).second)
      *rest += "twice: " + name + "\n";
    i = end;
  }
  return keys;
}

TEST(PageKeys, EachKeyReachesTheIntroAsThePcSentIt) {
  std::string rest;
  std::map<std::string, int> page = ReadPageKeys(&rest);
  ASSERT_FALSE(page.empty()) << "keys.json is missing or empty";
  EXPECT_EQ(rest, "") << "keys.json holds more than code: usage pairs";
  for (const StandardKey& key : kStandardKeys) {
    auto found = page.find(key.code);
    if (found == page.end()) {
      ADD_FAILURE() << key.code << " is not in the page's table";
      continue;
    }
    EXPECT_EQ(found->second, key.usage) << key.code << "'s usage";
    EXPECT_EQ(PcScanCodeOfUsage(uint16_t(found->second)), key.scanCode)
        << key.code << "'s scan code";
    page.erase(found);
  }
  for (const auto& [code, usage] : page)
    ADD_FAILURE() << code << " (" << usage << ") is no key of the PC's";
}

}  // namespace
