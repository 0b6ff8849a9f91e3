#pragma once
// The editor state: the global variables that live for the whole run, in six records. Rules for
// callers:
// - Each record's field initialisers are its start-up values where they are constants;
//   InitEditor (shell/main_loop.h) resets each record with one assignment, filling in the
//   values that depend on the screen and the heap. It runs once, after InitMenus, and so does
//   every test fixture, so no state leaks from one run into the next.
// - The code reads and writes the state by the names below (CurLine, TopLine ...), which are
//   references to the records' fields; the records themselves serve the resets.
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

// MemReserve while editing: room for the work that follows an allocation (the commands that
// need more raise it while they run).
constexpr int64_t StandardReserve = 4096;
// FileName of a text that has no name yet; never used as a file's name.
constexpr char NewFileName[] = "*NEW FILE*";

// The view: the window on the text and the cursor in it (cursor_move, screen_view).
struct ViewRec {
    LineRec* TopLine = nullptr; // line on the first text row
    LineRec* CurLine = nullptr; // line holding the cursor
    int16_t CurRow = 1;         // cursor row within the text window, 1-based
    int16_t CurCol = 1;         // cursor position within CurLine, 1-based; may pass the capacity
    int32_t CurLineNo = 0;      // number of CurLine, 1-based; 0 until the first idle recount
    int16_t LeftCol = 1;        // first line position shown at the window's left edge
    int16_t BodyRows = 24;      // ScreenRows - 1
    int16_t TextWidth = 80;
    int16_t WinTop = 2;       // screen row above the text window: 2, or 6 with the keyboard
    int16_t WinBottom = 25;   // last text window row (= ScreenRows), also after a resize
    bool RedrawNeeded = true; // the next idle step recounts, remarks and redraws

    bool operator==(const ViewRec&) const = default;
};

// The modes: typing, margins and the program's own phase (line_edit, reformat, the main loop).
struct ModeRec {
    bool InsertMode = true;      // insert (true) or overwrite
    int16_t InsertCursor = 0;    // HalfCursor
    int16_t OverwriteCursor = 0; // LineCursor
    bool AutoIndent = false;
    bool KeyboardShown = false; // the on-screen keyboard display is visible
    int16_t LeftMargin = 1;
    int16_t RightMargin = 80; // TextWidth
    int16_t BellCol = 75;     // always RightMargin - 5
    bool EditorReady = false; // false during InitEditor: CheckAbort does not poll
    bool QuitFlag = false;    // the main loop ends after the pass that sets it

    bool operator==(const ModeRec&) const = default;
};

// What the block's marking knows of the flags it set, so that a key costs the same however
// long the block is. Whole: every line of the block from Begin to End carries its flag, but for
// lines made since, and no line outside it does; nothing cleared a flag since (Clears).
// Otherwise Reached, when not null, is the last line that a walk cut short by input flagged,
// from Begin on; the walk may go on after it while no link has changed (Links).
struct BlockMarkingRec {
    LineRec* Begin = nullptr;
    LineRec* End = nullptr;
    bool Whole = false;
    LineRec* Reached = nullptr;
    uint32_t Links = 0;
    uint32_t Clears = 0;

    bool operator==(const BlockMarkingRec&) const = default;
};

// The block and the marked lines (block).
struct BlockRec {
    LineRec* BlockBegin = nullptr;
    LineRec* BlockEnd = nullptr;
    bool BlockHidden = true;       // the block is not highlighted
    LineRec* MarkedLines[10] = {}; // entries 1..9 used; entry 0 unused
    bool RightClickBegins = true;  // the next right click in the text marks the block begin
    int16_t BlockBeginCol = 0;     // position of the block's first character in BlockBegin
    int16_t BlockEndCol = 0;       // position of its last character in BlockEnd; may be 0
    // Where the last removal took the block out (the joined line and the block's first column),
    // so that a move whose insertion is refused can put the text back; null: nothing removed.
    LineRec* RemovedAt = nullptr;
    int16_t RemovedCol = 0;
    // What MarkBlockLines knows of the flags it set (block_mark).
    BlockMarkingRec Marking;

    bool operator==(const BlockRec&) const = default;
};

// The file and the memory of its lines (file_commands, line_store).
struct FileRec {
    std::string FileName = NewFileName; // at most 80 characters
    bool TextChanged = false;
    int64_t MemReserve = StandardReserve; // heap bytes allocation keeps free; more while reading
    LineRec* ScratchFirst = nullptr;      // the ScratchList; both null when empty
    LineRec* ScratchLast = nullptr;
    // The spelling on the disk of the file FileName names: as typed, or as found when it was
    // loaded. It stands for FileName only while FileName is SpelledName.
    std::string FileSpelling;
    std::string SpelledName;

    bool operator==(const FileRec&) const = default;
};

// The prompt line and the answers kept from it (prompt_line, search_replace).
struct PromptRec {
    std::string PromptLine;    // at most 80 characters; 80 blanks after ClearPrompt
    int16_t PromptCol = 1;     // where the next prompt text or typed character goes
    bool PromptActive = false; // a line is being read on the prompt line
    std::string SearchText;    // at most 80 characters
    std::string ReplaceText;   // at most 80 characters
    std::string SearchOptions; // option letters as last typed, in capitals
    // Words shown on row 1 in place of the status line until the next key is taken; empty:
    // none. Prompts are written over it while they are shown.
    std::string StatusNotice;

    bool operator==(const PromptRec&) const = default;
};

// The key queue's indices (key_queue) and the dispatch's prefix (command_dispatch).
struct KeyIndexRec {
    int16_t KeyHead = 0;       // next KeyQueue slot to write
    int16_t KeyTail = 0;       // next KeyQueue slot to read
    int16_t PendingPrefix = 0; // the key code of ^K, ^O or ^Q, waiting for its second key; 0: none
    int16_t EventHead = 0;     // next slot of the key queue's waiting events to write
    int16_t EventTail = 0;     // next waiting event to translate
    int16_t KeyEventsWaiting = 0; // waiting events that can give a key (all but mouse moves)

    bool operator==(const KeyIndexRec&) const = default;
};

extern ViewRec ViewState;
extern ModeRec ModeState;
extern BlockRec BlockState;
extern FileRec FileState;
extern PromptRec PromptState;
extern KeyIndexRec KeyIndexState;

// The state by its names.
inline LineRec*& TopLine = ViewState.TopLine;
inline LineRec*& CurLine = ViewState.CurLine;
inline int16_t& CurRow = ViewState.CurRow;
inline int16_t& CurCol = ViewState.CurCol;
inline int32_t& CurLineNo = ViewState.CurLineNo;
inline int16_t& LeftCol = ViewState.LeftCol;
inline int16_t& BodyRows = ViewState.BodyRows;
inline int16_t& TextWidth = ViewState.TextWidth;
inline int16_t& WinTop = ViewState.WinTop;
inline int16_t& WinBottom = ViewState.WinBottom;
inline bool& RedrawNeeded = ViewState.RedrawNeeded;

inline bool& InsertMode = ModeState.InsertMode;
inline int16_t& InsertCursor = ModeState.InsertCursor;
inline int16_t& OverwriteCursor = ModeState.OverwriteCursor;
inline bool& AutoIndent = ModeState.AutoIndent;
inline bool& KeyboardShown = ModeState.KeyboardShown;
inline int16_t& LeftMargin = ModeState.LeftMargin;
inline int16_t& RightMargin = ModeState.RightMargin;
inline int16_t& BellCol = ModeState.BellCol;
inline bool& EditorReady = ModeState.EditorReady;
inline bool& QuitFlag = ModeState.QuitFlag;

inline LineRec*& BlockBegin = BlockState.BlockBegin;
inline LineRec*& BlockEnd = BlockState.BlockEnd;
inline bool& BlockHidden = BlockState.BlockHidden;
inline LineRec* (&MarkedLines)[10] = BlockState.MarkedLines;
inline bool& RightClickBegins = BlockState.RightClickBegins;
inline int16_t& BlockBeginCol = BlockState.BlockBeginCol;
inline int16_t& BlockEndCol = BlockState.BlockEndCol;

inline std::string& FileName = FileState.FileName;
inline bool& TextChanged = FileState.TextChanged;
inline int64_t& MemReserve = FileState.MemReserve;
inline std::string& FileSpelling = FileState.FileSpelling;
inline std::string& SpelledName = FileState.SpelledName;
inline LineRec*& ScratchFirst = FileState.ScratchFirst;
inline LineRec*& ScratchLast = FileState.ScratchLast;

inline std::string& PromptLine = PromptState.PromptLine;
inline int16_t& PromptCol = PromptState.PromptCol;
inline bool& PromptActive = PromptState.PromptActive;
inline std::string& SearchText = PromptState.SearchText;
inline std::string& ReplaceText = PromptState.ReplaceText;
inline std::string& SearchOptions = PromptState.SearchOptions;
inline std::string& StatusNotice = PromptState.StatusNotice;

inline int16_t& KeyHead = KeyIndexState.KeyHead;
inline int16_t& KeyTail = KeyIndexState.KeyTail;
inline int16_t& PendingPrefix = KeyIndexState.PendingPrefix;
inline int16_t& EventHead = KeyIndexState.EventHead;
inline int16_t& EventTail = KeyIndexState.EventTail;

// Copy of the screen cells where whole rows are composed before they go to video memory; a
// cell is one word as in video memory (character low byte, attribute high byte). Row r, column
// c is ShadowScreen[r - 1][c - 1].
extern uint16_t ShadowScreen[MaxScreenRows][CellsPerRow];
