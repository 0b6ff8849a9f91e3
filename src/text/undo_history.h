#pragma once
// The undo history: the changes of the text as the steps a user thinks of, taken back by
// Alt-Backspace (UndoCommand) and done again by ^U (RedoCommand). Rules for callers:
// - The main loop brackets each key's work with BeginKey and EndKey: a command (with its
//   prefix and prompts), a typed character, a run of pasted text. A command is one step; typed
//   characters join into one step while they go on where the last one left the cursor, in the
//   same mode, and no character but a blank follows a blank (a word with the blanks after it).
// - The changes are learnt from the line store (text/change_note.h), never from the commands:
//   any change of a line's text, any line made, freed or linked is part of the open step.
// - A step holds the lines it changed as they were and as they became, by their numbers, and
//   the cursor, the view, the block marks and the marked lines before and after it. Blanks at
//   the ends of lines carry no meaning (a save drops them): a change of them alone is no step.
// - StartHistory begins a new, empty history for the text as it is: at start-up, and when a
//   command replaced the whole text (ForgetHistory, from the erasing of the text).
// - TextChanged follows the history: the commands set it as they change the text, a save
//   clears it, an undo or redo that arrives at the text last saved or loaded clears it, and
//   one that leaves it sets it.
// - The history lives outside the heap budget, in the program's own memory: at most
//   MostUndoSteps steps and MostUndoBytes bytes of them; the oldest go first, and the prompt
//   line says so once ("Oldest undo steps dropped").
// - An undo or redo that would touch the heap's reserve does nothing but sound MemoryTone.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t MostUndoSteps = 10000;
constexpr size_t MostUndoBytes = size_t{64} << 20;

enum class KeyWork : uint8_t {
    Command, // a command, from the dispatch or the menus
    Typed,   // a character typed into the text
    Pasted,  // a run of pasted text
};

void StartHistory();
// The text is being replaced as a whole: what the command does next is not recorded, and a new
// history starts when it ends.
void ForgetHistory();
// Around each key's work; ch is the typed character (Typed only).
void BeginKey(KeyWork work, uint8_t ch = 0);
void EndKey(KeyWork work, uint8_t ch = 0);

void UndoCommand(); // Alt-Backspace
void RedoCommand(); // ^U

// Steps that can be undone and redone, and the bytes the history holds.
[[nodiscard]] size_t UndoSteps();
[[nodiscard]] size_t RedoSteps();
[[nodiscard]] size_t HistoryBytes();
// Counts the histories begun and the times old steps went: a history whose start is still the
// same keeps its number.
[[nodiscard]] uint32_t HistoryGeneration();
// A step is open that has changed something (typing or a paste going on).
[[nodiscard]] bool StepPending();
// For the invariant checker: between steps, the history's list of the text's lines is the text.
[[nodiscard]] bool HistoryAgrees(std::string* why);
