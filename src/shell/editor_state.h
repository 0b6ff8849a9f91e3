#pragma once
// The editor state: the global variables that live for the whole run. Rules for callers:
// - InitEditor (shell/main_loop.h) sets every variable here to its start-up value; it runs
//   once, after InitMenus.
// - This module is data only: it calls nothing, so every layer may read and write it.
// - Rows and columns are 1-based; CurRow counts within the text window, whose screen rows are
//   WinTop + 1 .. WinBottom, and CurCol is a position within CurLine.
// - Line references are lines of LineList or null; each variable's changes belong to the
//   module that owns the operation named in its comment.

#include "screen/video_init.h"
#include "screen/video_output.h"

#include <cstdint>
#include <string>

struct LineRec;

// View state (cursor_move, screen_view).
extern LineRec* TopLine;  // line on the first text row
extern LineRec* CurLine;  // line holding the cursor
extern int16_t CurRow;    // cursor row within the text window, 1-based
extern int16_t CurCol;    // cursor position within CurLine, 1-based; may pass the capacity
extern int32_t CurLineNo; // number of CurLine, 1-based; 0 until the first idle recount
extern int16_t LeftCol;   // first line position shown at the window's left edge

// Layout.
extern int16_t BodyRows;  // ScreenRows - 1
extern int16_t TextWidth; // 80
extern int16_t WinTop;    // screen row above the text window: 2, or 6 with the keyboard display
extern int16_t WinBottom; // last text window row (= ScreenRows); fixed after InitEditor

// Modes.
extern bool InsertMode;         // insert (true) or overwrite
extern int16_t InsertCursor;    // HalfCursor
extern int16_t OverwriteCursor; // LineCursor
extern bool AutoIndent;
extern bool KeyboardShown; // the on-screen keyboard display is visible

// Margins (reformat).
extern int16_t LeftMargin;  // 1
extern int16_t RightMargin; // TextWidth
extern int16_t BellCol;     // always RightMargin - 5

// Line store.
// MemReserve while editing: room for the work that follows an allocation (the commands that
// need more raise it while they run).
constexpr int64_t StandardReserve = 4096;
extern int64_t MemReserve;    // heap bytes allocation keeps free: 4096, 4352 while reading
extern LineRec* ScratchFirst; // the ScratchList; both null when empty
extern LineRec* ScratchLast;

// Files.
extern std::string FileName; // at most 80 characters; "*NEW FILE*" when the text has no name
extern bool TextChanged;
extern bool QuitFlag; // the main loop ends after the pass that sets it

// Main loop.
extern bool RedrawNeeded; // the next idle step recounts, remarks and redraws
extern bool EditorReady;  // false during InitEditor: CheckAbort does not poll

// Blocks and marked lines (block).
extern LineRec* BlockBegin;
extern LineRec* BlockEnd;
extern bool BlockHidden;         // the block is not highlighted
extern LineRec* MarkedLines[10]; // entries 1..9 used; entry 0 unused

// Prompt line (prompt_line).
extern std::string PromptLine; // at most 80 characters; 80 blanks after ClearPrompt
extern int16_t PromptCol;      // where the next prompt text or typed character goes
extern bool PromptActive;      // a line is being read on the prompt line

// Search and replace (search_replace).
extern std::string SearchText;    // at most 80 characters
extern std::string ReplaceText;   // at most 80 characters
extern std::string SearchOptions; // option letters as last typed, in capitals

// Key queue (key_queue).
extern int16_t KeyHead;       // next KeyQueue slot to write
extern int16_t KeyTail;       // next KeyQueue slot to read
extern bool RightClickBegins; // the next right click marks the block begin

// Copy of the screen cells where whole rows are composed before they go to video memory; a
// cell is one word as in video memory (character low byte, attribute high byte). Row r, column
// c is ShadowScreen[r - 1][c - 1].
extern uint16_t ShadowScreen[MaxScreenRows][CellsPerRow];
