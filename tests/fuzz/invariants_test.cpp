// The invariant checker: a sound editor passes, and each kind of damage is found and named.
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "support/editor_fixture.h"
#include "text/line_store.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Three lines, "one", "two", "three", the cursor on the last.
void StartWithThreeLines()
{
    StartEditor();
    TypeKeys("one\rtwo\rthree");
}

LineRec* Line(int n)
{
    LineRec* line = TopLine;
    while (line->Prev != nullptr)
        line = line->Prev;
    for (int i = 1; i < n; ++i)
        line = line->Next;
    return line;
}

struct DamageCase {
    const char* what;
    std::function<void()> damage;
    const char* named; // part of the checker's answer
};

const DamageCase damage_cases[] = {
    {"a Prev link", [] { Line(2)->Prev = Line(3); }, "Next->Prev"},
    {"a cycle",
     [] {
         Line(3)->Next = Line(1);
         Line(1)->Prev = Line(3);
     },
     "cycle"},
    {"a capacity of 20", [] { Line(1)->Capacity = 20; }, "capacity 20"},
    {"a length over room", [] { ChangeText(Line(1))[0] = 16; }, "over capacity"},
    {"a character past the length", [] { ChangeText(Line(2))[4] = 'x'; }, "position 4"},
    {"a flag bit", [] { Line(1)->Flags = 8; }, "flags 8"},
    {"CurRow off CurLine", [] { CurRow = 2; }, "CurRow - 1"},
    {"CurRow 0", [] { CurRow = 0; }, "CurRow 0"},
    {"CurRow below the window", [] { CurRow = 24; }, "outside the window"},
    {"CurCol 0", [] { CurCol = 0; }, "CurCol 0"},
    {"CurLine above TopLine",
     [] {
         TopLine = Line(3);
         CurLine = Line(1);
         CurRow = 1;
     },
     "above"},
    {"a block mark off the text", [] { BlockBegin = NewLine(5); }, "BlockBegin"},
    {"a marked line off the text", [] { MarkedLines[9] = NewLine(5); }, "MarkedLines[9]"},
    {"a scratch line left", [] { ScratchFirst = ScratchLast = NewLine(5); }, "ScratchList holds"},
    {"a bad ScratchLast", [] { ScratchFirst = NewLine(5); }, "ScratchLast"},
    {"a lost line", [] { (void)NewLine(5); }, "the heap holds"},
};

} // namespace

TEST(Invariants, HoldInASoundEditor)
{
    StartWithThreeLines();
    std::string why;
    EXPECT_TRUE(CheckEditorInvariants(&why)) << why;
    EXPECT_TRUE(CheckEditorInvariants(nullptr));
    EXPECT_TRUE(CheckLineList());
}

TEST(Invariants, NameEachKindOfDamage)
{
    for (const DamageCase& c : damage_cases) {
        SCOPED_TRACE(c.what);
        StartWithThreeLines();
        c.damage();
        std::string why;
        EXPECT_FALSE(CheckEditorInvariants(&why));
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        EXPECT_FALSE(CheckEditorInvariants(nullptr));
    }
    StartEditor();
}
