#pragma once
// What one step of the undo history changes in the lines: the line store reports here every
// line whose text is about to change, every line it makes or frees and every change of links,
// and the history (text/undo_history) reads it when the step closes. Rules for callers:
// - Only the line store calls the Note procedures: ChangeText before a text changes, MakeLine
//   and FreeLine for records, LinksChanged before links change.
// - A line's text is kept as it was at its first note in the step (a length byte, then the
//   characters), so the record's bytes must still be the old ones when the note comes.
// - While no step is open a note only says that the text changed outside the history
//   (ChangedOutside), which then starts afresh.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LineRec;

// What a step knows of one line record's address.
struct NotedLineRec {
    bool Old = false;     // a line of the text as the step found it lives or lived here
    bool OldGone = false; // that line has been freed
    uint32_t Before = 0;  // where the old line's text starts in NotedTexts (when Old)
};

// A slot of the table of noted lines (Line null: free).
struct NotedSlotRec {
    LineRec* Line;
    NotedLineRec Noted;
};

// The open step's notes.
struct ChangeNoteRec {
    bool Open = false;           // a step is open: notes are kept
    bool Paused = false;         // the history itself is changing the text: no notes at all
    bool LinksTouched = false;   // links changed (of the text or the scratch list)
    bool ChangedOutside = false; // something changed while no step was open
    LineRec* Last = nullptr;     // the line noted last, so that typing notes its line once
    // The noted lines by address: open addressing, a power of two of slots, at most half full
    // (a step may note a whole text: no allocation a line).
    std::vector<NotedSlotRec> Slots;
    size_t Count = 0;
    std::string Texts; // the old texts, one after another
    // The lines made during the step, in the order made, and those of them freed again: a
    // made line has no slot, only its record's MadeFlag (a block copy or a file read in makes
    // thousands of lines one after another, which a table would scatter).
    std::vector<LineRec*> Made;
    std::vector<LineRec*> MadeFreed;
    // The lines freed without a note before (a block deleted, a paragraph reformatted), with
    // their old texts, in the order freed: found by address only when the step closes, from
    // where the one before was found (a block goes line after line).
    std::vector<NotedSlotRec> Gone;
    // Called at the first note of a step, while the text and its links are still as the step
    // found them.
    void (*FirstNote)() = nullptr;
};
extern ChangeNoteRec ChangeNote;

void NoteLineChangingSlow(LineRec* line, const uint8_t* text);
// The text of line, text (its buffer), is about to change.
inline void NoteLineChanging(LineRec* line, const uint8_t* text)
{
    if (line != ChangeNote.Last)
        NoteLineChangingSlow(line, text);
}
// A line record was made at this address.
void NoteLineMade(LineRec* line);
// The line at this address, whose buffer is text, is about to be freed.
void NoteLineFreed(LineRec* line, const uint8_t* text);
// Links are about to change.
void NoteLinksChanging();

// Opens a step: notes are kept from now on.
void OpenNotes();
// Ends the open step's notes and forgets them, taking the marks off the records still alive.
void CloseNotes();
// Forgets every note without looking at a record (small tables keep their room): for a heap
// made anew, where the records noted before are no more.
void ForgetNotes();
// Whether the open step has noted anything.
[[nodiscard]] bool NotesTaken();
// What the open step noted of the line at this address; null: nothing. A made line has no
// note of its own: see MadeInStep.
[[nodiscard]] const NotedLineRec* NotedLine(const LineRec* line);
// The lines made during the open step that are still alive, each once.
void LiveMadeLines(std::vector<LineRec*>* lines);
