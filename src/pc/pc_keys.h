// Host keys to the scan codes a PC keyboard sends (set 1, make codes). Hosts
// name their keys by USB HID keyboard usage: SDL's scancodes are those
// numbers, and the browser's KeyboardEvent.code names map one to one onto them.
#pragma once

#include <cstdint>

// The PC set-1 scan code (1 to 127) of the key with USB HID keyboard usage
// `usage` (page 7), 0 for keys the PC did not have.
uint8_t PcScanCodeOfUsage(uint16_t usage);
