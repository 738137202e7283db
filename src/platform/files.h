// File services inside the platform (the intro sees LoadFile in services.h).
#pragma once

#include <cstdint>

// Where the linked directory is read from: the running executable unless a
// backend names another file first (the renderer's --assets).
void SetAssetSource(const char* path);

// The file the linked directory is read from (the running executable's own
// file unless SetAssetSource named another).
const char* AssetSourcePath();

// Bytes added to the block of every packed file LoadFile unpacks; the module
// player sets 65,536 while it loads a module and 0 afterwards.
extern uint32_t PackedBlockExtra;
