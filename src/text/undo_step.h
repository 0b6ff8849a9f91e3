#pragma once
// One step of the undo history: what it changed in the lines, by line numbers, and where the
// cursor and the marks stood before and after it; made from the line store's notes of the step
// (text/change_note.h) and applied either way. Rules for callers:
// - Lines are counted from 0 here; a list of lines is the text's lines in order.
// - MakeStep compares the list of lines as the step found them (its notes say what became of
//   them) with the text as it left them: where the notes are few, only the part they name.
// - ApplyStep undoes or redoes a step on the text that the step left (undo) or found (redo),
//   keeping the list of lines up to date; it checks first that the heap can pay for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LineRec;

// The cursor, the view and the marks, as the editor state holds them.
struct PlaceRec {
    LineRec* Top;
    LineRec* Cur;
    int16_t CurCol;
    int16_t LeftCol;
    LineRec* Begin;
    LineRec* End;
    int16_t BeginCol;
    int16_t EndCol;
    bool Hidden;
    LineRec* Marked[10];
};

// The same by line numbers (-1: none).
struct SpotRec {
    int32_t Top;
    int32_t Cur;
    int16_t CurCol;
    int16_t LeftCol;
    int32_t Begin;
    int32_t End;
    int16_t BeginCol;
    int16_t EndCol;
    bool Hidden;
    int32_t Marked[10];

    bool operator==(const SpotRec&) const = default;
};

// Lines At .. At + OldCount - 1 of the text before the step became NewCount lines.
struct HunkRec {
    int32_t At;
    int32_t OldCount;
    int32_t NewCount;
};

struct StepRec {
    std::vector<HunkRec> Hunks; // in the order of the text, not overlapping
    std::string OldTexts;       // each hunk's old lines: a length byte, then the characters
    // And its new lines, taken at the step's first undo from the text as the step left it (a
    // step that makes many lines, a block copied or a file read in, copies none when made).
    std::string NewTexts;
    bool NewKept = false;
    SpotRec Before = {};
    SpotRec After = {};
};

[[nodiscard]] PlaceRec CurrentPlace();
// Lines are found by number from this one outward (0-based): the changes of a step lie near
// the cursor, and a long text is then not walked from its start.
void NumberNear(int32_t number);
[[nodiscard]] SpotRec SpotOf(const PlaceRec& place, const std::vector<LineRec*>& lines);
// Puts the cursor, the view and the marks where spot says, in the text of these lines.
void GoToSpot(const SpotRec& spot, const std::vector<LineRec*>& lines);

// The text's lines, from its first.
void ListLines(std::vector<LineRec*>* lines);
// Fills step's hunks and texts from the notes, and makes lines the text's lines as the step
// left them; linked: lines may have come and gone (else only texts changed).
void MakeStep(std::vector<LineRec*>* lines, bool linked, StepRec* step);
// False, after MemoryTone, when the heap cannot pay for it; the text is then unchanged.
[[nodiscard]] bool ApplyStep(StepRec& step, bool undo, std::vector<LineRec*>* lines);
// Bytes the step holds.
[[nodiscard]] size_t StepBytes(const StepRec& step);
