// The line store: capacities, growing, joining, deleting with its repair of every reference,
// inserting, the window sync, and reading real files into the scratch list.
#include "pc/dos/dos_file.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "screen/tones.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"
#include "text/line_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string LineText(const LineRec* line)
{
    return std::string(reinterpret_cast<const char*>(line->Text + 1), line->Text[0]);
}

LineRec* MakeLine(const std::string& text)
{
    LineRec* line = NewLine(static_cast<int16_t>(text.size()));
    if (line != nullptr) {
        ChangeText(line)[0] = static_cast<uint8_t>(text.size());
        std::memcpy(ChangeText(line) + 1, text.data(), text.size());
    }
    return line;
}

// Heap cost of a line that holds n characters.
int64_t LineCost(int n)
{
    return LineRecBytes + RoundCapacity(static_cast<int16_t>(n)) + 1;
}

// Leaves exactly `free` bytes of the heap free, whatever is in use now.
void LeaveFree(int64_t free)
{
    int64_t filler = TotalFree() - free;
    ASSERT_GE(filler, 0);
    if (filler > 0) {
        ASSERT_NE(HeapAlloc(static_cast<size_t>(filler)), nullptr);
    }
}

class LineStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        // No text at all: the line store is tested on lists of its own.
        ViewState = ViewRec{};
        BlockState = BlockRec{};
        FileState = FileRec{};
        HeadlessTones().clear();
    }

    void TearDown() override
    {
        if (TopLine != nullptr) {
            EXPECT_TRUE(CheckLineList());
        }
    }

    // The text as LineList, cursor and window on its first line; lines[i] is line i + 1.
    std::vector<LineRec*> BuildText(const std::vector<std::string>& texts)
    {
        std::vector<LineRec*> lines;
        for (const std::string& t : texts) {
            LineRec* line = MakeLine(t);
            if (!lines.empty()) {
                lines.back()->Next = line;
                line->Prev = lines.back();
            }
            lines.push_back(line);
        }
        TopLine = lines.front();
        CurLine = lines.front();
        CurRow = 1;
        return lines;
    }

    static void ExpectMemoryTones(int n) { EXPECT_EQ(TonesAt(MemoryToneHz), n); }
};

} // namespace

TEST(RoundCapacity, GivesTheSmallestSixteenKMinusOne)
{
    struct Case {
        int16_t n;
        int16_t cap;
    };
    const Case cases[] = {
        {0, 15},  {1, 15},    {15, 15},   {16, 31},   {31, 31},
        {32, 47}, {239, 239}, {240, 255}, {255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(RoundCapacity(c.n), c.cap);
    }
}

TEST_F(LineStoreTest, NewLineIsBlankAndCostsRecordPlusBuffer)
{
    int64_t before = HeapInUse();
    LineRec* line = NewLine(20);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Capacity, 31);
    EXPECT_EQ(line->Text[0], 0);
    EXPECT_EQ(line->Flags, 0);
    EXPECT_EQ(line->Next, nullptr);
    EXPECT_EQ(line->Prev, nullptr);
    for (int i = 1; i <= 31; ++i)
        EXPECT_EQ(line->Text[i], ' ');
    EXPECT_EQ(HeapInUse() - before, 16 + 32);
    FreeLine(line);
    EXPECT_EQ(HeapInUse(), before);
}

// Every length a line can have, made twice: from fresh memory, and again from the blocks the
// first lines gave back, which held other characters.
TEST_F(LineStoreTest, NewLineOfHoldsItsCharactersWithBlanksUpToItsCapacity)
{
    uint8_t chars[MaxLineLength];
    for (int i = 0; i < MaxLineLength; ++i)
        chars[i] = static_cast<uint8_t>(i % 94 + 33);
    int64_t before = HeapInUse();
    for (int round = 0; round < 2; ++round) {
        std::vector<LineRec*> lines;
        for (int length = 0; length <= MaxLineLength; ++length) {
            SCOPED_TRACE(length);
            LineRec* line = NewLineOf(chars, static_cast<size_t>(length));
            ASSERT_NE(line, nullptr);
            lines.push_back(line);
            EXPECT_EQ(line->Capacity, RoundCapacity(static_cast<int16_t>(length)));
            EXPECT_EQ(line->Flags, 0);
            EXPECT_EQ(line->Next, nullptr);
            EXPECT_EQ(line->Prev, nullptr);
            ASSERT_EQ(line->Text[0], length);
            EXPECT_EQ(std::memcmp(line->Text + 1, chars, static_cast<size_t>(length)), 0);
            for (int i = length + 1; i <= line->Capacity; ++i)
                ASSERT_EQ(line->Text[i], ' ') << i;
            EXPECT_EQ(HeapInUse() - before, [&] {
                int64_t cost = 0;
                for (int n = 0; n <= length; ++n)
                    cost += LineCost(n);
                return cost;
            }());
        }
        for (LineRec* line : lines)
            FreeLine(line);
        EXPECT_EQ(HeapInUse(), before);
    }
    ExpectMemoryTones(0);
}
TEST_F(LineStoreTest, GrowLineKeepsTheTextAndRefusesPast255)
{
    struct Case {
        const char* what;
        int16_t n;
        bool grown;
        int16_t cap;
    };
    const Case cases[] = {
        {"fits already", 15, true, 15},
        {"next step", 16, true, 31},
        {"to 255", 255, true, 255},
        {"to 256: refused", 256, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineRec* line = MakeLine("hello");
        LineRec* record = line;
        int64_t before = HeapInUse();
        EXPECT_EQ(GrowLine(line, c.n), c.grown);
        EXPECT_EQ(line, record);
        EXPECT_EQ(line->Capacity, c.cap);
        EXPECT_EQ(LineText(line), "hello");
        for (int i = 6; i <= line->Capacity; ++i)
            EXPECT_EQ(line->Text[i], ' ');
        EXPECT_EQ(HeapInUse() - before, c.cap - 15);
        ExpectMemoryTones(0);
        FreeLine(line);
    }
}

TEST_F(LineStoreTest, ReserveTestsRefuseWithOneToneAndChangeNothing)
{
    // NewLine needs more than reserve + 16 + size free; GrowLine at least reserve + size.
    struct Case {
        const char* what;
        bool grow; // GrowLine(15 -> 31) rather than NewLine(10)
        int64_t free;
        bool ok;
    };
    const Case cases[] = {
        {"NewLine at the limit", false, 4096 + 16 + 16, false},
        {"NewLine one byte over", false, 4096 + 16 + 16 + 1, true},
        {"NewLine with nothing free", false, 0, false},
        {"GrowLine one byte short", true, 4096 + 32 - 1, false},
        {"GrowLine at the limit", true, 4096 + 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapInit(64 * 1024);
        HeadlessTones().clear();
        LineRec* line = MakeLine("abc");
        ASSERT_NE(line, nullptr);
        LeaveFree(c.free);
        int64_t before = HeapInUse();
        if (c.grow) {
            EXPECT_EQ(GrowLine(line, 20), c.ok);
            EXPECT_EQ(line->Capacity, c.ok ? 31 : 15);
            EXPECT_EQ(LineText(line), "abc");
        } else {
            LineRec* made = NewLine(10);
            EXPECT_EQ(made != nullptr, c.ok);
            if (!c.ok) {
                EXPECT_EQ(HeapInUse(), before);
            }
        }
        ExpectMemoryTones(c.ok ? 0 : 1);
    }
}

TEST_F(LineStoreTest, JoinLinesHonoursThe255Limit)
{
    struct Case {
        const char* what;
        int lenA;
        std::string b;
        uint8_t sep;
        bool joined;
    };
    const Case cases[] = {
        {"200 + 55", 200, std::string(55, 'b'), 0, true},
        {"200 + 56", 200, std::string(56, 'b'), 0, false},
        {"200 + 54 + separator", 200, std::string(54, 'b'), ' ', true},
        {"200 + 55 + separator", 200, std::string(55, 'b'), ' ', false},
        {"trailing blanks of B do not count", 200, std::string(55, 'b') + "    ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string a(static_cast<size_t>(c.lenA), 'a');
        std::vector<LineRec*> lines = BuildText({a, c.b, "after"});
        HeadlessTones().clear();
        std::string trimmedB = c.b.substr(0, c.b.find_last_not_of(' ') + 1);
        EXPECT_EQ(JoinLines(lines[0], c.sep), c.joined);
        if (c.joined) {
            std::string sep = c.sep != 0 ? std::string(1, static_cast<char>(c.sep)) : "";
            EXPECT_EQ(LineText(lines[0]), a + sep + trimmedB);
            EXPECT_EQ(lines[0]->Next, lines[2]);
            EXPECT_EQ(lines[2]->Prev, lines[0]);
        } else {
            EXPECT_EQ(LineText(lines[0]), a);
            EXPECT_EQ(LineText(lines[1]), trimmedB);
            EXPECT_EQ(lines[0]->Next, lines[1]);
        }
        ExpectMemoryTones(0);
        EXPECT_TRUE(CheckLineList());
    }
}

TEST_F(LineStoreTest, JoinWithNextPadsToTheCursorColumn)
{
    std::vector<LineRec*> lines = BuildText({"hello", "world"});
    CurCol = 10;
    ASSERT_TRUE(JoinWithNext());
    EXPECT_EQ(LineText(lines[0]), "hello     world");
    EXPECT_EQ(lines[0]->Text[11], 'w');
    EXPECT_EQ(lines[0]->Next, nullptr);
}

TEST_F(LineStoreTest, JoinLinesOnTheLastLineDoesNothing)
{
    std::vector<LineRec*> lines = BuildText({"only  "});
    EXPECT_FALSE(JoinLines(lines[0], 0));
    EXPECT_EQ(LineText(lines[0]), "only  ");
}

TEST_F(LineStoreTest, JoinLinesOutOfMemorySoundsTwice)
{
    std::vector<LineRec*> lines = BuildText({"hello", std::string(20, 'x')});
    LeaveFree(4096);
    HeadlessTones().clear();
    EXPECT_FALSE(JoinWithNext());
    EXPECT_EQ(LineText(lines[0]), "hello");
    EXPECT_EQ(lines[0]->Next, lines[1]);
    ExpectMemoryTones(2);
}

TEST_F(LineStoreTest, DeleteLineRepairsEveryReference)
{
    // Lines are numbered 1..5; 0 stands for null. The deleted line is unlinked after the call,
    // as the callers that relink the surviving lines do.
    struct Case {
        const char* what;
        int top, cur, row, begin, end, del;
        int wantTop, wantCur, wantRow, wantBegin, wantEnd;
        bool wantHidden;
    };
    const Case cases[] = {
        {"block of one line", 1, 1, 1, 3, 3, 3, 1, 1, 1, 0, 0, true},
        {"block begin moves down", 1, 1, 1, 2, 4, 2, 1, 1, 1, 3, 4, false},
        {"block begin on the last line", 1, 1, 1, 5, 0, 5, 1, 1, 1, 0, 0, true},
        {"block end moves up", 1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 2, false},
        {"block end on the first line", 2, 2, 1, 0, 1, 1, 2, 2, 1, 0, 0, true},
        {"first line, top and cursor", 1, 1, 1, 0, 0, 1, 2, 2, 1, 0, 0, false},
        {"first line on top, cursor below", 1, 3, 3, 0, 0, 1, 2, 3, 2, 0, 0, false},
        {"top line with lines above, cursor on it", 3, 3, 1, 0, 0, 3, 2, 2, 1, 0, 0, false},
        {"top line with lines above, cursor below", 2, 4, 3, 0, 0, 2, 1, 4, 3, 0, 0, false},
        {"cursor line", 1, 3, 3, 0, 0, 3, 1, 4, 3, 0, 0, false},
        {"cursor on the last line", 1, 5, 5, 0, 0, 5, 1, 4, 4, 0, 0, false},
        {"line above the cursor", 1, 3, 3, 0, 0, 2, 1, 4, 3, 0, 0, false},
        {"line above the cursor on the last line", 1, 5, 5, 0, 0, 2, 1, 5, 4, 0, 0, false},
        {"line below the cursor", 1, 2, 2, 0, 0, 4, 1, 2, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LineRec*> lines = BuildText({"1", "2", "3", "4", "5"});
        auto at = [&](int i) { return i == 0 ? nullptr : lines[static_cast<size_t>(i - 1)]; };
        TopLine = at(c.top);
        CurLine = at(c.cur);
        CurRow = static_cast<int16_t>(c.row);
        BlockBegin = at(c.begin);
        BlockEnd = at(c.end);
        BlockHidden = false;
        LineRec* gone = at(c.del);
        LineRec* before = gone->Prev;
        LineRec* after = gone->Next;
        int64_t inUse = HeapInUse();

        DeleteLine(gone);
        if (before != nullptr)
            before->Next = after;
        if (after != nullptr)
            after->Prev = before;

        EXPECT_EQ(TopLine, at(c.wantTop));
        EXPECT_EQ(CurLine, at(c.wantCur));
        EXPECT_EQ(CurRow, c.wantRow);
        EXPECT_EQ(BlockBegin, at(c.wantBegin));
        EXPECT_EQ(BlockEnd, at(c.wantEnd));
        EXPECT_EQ(BlockHidden, c.wantHidden);
        EXPECT_EQ(inUse - HeapInUse(), LineCost(1));
        EXPECT_TRUE(CheckLineList());
    }
}

TEST_F(LineStoreTest, DeleteLineEmptiesItsMarkedLineSlots)
{
    std::vector<LineRec*> lines = BuildText({"1", "2", "3"});
    MarkedLines[1] = lines[1];
    MarkedLines[3] = lines[2];
    MarkedLines[9] = lines[2];
    DeleteLine(lines[2]);
    lines[1]->Next = nullptr;
    EXPECT_EQ(MarkedLines[1], lines[1]);
    EXPECT_EQ(MarkedLines[3], nullptr);
    EXPECT_EQ(MarkedLines[9], nullptr);
}

TEST_F(LineStoreTest, InsertTextPlacesAndCuts)
{
    struct Case {
        const char* what;
        std::string line;
        std::string s;
        int16_t col;
        std::string want;
    };
    const std::string a250(250, 'a');
    const Case cases[] = {
        {"in the middle", "abcd", "XY", 3, "abXYcd"},
        {"column 0 counts as 1", "abcd", "XY", 0, "XYabcd"},
        {"just after the end", "abcd", "XY", 5, "abcdXY"},
        {"far past the end: appended, no blanks", "abcd", "XY", 40, "abcdXY"},
        {"into an empty line", "", "hello", 1, "hello"},
        {"empty string", "abcd", "", 2, "abcd"},
        {"line cut at 255", a250, "0123456789", 1, "0123456789" + std::string(245, 'a')},
        {"inserted text cut at 255", a250, "0123456789", 251, a250 + "01234"},
        {"tail cut at 255", std::string(254, 'a'), "XY", 250, std::string(249, 'a') + "XYaaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LineRec*> lines = BuildText({c.line});
        EXPECT_TRUE(InsertText(c.s, lines[0], c.col));
        EXPECT_EQ(LineText(lines[0]), c.want);
        EXPECT_TRUE(CheckLineList());
        FreeLine(lines[0]);
        TopLine = nullptr;
    }
}

TEST_F(LineStoreTest, InsertTextOutOfMemoryLeavesTheLine)
{
    std::vector<LineRec*> lines = BuildText({"abcd"});
    LeaveFree(100);
    EXPECT_FALSE(InsertText(std::string(20, 'x'), lines[0], 1));
    EXPECT_EQ(LineText(lines[0]), "abcd");
}

TEST_F(LineStoreTest, SyncTopLineFindsTheCursorRow)
{
    // 23 text rows: WinTop 2, WinBottom 25.
    struct Case {
        const char* what;
        int top, cur;
        int wantTop, wantRow;
    };
    const Case cases[] = {
        {"cursor on the top line", 5, 5, 5, 1},   {"cursor inside the window", 1, 10, 1, 10},
        {"cursor on the last row", 1, 23, 1, 23}, {"cursor one below the window", 1, 24, 2, 23},
        {"cursor far below", 1, 40, 18, 23},
    };
    std::vector<std::string> texts;
    for (int i = 1; i <= 40; ++i)
        texts.push_back(std::to_string(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LineRec*> lines = BuildText(texts);
        TopLine = lines[static_cast<size_t>(c.top - 1)];
        CurLine = lines[static_cast<size_t>(c.cur - 1)];
        CurRow = 7;
        SyncTopLine();
        EXPECT_EQ(TopLine, lines[static_cast<size_t>(c.wantTop - 1)]);
        EXPECT_EQ(CurRow, c.wantRow);
        TopLine = lines[0];
        CurLine = lines[0];
    }
}

namespace {

std::vector<std::string> ScratchTexts()
{
    std::vector<std::string> texts;
    LineRec* last = nullptr;
    for (LineRec* line = ScratchFirst; line != nullptr; line = line->Next) {
        EXPECT_EQ(line->Prev, last);
        texts.push_back(LineText(line));
        last = line;
    }
    EXPECT_EQ(ScratchLast, last);
    return texts;
}

} // namespace

TEST_F(LineStoreTest, ReadTextFileFollowsTheTextRules)
{
    std::string dir = MakeTempDir("readtext");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string x300(300, 'x');
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"CR only", "one\rtwo\r", {"one", "two"}},
        {"lone LF stays in the line", "one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
        {"Ctrl-Z ends the file", "one\r\ntwo\x1Athree\r\n", {"one", "two"}},
        {"last line without CR", "one\r\ntwo", {"one", "two"}},
        {"300 characters go on in a second line of 45",
         x300 + "\r\nnext\r\n",
         {std::string(255, 'x'), std::string(45, 'x'), "next"}},
        {"exactly 255 characters: no empty line after them",
         std::string(255, 'y') + "\r\nnext",
         {std::string(255, 'y'), "next"}},
        {"510 characters: two full lines",
         std::string(510, 'z') + "\r\n",
         {std::string(255, 'z'), std::string(255, 'z')}},
        {"Ctrl-Z after the cut",
         std::string(256, 'w') + "\x1A" + "gone",
         {std::string(255, 'w'), "w"}},
        {"Ctrl-Z right at the cut",
         std::string(255, 'v') + "\x1A" + "gone",
         {std::string(255, 'v')}},
        {"tabs and control codes kept", "a\tb\x01\r\n", {"a\tb\x01"}},
        {"empty lines", "\r\n\r\nz", {"", "", "z"}},
        {"empty file", "", {}},
    };
    // Line ends where the file is read in pieces: a CR as the last byte of a piece with its LF
    // in the next, a line across the boundary, a Ctrl-Z in a later piece.
    auto filler = [](size_t bytes) {
        std::string s;
        std::vector<std::string> lines;
        while (s.size() + 62 <= bytes) {
            lines.push_back(std::string(60, static_cast<char>('a' + lines.size() % 26)));
            s += lines.back() + "\r\n";
        }
        lines.push_back(std::string(bytes - s.size(), 'q'));
        s += lines.back();
        return std::make_pair(s, lines);
    };
    std::vector<Case> pieces;
    for (size_t at :
         {TextBufferBytes - 1, TextBufferBytes, TextBufferBytes - 30, TextBufferBytes + 20}) {
        auto [bytes, lines] = filler(at);
        bytes += "\r\nnext\r\n" + std::string(200, 'w') + "\r";
        lines.push_back("next");
        lines.push_back(std::string(200, 'w'));
        bytes += "tail\x1A"
                 "after\r\n";
        lines.push_back("tail");
        pieces.push_back({"line end near the read boundary", bytes, lines});
    }
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), pieces.begin(), pieces.end());
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/TEXT.TXT";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        int64_t before = HeapInUse();
        ReadTextFile(path);
        EXPECT_EQ(ScratchTexts(), c.lines);
        if (c.lines.empty()) {
            EXPECT_EQ(ScratchFirst, nullptr);
            EXPECT_EQ(ScratchLast, nullptr);
        }
        FreeScratch();
        EXPECT_EQ(ScratchFirst, nullptr);
        EXPECT_EQ(ScratchLast, nullptr);
        EXPECT_EQ(HeapInUse(), before);
    }
    ExpectMemoryTones(0);
}

TEST_F(LineStoreTest, ReadTextFileOfAMissingFileReadsNothing)
{
    std::string dir = MakeTempDir("readmissing");
    ReadTextFile(dir + "/NOSUCH.TXT");
    EXPECT_EQ(ScratchFirst, nullptr);
    EXPECT_EQ(ScratchLast, nullptr);
    EXPECT_TRUE(HeadlessTones().empty());
}

TEST_F(LineStoreTest, ReadTextFileOutOfMemoryKeepsTheLinesRead)
{
    std::string dir = MakeTempDir("readfull");
    std::string bytes;
    for (int i = 0; i < 10; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(WriteFileBytes(dir + "/BIG.TXT", bytes));
    // Room for exactly five lines of up to 15 characters above the reserve.
    HeapInit(4096 + 16 + 16 + 5 * LineCost(6));
    HeadlessTones().clear();
    ReadTextFile(dir + "/BIG.TXT");
    EXPECT_EQ(ScratchTexts(),
              (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4"}));
    ExpectMemoryTones(1);
    FreeScratch();
    EXPECT_EQ(HeapInUse(), 0);
}

// A text of several megabytes: its stocks are faulted in ahead while it is read. Every line
// arrives as it was, charged as always; with a budget smaller than the file, the lines up to
// the budget are kept and nothing is faulted in that the budget could not pay for.
TEST_F(LineStoreTest, ReadTextFileOfALongTextReadsEveryLine)
{
    std::string dir = MakeTempDir("readlong");
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; bytes.size() < 6 * 1024 * 1024; ++i) {
        lines.push_back(
            std::string(static_cast<size_t>(i * 7 % 120), static_cast<char>('a' + i % 26)) +
            std::to_string(i));
        bytes += lines.back() + "\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(dir + "/LONG.TXT", bytes));
    int64_t cost = 0;
    for (const std::string& line : lines)
        cost += LineCost(static_cast<int>(line.size()));
    for (int64_t budget : {cost + 8192, cost / 3}) {
        SCOPED_TRACE(budget);
        HeapInit(budget);
        HeadlessTones().clear();
        ReadTextFile(dir + "/LONG.TXT");
        std::vector<std::string> read = ScratchTexts();
        if (budget > cost) {
            EXPECT_EQ(read, lines);
            EXPECT_EQ(HeapInUse(), cost);
            ExpectMemoryTones(0);
        } else {
            ASSERT_GT(read.size(), lines.size() / 4);
            ASSERT_LT(read.size(), lines.size() / 2);
            EXPECT_TRUE(std::equal(read.begin(), read.end(), lines.begin()));
            ExpectMemoryTones(1);
        }
        FreeScratch();
        EXPECT_EQ(HeapInUse(), 0);
    }
}
