// File services inside the platform (the intro sees LoadFile in services.h).
#pragma once

#include <cstdint>

// Where the linked directory is read from: the running executable unless a
// backend names another file first (the renderer's --assets). A folder holds
// separate files under the names the intro asks for, and no directory.
void SetAssetSource(const char* path);

// The file the linked directory is read from (the running executable's own
// file unless SetAssetSource named another).
const char* AssetSourcePath();

// LoadFile with `extra` bytes added to the block of a packed file (the module
// player's room after the module); LoadFile itself adds none.
uint8_t* LoadFileWithExtra(const char* name, uint32_t* size, uint32_t extra);
