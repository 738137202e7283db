// SDL's keys to PC scan codes: SDL's scancodes are the USB HID keyboard usages.
#include "backends/sdl/sdl_internal.h"
#include "pc/pc_keys.h"

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_0 == 0x27 && SDL_SCANCODE_F1 == 0x3A &&
                  SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LCTRL == 0xE0 &&
                  SDL_SCANCODE_RGUI == 0xE7,
              "SDL scancodes are USB HID keyboard usages");

uint8_t PcScanCode(SDL_Scancode key) {
  return uint8_t(key) == key ? PcScanCodeOfUsage(uint16_t(key)) : 0;
}
