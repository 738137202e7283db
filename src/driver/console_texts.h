// The console texts of the run, in code page 437, each ended by '$'.
#pragma once

extern const char kStartText[];
extern const char kLoadingText[];
extern const char* ClosingText();  // built once from the block-letter drawing
