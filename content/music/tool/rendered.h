// Samples rendered from a sound font ahead of the build (samples/render.py), read from
// their 8-bit WAV files.
#pragma once

#include <string>

#include "song.h"
#include "synth.h"

// The sample of a `font` definition: the WAV named by its `file` parameter, relative to
// `dir` (the folder of samples.txt). Throws SongError when the file is missing or
// malformed, or when it was made from other parameters than the definition's.
SampleData LoadRendered(const SampleDef& def, const std::string& dir);

// The parameter text a rendered WAV records: one line "key value..." per parameter, in
// the order of their names.
std::string RenderSignature(const SampleDef& def);
