#pragma once
// Test support: a started editor on the headless device, and ways to drive it
// with scripted keys until it has worked everything off.

#include "input/key_codes.h"
#include "support/machine_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct LineRec;

// The whole start-up of scrivel on a fresh headless PC.
void StartEditor(uint8_t mode = 3, uint8_t rows = 25, int64_t heapBudget = TestHeapBudget);

// Runs main-loop passes until every scripted event is delivered, the key queue is empty and
// no redraw is pending, and no pasted text waits outside a menu (or QuitFlag is set). Returns the
// number of passes.
int RunEditor();

// Scripts keys and runs the editor. Text is typed byte by byte; Key() takes a BIOS word.
void TypeKeys(const std::string& text);
void PressKey(uint16_t biosKey, uint8_t shiftFlags = 0);

// Ctrl-letter: character 1..26 with the letter's scan code.
uint16_t CtrlKey(char letter);
// Alt-letter: character 0 with the letter's scan code.
uint16_t AltKey(char letter);

// The text of the editor as lines (each line's characters, no trailing padding).
std::string TextLine(int lineNo);
int TextLineCount();
std::vector<std::string> AllLines();

// Lines of the text: the first, the one with a 1-based number (null beyond the end), and the
// number of a line (0 when it is not in the text).
LineRec* FirstLine();
LineRec* Line(int lineNo);
int LineNoOf(const LineRec* target);

// Replaces the editor's text with these lines; the cursor goes to column 1 of the first line,
// which is the window's top line, and the screen is brought up to date.
void SetText(const std::vector<std::string>& lines);

// The cursor on line lineNo at col, the window starting at line 1 (or at lineNo when it lies
// below the window).
void PutCursor(int lineNo, int col);

// s without its trailing blanks.
std::string Trimmed(std::string s);

// A prefix command: ^prefix, then the second key, then the answer (Enter added) if any; then
// the editor runs until it has worked everything off.
void Command(char prefix, char key, const char* answer = nullptr);

// How many recorded tones had this frequency.
int TonesAt(int hz);
// The notes to count: the first of MemoryTone, and each of the margin bell's two beeps.
constexpr int MemoryToneHz = 432;
constexpr int MarginBellHz = 2560;

// The line store's invariants over LineList (links both ways, capacities of the form 16k - 1 up
// to 255, blanks past every length, only the block bit in Flags, TopLine in the list and
// CurLine at or after it) and over ScratchList.
::testing::AssertionResult CheckLineList();

// A fixture that starts the editor in SetUp.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { StartEditor(); }
};

// EditorTest without the tones of the start (the missing key map's), so that a test counts only
// the tones it causes.
class QuietEditorTest : public EditorTest {
protected:
    void SetUp() override;
};
