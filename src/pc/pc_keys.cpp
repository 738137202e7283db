// Host keys to PC scan codes (see pc_keys.h). Keys with an E0 prefix on the PC
// (arrows, the block above them, right Ctrl and Alt, keypad Enter and /) give
// the code that follows the prefix.
#include "pc/pc_keys.h"

namespace {

// USB HID keyboard usages (page 7) of the keys other than letters, digits and F1 to F10.
enum Usage : uint16_t {
  // Only keys that the switch in PcScanCodeOfUsage handles one by one are named here; the runs
  // that map by arithmetic or table have their bounds below.
  kReturn = 0x28,
  kEscape = 0x29,
  kBackspace = 0x2A,
  kTab = 0x2B,
  kSpace = 0x2C,
  kMinus = 0x2D,
  kEquals = 0x2E,
  kLeftBracket = 0x2F,
  kRightBracket = 0x30,
  kBackslash = 0x31,
  kNonUsHash = 0x32,
  kSemicolon = 0x33,
  kApostrophe = 0x34,
  kGrave = 0x35,
  kComma = 0x36,
  kPeriod = 0x37,
  kSlash = 0x38,
  kCapsLock = 0x39,
  kF11 = 0x44,
  kF12 = 0x45,
  kPrintScreen = 0x46,
  kScrollLock = 0x47,
  kPause = 0x48,
  kInsert = 0x49,
  kHome = 0x4A,
  kPageUp = 0x4B,
  kDelete = 0x4C,
  kEnd = 0x4D,
  kPageDown = 0x4E,
  kRight = 0x4F,
  kLeft = 0x50,
  kDown = 0x51,
  kUp = 0x52,
  kNumLock = 0x53,
  kKeypadDivide = 0x54,
  kKeypadMultiply = 0x55,
  kKeypadMinus = 0x56,
  kKeypadPlus = 0x57,
  kKeypadEnter = 0x58,
  kKeypad1 = 0x59,
  kKeypad2 = 0x5A,
  kKeypad3 = 0x5B,
  kKeypad4 = 0x5C,
  kKeypad5 = 0x5D,
  kKeypad6 = 0x5E,
  kKeypad7 = 0x5F,
  kKeypad8 = 0x60,
  kKeypad9 = 0x61,
  kKeypad0 = 0x62,
  kKeypadPeriod = 0x63,
  kNonUsBackslash = 0x64,
  kApplication = 0x65,
  kLeftCtrl = 0xE0,
  kLeftShift = 0xE1,
  kLeftAlt = 0xE2,
  kLeftGui = 0xE3,
  kRightCtrl = 0xE4,
  kRightShift = 0xE5,
  kRightAlt = 0xE6,
  kRightGui = 0xE7,
};

// Both bounds of each run are inclusive. The code relies on the usages inside a run being
// consecutive, so subtracting the first gives the key's index: 0 is 0x27 - 0x1E = 9, the tenth
// digit.
constexpr uint16_t kUsageA = 0x04, kUsageZ = 0x1D;  // A to Z
constexpr uint16_t kUsage1 = 0x1E, kUsage0 = 0x27;  // 1 to 9, then 0
constexpr uint16_t kUsageF1 = 0x3A, kUsageF10 = 0x43;

}  // namespace

// Tries the three consecutive runs first, then the switch for the rest. Several usages share a
// result because the prefix is dropped, so the mapping can't be inverted.
uint8_t PcScanCodeOfUsage(uint16_t usage) {
  // Letters in the usages' order (A to Z) and digits (1 to 9, then 0).
  static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Scan codes follow the keyboard's rows, not the alphabet, hence the table. The range test keeps
  // the index within 0 to 25: Q, usage 0x14, takes entry 16, which is 0x10.
  if (usage >= kUsageA && usage <= kUsageZ) return letters[usage - kUsageA];
  // 1 gives 0x02 and 0, nine usages later, gives 0x0B, just before the minus key's 0x0C.
  if (usage >= kUsage1 && usage <= kUsage0) return uint8_t(0x02 + usage - kUsage1);
  // F1 gives 0x3B and F10 gives 0x44. F11 and F12 don't continue this run in scan codes, so the
  // switch handles them.
  if (usage >= kUsageF1 && usage <= kUsageF10) return uint8_t(0x3B + usage - kUsageF1);
  switch (usage) {
    case kEscape:
      return 0x01;
    case kMinus:
      return 0x0C;
    case kEquals:
      return 0x0D;
    case kBackspace:
      return 0x0E;
    case kTab:
      return 0x0F;
    case kLeftBracket:
      return 0x1A;
    case kRightBracket:
      return 0x1B;
    case kReturn:
      return 0x1C;
    case kKeypadEnter:
      return 0x1C;
    case kLeftCtrl:
      return 0x1D;
    case kRightCtrl:
      return 0x1D;
    case kSemicolon:
      return 0x27;
    case kApostrophe:
      return 0x28;
    case kGrave:
      return 0x29;
    case kLeftShift:
      return 0x2A;
    case kBackslash:
      return 0x2B;
    // The same code as the backslash, without any prefix to tell them apart on the PC either.
    case kNonUsHash:
      return 0x2B;
    case kComma:
      return 0x33;
    case kPeriod:
      return 0x34;
    case kSlash:
      return 0x35;
    case kKeypadDivide:
      return 0x35;
    case kRightShift:
      return 0x36;
    case kKeypadMultiply:
      return 0x37;
    // Print Screen also loses an E0 prefix here, which leaves the code of the keypad's multiply
    // key.
    case kPrintScreen:
      return 0x37;
    case kLeftAlt:
      return 0x38;
    case kRightAlt:
      return 0x38;
    case kSpace:
      return 0x39;
    case kCapsLock:
      return 0x3A;
    case kNumLock:
      return 0x45;
    // A PC sends E1 1D 45 for Pause; only the last byte is kept, so it reads as Num Lock.
    case kPause:
      return 0x45;
    case kScrollLock:
      return 0x46;
    // From here the keypad's digits and period share codes with the navigation keys, whatever the
    // state of Num Lock. Keypad 5 has no such partner.
    case kKeypad7:
      return 0x47;
    case kHome:
      return 0x47;
    case kKeypad8:
      return 0x48;
    case kUp:
      return 0x48;
    case kKeypad9:
      return 0x49;
    case kPageUp:
      return 0x49;
    case kKeypadMinus:
      return 0x4A;
    case kKeypad4:
      return 0x4B;
    case kLeft:
      return 0x4B;
    case kKeypad5:
      return 0x4C;
    case kKeypad6:
      return 0x4D;
    case kRight:
      return 0x4D;
    case kKeypadPlus:
      return 0x4E;
    case kKeypad1:
      return 0x4F;
    case kEnd:
      return 0x4F;
    case kKeypad2:
      return 0x50;
    case kDown:
      return 0x50;
    case kKeypad3:
      return 0x51;
    case kPageDown:
      return 0x51;
    case kKeypad0:
      return 0x52;
    case kInsert:
      return 0x52;
    case kKeypadPeriod:
      return 0x53;
    case kDelete:
      return 0x53;
    case kNonUsBackslash:
      return 0x56;
    case kF11:
      return 0x57;
    case kF12:
      return 0x58;
    case kLeftGui:
      return 0x5B;
    case kRightGui:
      return 0x5C;
    case kApplication:
      return 0x5D;
    // 0 lies outside the range of valid codes, and KeyHit uses the same value for no key pressed.
    default:
      return 0;
  }
}
