// The block flags after random edits: once the editor has caught up, every line of the shown
// block carries its flag and no other line does, however the flags were brought up to date (a
// walk over the block, or only the lines made since), and the invariant checker agrees.
#include "pc/headless/headless_device.h"
#include "pc/machine/paste.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "support/editor_fixture.h"
#include "text/block.h"
#include "text/line_store.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Keys scripted for one step; the editor runs only after all of a step's keys are in, so that
// several commands may pass between two markings.
void Ctrl(char letter)
{
    HeadlessKey(CtrlKey(letter));
}

void Prefixed(char prefix, char key)
{
    Ctrl(prefix);
    HeadlessKey(AsciiBiosKey(static_cast<uint8_t>(key)));
}

void Paste(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "pasted " + std::to_string(i) + "\r";
    PasteAppendCodes(text + "tail", true);
}

// One random command, as keys.
void ScriptOneCommand(std::mt19937& random, int lines)
{
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    switch (pick(43)) {
    case 0:
    case 1:
    case 2:
    case 3: HeadlessType("xy"); break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: HeadlessKey(BiosKeyEnter); break;
    case 9:
    case 10: Ctrl('y'); break;
    case 11:
    case 12: Ctrl('n'); break;
    case 13:
        HeadlessKey(BiosKeyHome);
        HeadlessKey(BiosKeyBackspace);
        break;
    case 14:
        HeadlessKey(BiosKeyEnd);
        HeadlessKey(BiosKeyDel);
        break;
    case 15:
    case 16:
    case 17:
        for (int i = pick(30); i > 0; --i)
            HeadlessKey(BiosKeyDown);
        break;
    case 18:
    case 19:
    case 20:
        for (int i = pick(30); i > 0; --i)
            HeadlessKey(BiosKeyUp);
        break;
    case 21:
    case 22:
        HeadlessKey(pick(2) == 0 ? BiosKeyPgDn : BiosKeyPgUp);
        for (int i = pick(8); i > 0; --i)
            HeadlessKey(BiosKeyRight);
        break;
    case 23:
    case 24: Prefixed('k', 'b'); break;
    case 25:
    case 26: Prefixed('k', 'k'); break;
    case 27: Prefixed('k', 'h'); break;
    case 28:
        // Copies and moves, while the text stays small enough for the heap.
        Prefixed('k', lines < 300 ? (pick(2) == 0 ? 'c' : 'v') : 'y');
        break;
    case 29: Prefixed('k', 'y'); break;
    case 30:
    case 31:
    case 32: Paste(pick(2) == 0 ? 3 : MadeLinesKept + 8); break;
    case 33: Ctrl('b'); break;
    case 34: Ctrl('t'); break;
    case 35:
    case 36: Prefixed('q', pick(2) == 0 ? 'b' : 'k'); break;
    case 37:
    case 38:
        // Undo (Alt-Backspace, the BIOS word 0E00h), which puts lines and marks back.
        HeadlessKey(0x0E00);
        break;
    case 39: Ctrl('u'); break; // redo
    default:
        // Into the block's lines, where the cursor would otherwise seldom be.
        Prefixed('q', 'b');
        for (int i = pick(40); i > 0; --i)
            HeadlessKey(BiosKeyDown);
        break;
    }
}

// The flags a whole walk over the block leaves: from BlockBegin to BlockEnd, or to the end of the
// text when the end mark lies above the begin mark.
void ExpectWholeMarking(int step)
{
    std::string why;
    ASSERT_TRUE(CheckEditorInvariants(&why)) << "step " << step << ": " << why;
    if (BlockBegin == nullptr || BlockEnd == nullptr || BlockHidden)
        return;
    bool inBlock = false;
    int lineNo = 1;
    for (const LineRec* line = FirstLine(); line != nullptr; line = line->Next, ++lineNo) {
        if (line == BlockBegin)
            inBlock = true;
        ASSERT_EQ((line->Flags & BlockFlag) != 0, inBlock)
            << "step " << step << ", line " << lineNo << " of " << TextLineCount()
            << ", block from line " << LineNoOf(BlockBegin) << " to " << LineNoOf(BlockEnd);
        if (line == BlockEnd && inBlock)
            inBlock = false;
    }
}

} // namespace

TEST(BlockFlags, EqualAWholeMarkingAfterRandomEdits)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StartEditor(3, 25, 1024 * 1024);
        std::vector<std::string> text;
        for (int i = 1; i <= 80; ++i)
            text.push_back("line " + std::to_string(i) + " of the text, with a few words");
        SetText(text);
        std::mt19937 random(seed);
        // A block to begin with, so that most steps edit around a shown block.
        PutCursor(5, 3);
        Command('k', 'b');
        PutCursor(60, 7);
        Command('k', 'k');
        for (int step = 1; step <= 400; ++step) {
            int commands = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < commands; ++i)
                ScriptOneCommand(random, TextLineCount());
            RunEditor();
            ExpectWholeMarking(step);
            if (HasFatalFailure())
                return;
        }
    }
}
