#pragma once
// Blocks and marked lines: the block marks, the block flags of the shown block, copying, moving
// and deleting through the scratch list, and the nine marked lines. Rules for callers:
// - The block runs from column BlockBeginCol of BlockBegin to column BlockEndCol of BlockEnd,
//   both inclusive; BlockEndCol 0 means the block ends with the line break before BlockEnd.
// - BlockBegin, BlockEnd, BlockBeginCol, BlockEndCol, BlockHidden and MarkedLines are editor
//   state (shell/editor_state.h).

#include <cstdint>
#include <vector>

struct LineRec;

void MarkBlockBegin();    // ^K B
void MarkBlockEnd();      // ^K K
void CopyBlock();         // ^K C
void MoveBlock();         // ^K V
void DeleteBlock();       // ^K Y
void ToggleBlockHidden(); // ^K H
void GoBlockBegin();      // ^Q B
void GoBlockEnd();        // ^Q K
void MarkLineCmd();       // ^K M
void JumpMarkCmd();       // ^Q J
// Sets the block flag of every line of the shown block; stops early when CheckAbort says so.
// Once the block is flagged, only the lines made since are looked at, as long as the marks stay
// (or one moves onto a line of the block) and no flag was cleared: a key costs the same however
// long the block is.
void MarkBlockLines();
// For the invariant checker: true when MarkBlockLines would look at the made lines alone, with
// the lines it would flag in *lines; false when it would walk the block or do nothing.
[[nodiscard]] bool BlockFlagsToSet(std::vector<const LineRec*>* lines);
void ClearBlockFlags();
// Moves or copies the block into ScratchList; does nothing (after MemoryTone) when memory is short.
// A block whose end mark lies before its begin mark is left alone.
void TakeBlock(bool copy, bool remove);
// Inserts ScratchList into line at CurCol; show: the inserted text becomes the shown block.
// An insertion that would make a line longer than 255 characters, or that finds no memory, is
// refused after MemoryTone: the text stays as it was and the scratch list is freed.
void PutScratch(LineRec* line, bool show);
// The same for a file read into ScratchList: a first or last line that would make a line longer
// than 255 characters goes in as a line of its own instead, as a long line of a file continues
// on the next; only a lack of memory refuses it.
void PutReadScratch(LineRec* line, bool show);
// The position right after the block's last character counts as inside.
[[nodiscard]] bool CursorInBlock();
// Heap estimate in bytes for copying the lines first..last; 0 when first is null.
[[nodiscard]] int32_t BlockBytes(LineRec* first, LineRec* last);
void SetMark(int16_t n);    // n outside 1..9: nothing
void JumpToMark(int16_t n); // n outside 1..9 or an unset mark: nothing
