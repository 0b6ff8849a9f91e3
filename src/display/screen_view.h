#pragma once
// The text window and the status line, drawn from the editor state. Rules for callers:
// - Redraw, CountLineNo and the block marking give up as soon as input waits; the next pause
//   draws again, so callers never assume the window is complete afterwards.
// - Rows are composed whole in ShadowScreen and copied whole to video memory.

#include <cstdint>
#include <string>

// Text outside the block, the status line and empty window rows: yellow on black.
constexpr uint8_t NormalAttr = 0x0E;
// Text inside the shown block: black on cyan.
constexpr uint8_t BlockAttr = 0x30;

// Status line, then the text window from TopLine; returns early when input arrives.
void Redraw();
// The window's rows from firstRow (a screen row) to WinBottom, whatever input waits: rows that
// have just come into view. The caller hides the mouse pointer around it.
void DrawWindowRows(int16_t firstRow);
void DrawStatus();
// Writes characters 1..80 of s with attr into ShadowScreen row row; positions past the end of s
// count as blanks. Always followed by FlushShadowRow of the same row.
void PutShadowRow(const std::string& s, int16_t row, uint8_t attr);
void FlushShadowRow(int16_t row);
// CurLineNo += delta, then DrawStatus.
void StepLineNo(int16_t delta);
// Recounts CurLineNo from the line list; stops early when CheckAbort says so.
void CountLineNo();
// The horizontal-scroll rule that keeps CurCol inside the window.
void AdjustLeftCol();
