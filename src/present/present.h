// Presentation services: the off-screen frame, the palette and its fades,
// the smoothing filter, the two bitmap fonts and the scaled picture blitter.
#pragma once

#include <cstdint>

// ---- Frame buffer, palette and frame pacing ----------------------------------

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kFrameBytes = kScreenWidth * kScreenHeight;  // 64,000

extern uint8_t* BackBuffer;       // 320 x 200, taken at start-up
extern uint8_t WorkPalette[768];  // 256 x (red, green, blue), 0 to 63

void ClearFrame();                        // BackBuffer := colour 0
void ClearScreen();                       // ScreenBuffer := colour 0
void PresentFrame();                      // BackBuffer -> ScreenBuffer
void ReadPalette();                       // DAC 0..255 -> WorkPalette
void WritePalette();                      // WorkPalette -> DAC 0..255
void SetPalette(const uint8_t* palette);  // 768 bytes -> DAC 0..255
void FadeToWhite();                       // reads the DAC, 63 frames to white
void FadeToBlack();                       // WorkPalette and DAC, 63 frames to black
void FadeBackgroundToWhite();             // colour 0 up to grey 62, then an inverse grey ramp
void SmoothFrame();                       // one in-place smoothing pass over the BackBuffer

// ---- Bitmap fonts and text drawing -------------------------------------------

extern const uint8_t* LargeFont;  // "FONT.DAT": 51 glyphs of 16 x 16 (272 bytes each)
extern const uint8_t* SmallFont;  // "FONT2.DAT": 66 glyphs of 8 x 8 (64 bytes each)

extern uint8_t* TextTarget;     // surface DrawGlyphText writes to (320 bytes a row)
extern uint8_t TextColourBase;  // added to each drawn colour; 0 at start
extern uint8_t TypingDelay;     // kTypingOn: present and wait 10 frames after each glyph
constexpr uint8_t kTypingOn = 5;

// Large-font glyph g in a w x h box centred on (x + 6, y + 6), colour 160, into the BackBuffer.
void DrawScaledGlyph(uint8_t g, uint16_t x, uint16_t y, uint8_t w, uint8_t h);
// Small-font glyph g with its top-left corner at (x, y), into the TextTarget.
void DrawSmallGlyph(uint16_t x, uint16_t y, uint8_t g);
// A GlyphText line (count byte, then glyph numbers) of the small font at (x, y).
void DrawGlyphText(uint16_t x, uint16_t y, const uint8_t* text);

// ---- Scaled picture blitter ----------------------------------------------------

extern const uint8_t* BlitSource;  // the 320 x 200 picture ScaledBlit draws

// BlitSource scaled to W x H, centred, colour 161 see-through, into the BackBuffer.
void ScaledBlit(uint32_t width, uint32_t height);
// ClearFrame, ScaledBlit, WaitFrame, PresentFrame.
void ScaledFrame(uint32_t width, uint32_t height);
