#pragma once
// The display adapter of the virtual PC: text video memory, the video mode,
// the BIOS text cursor and the character generator.
// Rules for callers:
// - Video memory is row-major, 80 cells a row, one 16-bit word a cell:
//   character code in the low byte, attribute in the high byte.
// - Only the main thread writes video memory; devices read it when presenting.

#include <cstdint>
#include <cstdio>

constexpr uint16_t ColorVideoSeg = 0xB800; // modes 2 and 3
constexpr uint16_t MonoVideoSeg = 0xB000;  // mode 7
constexpr int VideoCols = 80;              // fixed row length of video memory
constexpr int VideoMaxRows = 100;          // the most rows an adapter here shows

extern uint16_t VideoRam[VideoMaxRows * VideoCols];

// The mode the BIOS reports (INT 10h AH = 0Fh): 3 colour, 7 monochrome, or
// whatever unsupported mode the device stands for.
extern uint8_t BiosVideoMode;
// Rows the BIOS reports through its font-information service, 1..VideoMaxRows.
extern uint8_t BiosScreenRows;

// BIOS cursor state: position 0-based; shape as the BIOS data area keeps it
// (0040:0060 the last scan line, 0040:0061 the first).
extern uint8_t BiosCursorRow;
extern uint8_t BiosCursorCol;
extern uint8_t BiosCursorLastLine;
extern uint8_t BiosCursorFirstLine;

// The character generator: 256 glyphs of 16 bytes, top pixel row first,
// bit 7 the leftmost pixel. CharGenStamp changes whenever it is loaded.
extern uint8_t CharGenerator[256 * 16];
extern uint32_t CharGenStamp;

// The cells seen at a segment: video memory for the mode's own segment, a
// sink that nothing shows for the other one.
uint16_t* VideoCells(uint16_t segment);

// INT 10h services.
void BiosSetCursorPos(uint8_t row, uint8_t col);              // AH = 02h, 0-based
void BiosSetCursorShape(uint8_t firstLine, uint8_t lastLine); // AH = 01h, CH and CL

// Resets the adapter to a mode with the given rows: blank cells in
// attribute 07h, cursor home, cursor lines 6 to 7 (colour) or 11 to 12.
void VideoReset(uint8_t mode, uint8_t rows);

// The display now shows rows rows (a terminal or a window that changed size), kept within
// 1..VideoMaxRows: video memory keeps every cell, the mode and the cursor stay, and rows that
// come into view show what they hold. The program learns it from the font-information service
// (BiosScreenRows), as a program learns of a mode set behind its back. Main thread only.
void VideoSetRows(uint8_t rows);

// Prints video memory as text, one screen row a line (codes below 32 as '.').
void DumpScreen(FILE* out);
