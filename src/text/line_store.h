#pragma once
// The text being edited: a doubly linked list of line records, each with its own
// length-prefixed buffer of 16k - 1 characters, plus the scratch list of the same records.
// Rules for callers:
// - LineList is never empty; it is reached through TopLine and CurLine, and its first line is
//   the one whose Prev is null. ScratchList runs from ScratchFirst to ScratchLast (both null
//   when empty).
// - Lines move between the lists only through TakeBlock, PutScratch (PutReadScratch) and
//   ReadTextFile.
// - A LineRec stays valid until DeleteLine or FreeLine disposes of it.
// - Positions past a line's length up to its capacity always hold blanks.
// - A line's Text reads only: a change of a line's characters or length goes through
//   ChangeText (or SetLineText), which first tells the undo history the text as it was.
// - Allocation never touches the last MemReserve bytes of the heap; heap measures
//   (LargestFreeBlock, TotalFree) are the virtual PC's.

#include "pc/dos/dos_file.h"
#include "pc/machine/heap.h"
#include "text/change_note.h"
#include "text/line_rec.h"

#include <cstdint>
#include <string>

// A line holds at most 255 characters: its length must fit the length byte.
constexpr int16_t MaxLineLength = 255;

// What the open step noted of a live line: the table is asked only when the record says there
// is something to find.
[[nodiscard]] inline const NotedLineRec* NotedLive(const LineRec* line)
{
    return (line->Flags & NotedFlag) != 0 ? NotedLine(line) : nullptr;
}

// The buffer of line, to change its length or characters: the history notes the line first.
// The pointer serves until the next GrowLine of the line.
[[nodiscard]] inline uint8_t* ChangeText(LineRec* line)
{
    const uint8_t* text = line->Text;
    NoteLineChanging(line, text);
    return const_cast<uint8_t*>(text);
}

// The smallest 16k - 1 that is at least n (15 for 0..15, 255 for 240..255).
[[nodiscard]] int16_t RoundCapacity(int16_t n);
// A new unlinked empty line; null, after MemoryTone, when the reserve would be touched.
[[nodiscard]] LineRec* NewLine(int16_t n);
// A new unlinked line holding the length (at most 255) characters at chars; null as NewLine.
[[nodiscard]] LineRec* NewLineOf(const uint8_t* chars, size_t length);
// False without a tone when n would exceed 255; false after MemoryTone when memory is short.
[[nodiscard]] bool GrowLine(LineRec* line, int16_t n);
void FreeLine(LineRec* line);
// Repairs every reference to line (TopLine, CurLine, CurRow, block marks, MarkedLines), then
// frees it; it does not touch any Next or Prev field.
void DeleteLine(LineRec* line);
// Appends the next line to a, with sep between unless sep is 0, and deletes it. First the next
// line loses its trailing blanks and a is padded with blanks up to CurCol; a failure (over 255
// characters: no tone; memory: MemoryTone twice) leaves it at that.
bool JoinLines(LineRec* a, uint8_t sep);
// JoinLines(CurLine, 0).
bool JoinWithNext();
// Lowers the length past trailing blanks; only the length byte changes.
void TrimLine(LineRec* line);
// Inserts s before position col (below 1: at the start; past the end: appended), cutting the
// result to 255 characters; false (the line unchanged) when the line cannot grow.
bool InsertText(const std::string& s, LineRec* line, int16_t col);
// Gives line the length (at most 255) characters at chars, blanks after them; false (the line
// unchanged) when it cannot grow.
bool SetLineText(LineRec* line, const uint8_t* chars, size_t length);
// Recomputes CurRow from TopLine to CurLine, moving TopLine down when CurLine is below the window.
void SyncTopLine();
// Reads a text file into ScratchList, which must be empty. A file that cannot be opened reads
// nothing; when memory runs out (one MemoryTone), a read fails or a Ctrl-Z ends the text with
// more of the file after it, the lines read so far stay, and ReadTextCut says so until the next
// read (ReadTextFailed too, for a failed read); ReadTextEnd says why the text ended, and
// ReadTextError gives errno for a file not opened or a failed read.
void ReadTextFile(const std::string& name);
enum class ReadEnd : uint8_t { Whole, NotOpened, OutOfMemory, ReadFailed, CtrlZ };
extern bool ReadTextCut;
extern bool ReadTextFailed;
extern ReadEnd ReadTextEnd;
extern int ReadTextError;
// The file read, as it was when it was opened; not there when it was not opened.
extern DosFileId ReadTextId;
// How many lines the last ReadTextFile put in ScratchList.
extern int32_t ReadTextLines;
// Frees every line of ScratchList and leaves it empty.
void FreeScratch();

// What the line store knows of the text without walking it: a line with its number, the first
// and the last line, how many lines there are. Every change of a Next or Prev field, in either
// list, must call LinksChanged, which forgets it all; a walk that learns a number notes it again.
void LinksChanged();
// Notes the number of a line of the text (1 for the first).
void NoteLineNumber(LineRec* line, int32_t number);
// The number of a line of the text, walking only as far as the nearest line whose number is
// known (or the first line); giveWay is asked every 64 lines, and when it answers true the
// count gives up and answers false.
[[nodiscard]] bool CountLineNumber(LineRec* line, bool (*giveWay)(), int32_t* number);
// The first and the last line of the text that holds line.
[[nodiscard]] LineRec* FirstLineOfText(LineRec* line);
[[nodiscard]] LineRec* LastLineOfText(LineRec* line);
// For the invariant checker: whether what is known agrees with the text from first on.
[[nodiscard]] bool KnownShapeAgrees(const LineRec* first);

// How many lines carry the block flag. The flag is set and cleared through SetBlockFlag and
// ClearBlockFlag alone, and FreeLine counts a flagged line it frees, so that the flags can be
// cleared without a walk over lines that carry none. BlockFlagClears counts the flags cleared,
// so that the block's marking can tell when a line inside may have lost its flag.
extern int32_t BlockFlagged;
extern uint32_t BlockFlagClears;
inline void SetBlockFlag(LineRec* line)
{
    if ((line->Flags & BlockFlag) == 0) {
        line->Flags |= BlockFlag;
        ++BlockFlagged;
    }
}
inline void ClearBlockFlag(LineRec* line)
{
    if ((line->Flags & BlockFlag) != 0) {
        line->Flags &= static_cast<uint16_t>(~BlockFlag);
        --BlockFlagged;
        ++BlockFlagClears;
    }
}

// The lines made since ForgetMadeLines, the only lines that can lie inside the shown block
// without its flag: up to MadeLinesKept of them, those freed since left out. When more were
// made, Lost is set and the list is empty, and only a walk over the block can tell.
constexpr int MadeLinesKept = 32;
struct MadeLinesRec {
    LineRec* Lines[MadeLinesKept];
    int Count;
    bool Lost;
};
extern MadeLinesRec MadeLines;
void ForgetMadeLines();
[[nodiscard]] bool LineMadeLately(const LineRec* line);
// Every line of before is gone with the heap (HeapInit): nothing counted or listed stays.
void ForgetEveryLine();
// Counts every change of a Next or Prev field (LinksChanged), so that a walk cut short can tell
// whether it may go on where it stopped.
[[nodiscard]] uint32_t LinkChangeCount();
