// The ProTracker layout of a module file, as far as the player checks it
// before handing the file to the mixer.
#pragma once

#include <cstdint>

struct ModuleLayout {
  uint16_t channels;      // from the signature at offset 1080 (4 for 15 samples)
  uint16_t sampleCount;   // 31, or 15 for a file without a known signature
  uint16_t patterns;      // patterns stored in the file
  uint32_t requiredSize;  // header, patterns and sample data together
};

// The channel count that a known signature gives, 0 for an unknown one or for
// a count the player refuses (none, or more than 32).
uint16_t ModuleSignatureChannels(const uint8_t signature[4]);

// True when the four bytes are one of the known signatures, whatever the count.
bool ModuleSignatureKnown(const uint8_t signature[4]);

// Reads the layout of the `size` bytes at `data`. A file without a known
// signature is taken as a 15-sample, 4-channel one when `assume15` is set.
// False when the signature is unknown (without `assume15`), its channel count
// is refused, or the file is too short for the patterns and samples it names.
bool ReadModuleLayout(const uint8_t* data, uint32_t size, bool assume15, ModuleLayout* layout);
