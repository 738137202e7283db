// The emulated VGA as the backends see it: the picture of a frame.
#pragma once

#include <cstdint>

#include "formats/picture.h"

namespace vga {

// Composes the closing frame's picture (called by a backend at a boundary,
// before it returns, and at exit for the final screen).
const Picture& ComposePicture();

// A count that ComposePicture advances whenever the picture it gives may
// differ from the one it gave before: the same count, the same picture.
uint64_t PictureChanges();

}  // namespace vga
