// The platform contract: everything the intro got from the DOS extender, the
// VGA card and the sound card. The intro includes this header and nothing else
// of the platform; each program links exactly one backend behind it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Memory -----------------------------------------------------------------

// A new block of at least `size` bytes, contents undefined, never released;
// nullptr when the memory budget is exhausted.
void* AllocBlock(uint32_t size);

// ---- Files --------------------------------------------------------------------

// The whole file `name` (zero-terminated) in a new block, unpacked if packed.
// Found in the linked directory, or else as a separate file. Never fails: a
// file that cannot be loaded prints "    ■ File Not Found : NAME" and ends the
// program with exit code 1. `size`, when given, receives the unpacked size.
uint8_t* LoadFile(const char* name, uint32_t* size = nullptr);

// Ends the program for a file that loaded but cannot be what it should be (too
// short for its layout): prints "    ■ File Corrupt : NAME", as LoadFile does
// for a damaged stream, and exits with code 1.
[[noreturn]] void FileCorrupt(const char* name);

// The second entry point: always opens `name` as a separate file (packed or
// plain), even when a directory exists; reports failure instead of exiting.
// `extra` bytes are added to the block of a packed file. Returns nullptr on
// failure.
uint8_t* LoadSeparateFile(const char* name, uint32_t* size, uint32_t extra);

// ---- Frames, time and keyboard -------------------------------------------------

// Waits for the next display frame. With the RetraceTimer on: returns the
// number of frames since the previous call (at least 1). Before it: waits until
// vertical retrace, then until it ends, and returns 1.
uint32_t WaitFrame();

// Switches the retrace-synchronised frame counter on or off.
void RetraceTimer(bool on);

// Switches the keyboard handler on or off; while on, each key press stores its
// scan code (1 to 127) in KeyHit.
void KeyboardHook(bool on);

// Non-zero when a key was pressed since the intro last cleared it (set to 0).
extern volatile uint8_t KeyHit;

// Waits for one key of the keyboard BIOS; which key is not reported.
void WaitKey();

// ---- Work -----------------------------------------------------------------------

// What a procedure has just done, for a platform that models how long that work
// took on a PC of the intro's day (--pace 1996): the time passes, and frame
// boundaries with it. Costs nothing and changes nothing otherwise.
enum class Work : uint8_t {
  kPointsTransformed,  // rotated, projected and shaded
  kPixelsDrawn,        // line steps and glyph cells, into a frame in memory
  kPixelsFiltered,     // visits of a filter over a frame in memory
  kBytesToScreen,      // copied from memory into the ScreenBuffer
  kBytesCleared,       // a frame in memory filled with 0
};
void CountWork(Work kind, uint32_t amount);

// ---- Display --------------------------------------------------------------------

// The 64,000-byte mode 13h frame buffer: 200 rows of 320 one-byte pixels.
extern uint8_t* const ScreenBuffer;

// 0x13: 320 x 200 x 256; 3: 80 x 25 text. Clears the screen and loads the
// mode's standard palette.
void SetVideoMode(uint8_t mode);

// Text cursor from scan line `start` to `end`; a start with bit 5 set (20h) hides it.
void SetCursorShape(uint8_t start, uint8_t end);

// VGA port access.
void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

constexpr uint16_t kAttributeController = 0x3C0;  // index, then data, in turn
constexpr uint16_t kAttributeRead = 0x3C1;        // the register the index selects
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;       // red, green, blue in turn, 6 bits each
constexpr uint16_t kInputStatus = 0x3DA;   // each read moves the emulated beam forward and
                                           // resets the attribute controller to its index
constexpr uint8_t kStatusBlanking = 0x01;  // input status bit 0: display disabled
constexpr uint8_t kStatusRetrace = 0x08;   // input status bit 3: vertical retrace

// cli / sti around the sweeps' scan-line loops.
void DisableInterrupts();
void EnableInterrupts();

// ---- Console and program -------------------------------------------------------

// Writes the code page 437 bytes before the first '$' to the console.
void PrintText(const char* text);

// Ends the program: stops the module player, closes the frame in progress,
// keeps the final screen on view, exits with `code`.
[[noreturn]] void ExitProgram(int code);

// Names the step of the run that starts now (for tools; no effect on the run).
void MarkChapter(const char* name);

// ---- Module player ---------------------------------------------------------------

// Detects the sound card (selector 0: Gravis family first, then Sound
// Blaster); with `report` prints one line naming it or "No sound card detected".
void SoundDetect(uint8_t selector, bool report);

// Module load flags.
constexpr uint32_t kModuleViaLoadFile = 1;  // read through LoadFile
constexpr uint32_t kModuleAssume15 = 4;     // unknown signature: 15 samples, 4 channels

// Loads a ProTracker-layout module mixed at `rate` Hz; false on failure.
// Without a sound card succeeds without loading anything.
bool ModuleLoad(const char* name, uint32_t rate, uint32_t flags);
void ModuleStart();                 // playback begins
void ModuleStop();                  // playback ends (the module stays loaded)
void ModuleFree();                  // stops if playing, releases the module
void ModuleVolume(uint8_t volume);  // master volume 0 to 64, at once

struct ModulePosition {
  uint16_t order;    // 0-based index into the order list
  uint16_t pattern;  // pattern number at that position
  uint16_t row;      // number of the next row: 0 after loading, r + 1 once row r started
  uint16_t volume;   // master volume
};
ModulePosition ModuleQuery();
