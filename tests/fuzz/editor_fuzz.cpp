// The editor fuzz target: each input is a heap budget, a screen and a run of keys, mouse
// actions and menu walks, played on the headless editor with files in a scratch directory.
#include "alphabet/program_dir.h"
#include "fuzz/fuzz_targets.h"
#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/mouse.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "support/editor_fixture.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Heap budgets from one that barely holds the event queues and a line (every allocation is
// refused) to one that holds every seed file many times over.
const int64_t HeapBudgets[] = {7000, 9000, 12000, 20000, 65536, 262144, 1048576};
const uint8_t ScreenRowChoices[] = {25, 25, 25, 25, 28, 43, 50, 14};

// Keys without a character, and the control keys, as BIOS words.
// clang-format off
const uint16_t ExtendedKeys[] = {
    BiosKeyF1,         BiosKeyF2,         BiosKeyF3,         BiosKeyF4,         BiosKeyF5,
    BiosKeyF6,         BiosKeyF7,         BiosKeyF8,         BiosKeyF9,         BiosKeyF10,
    BiosKeyAltF2,      BiosKeyAltF9,      BiosKeyShiftF1,    BiosKeyCtrlF1,     BiosKeyHome,
    BiosKeyUp,         BiosKeyPgUp,       BiosKeyLeft,       BiosKeyRight,      BiosKeyEnd,
    BiosKeyDown,       BiosKeyPgDn,       BiosKeyIns,        BiosKeyDel,        BiosKeyCtrlHome,
    BiosKeyCtrlEnd,    BiosKeyCtrlLeft,   BiosKeyCtrlRight,  BiosKeyCtrlPgUp,   BiosKeyCtrlPgDn,
    BiosKeyEnter,      BiosKeyEsc,        BiosKeyBackspace,  BiosKeyTab,
    0x0E00 /* Alt-Backspace: undo */,     0x1615 /* ^U: redo */,
};
// clang-format on
// Alt-X is left out: quitting ends the input, and ^K X and the menus quit often enough.
const char AltLetters[] = "AHIKLNSFEDBTOQ";

// Texts typed whole, mostly answers to prompts: file names of the scratch directory, search
// texts, options, numbers, yes and no.
const char* const Phrases[] = {
    "A.TXT", "B.TXT", "LONG.TXT", "SUB", "NEW.TXT", "A.BAK", "*.TXT", "*.*", "EMPTY.TXT",
    "the",   "lazy",  "GNU",      "W",   "B",       "U",     "N",     "G",   "5",
    "1",     "12",    "100",      "y",   "n",       "Y",     "",      "x y", "fox jumps",
};

const char SeedA[] = "The quick brown fox\r\njumps over the lazy dog.\r\n"
                     "  indented line\r\n\r\nthe end of the first paragraph\r\n"
                     "Second paragraph, with a few words to reformat and centre.\r\n"
                     "the the the\tand a tab\r\n";
const char SeedB[] = "binary\x01\x02\x7f\xff\r\nlone\nLF\rCR only\r\n\x1a after the end";

// Typed characters that could name a file outside the scratch directory become '_'.
uint8_t SafeChar(uint8_t c)
{
    return (c == '/' || c == '\\' || c == ':') ? '_' : c;
}

void TypeByte(uint8_t c)
{
    c = SafeChar(c);
    if (c >= 32 && c < 127)
        HeadlessKey(AsciiBiosKey(c));
    else
        HeadlessKey(c);
}

void TypePhrase(const char* text, bool enter)
{
    for (const char* p = text; *p != 0; ++p)
        TypeByte(static_cast<uint8_t>(*p));
    if (enter)
        HeadlessKey(BiosKeyEnter);
}

void Mouse(int col, int row, uint16_t buttons)
{
    HeadlessMouse(col * 8, row * 8, buttons);
}

void MouseAction(FuzzBytes& in)
{
    int col = in.Next() % 80;
    int row = in.Next() % ScreenRows;
    switch (in.Next() % 7) {
    case 0: Mouse(col, row, 0); break;
    case 1:
    case 2:
        Mouse(col, row, MouseLeftButton);
        Mouse(col, row, 0);
        break;
    case 3:
        Mouse(col, row, MouseRightButton);
        Mouse(col, row, 0);
        break;
    case 4:
        for (int i = 0; i < 2; ++i) {
            Mouse(col, row, MouseLeftButton);
            Mouse(col, row, 0);
        }
        break;
    case 5:
        for (int i = 0; i < 2; ++i) {
            Mouse(col, row, MouseRightButton);
            Mouse(col, row, 0);
        }
        break;
    default: {
        int col2 = in.Next() % 80;
        int row2 = in.Next() % ScreenRows;
        Mouse(col, row, MouseLeftButton);
        Mouse(col2, row2, MouseLeftButton);
        Mouse(col2, row2, 0);
        break;
    }
    }
}

// Scripts the next action of the input: always at least one event.
void ScriptAction(FuzzBytes& in)
{
    uint8_t op = in.Next();
    switch (op % 20) {
    case 0:
    case 1:
    case 2: HeadlessKey(ExtendedKeys[in.Next() % std::size(ExtendedKeys)]); break;
    case 3: HeadlessKey(CtrlKey(static_cast<char>('a' + in.Next() % 26))); break;
    case 4:
    case 5: {
        static const char Prefixes[] = {'k', 'q', 'o'};
        HeadlessKey(CtrlKey(Prefixes[in.Next() % 3]));
        uint8_t second = in.Next();
        if (second & 0x80)
            HeadlessKey(CtrlKey(static_cast<char>('a' + second % 26)));
        else
            TypeByte(static_cast<uint8_t>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[second % 36]));
        break;
    }
    case 6:
    case 7:
    case 8: TypeByte(static_cast<uint8_t>(32 + in.Next() % 95)); break;
    case 9: TypeByte(in.Next()); break;
    case 10: {
        uint8_t which = in.Next();
        TypePhrase(Phrases[which % std::size(Phrases)], (which & 0x80) != 0);
        break;
    }
    case 11:
    case 12: MouseAction(in); break;
    case 13: HeadlessKey(static_cast<uint16_t>(in.Next() << 8)); break;
    case 14: {
        uint16_t key = ExtendedKeys[in.Next() % std::size(ExtendedKeys)];
        HeadlessKey(key, static_cast<uint8_t>(in.Next() & 0x0F));
        break;
    }
    case 15: {
        // A walk through the menus: open the bar, move about, choose.
        static const uint16_t Moves[] = {BiosKeyDown, BiosKeyRight, BiosKeyLeft, BiosKeyUp};
        uint8_t walk = in.Next();
        HeadlessKey((walk & 1) ? BiosKeyF10 : BiosKeyEsc);
        for (int i = 0; i < (walk >> 1) % 6; ++i)
            HeadlessKey(Moves[in.Next() % 4]);
        HeadlessKey((walk & 0x80) ? BiosKeyEsc : BiosKeyEnter);
        break;
    }
    case 16: HeadlessKey(AltKey(AltLetters[in.Next() % (sizeof(AltLetters) - 1)])); break;
    case 17: HeadlessKey(BiosKeyEnter); break;
    default: {
        int n = 1 + in.Next() % 12;
        for (int i = 0; i < n; ++i)
            TypeByte(static_cast<uint8_t>("etaoin shrdlu"[in.Next() % 13]));
        break;
    }
    }
}

FuzzBytes* Input = nullptr;
int Answers = 0;
// Answers given after the input ran out before a waiting command must have let go: Esc, Enter,
// "n" and the space bar end every prompt, question, message and listing, though an asked
// replace asks once for every match left in the text.
constexpr int MostAnswers = 20000;

// A command waits for input and nothing is scripted: give it the next action of the input, and
// when that has run out, the answers that end every wait.
void FeedStarved()
{
    if (MainLoopIdle)
        return;
    if (!Input->Empty()) {
        ScriptAction(*Input);
        return;
    }
    static const uint16_t Ends[] = {BiosKeyEsc, BiosKeyEnter, 0x316E /* n */, 0x3920 /* space */};
    if (Answers >= MostAnswers) {
        DumpScreen(stderr);
        FuzzFinding("a command still waits after Esc, Enter, n and space");
    }
    HeadlessKey(Ends[Answers++ % std::size(Ends)]);
}

bool Settled()
{
    return HeadlessPending() == 0 && !InputPending() && KeyHead == KeyTail && !EventsWaiting() &&
           (MenuActive || !RedrawNeeded);
}

std::string WorkDir;
std::string TreeDir;
std::string MapDir;

// A fresh scratch directory as the current directory, with the seed files.
void PrepareFiles()
{
    std::error_code error;
    if (WorkDir.empty()) {
        TreeDir = FuzzScratchDir() + "editor";
        WorkDir = TreeDir + "/work";
        MapDir = FuzzScratchDir() + "editor-map";
        std::filesystem::create_directories(MapDir, error);
        // Letters of the special alphabet above 127, one key mapped in both shift states, one
        // code that is not a letter, which is also a dead key's accent: ; then a, and ; twice
        // then b.
        const char map[] = "SCRIVEL.MAP\r\na 224 alpha\r\nb 225\r\nq $E2\r\nQ $E3\r\n"
                           "; -250 not a letter\r\nz +230\r\n;a 226\r\n;;b -231\r\n";
        WriteFuzzFile(MapDir + "/SCRIVEL.MAP", reinterpret_cast<const uint8_t*>(map),
                      sizeof(map) - 1);
    }
    SetProgramDirForTest(MapDir);
    std::filesystem::current_path(FuzzScratchDir(), error);
    std::filesystem::remove_all(TreeDir, error);
    std::filesystem::create_directories(WorkDir + "/SUB", error);
    std::filesystem::current_path(WorkDir, error);
    if (error)
        FuzzFinding("cannot enter " + WorkDir);
    WriteFuzzFile(WorkDir + "/A.TXT", reinterpret_cast<const uint8_t*>(SeedA), sizeof(SeedA) - 1);
    WriteFuzzFile(WorkDir + "/B.TXT", reinterpret_cast<const uint8_t*>(SeedB), sizeof(SeedB) - 1);
    WriteFuzzFile(WorkDir + "/EMPTY.TXT", nullptr, 0);
    WriteFuzzFile(WorkDir + "/SUB/C.TXT", reinterpret_cast<const uint8_t*>(SeedA), 20);
    std::string longText(300, 'x');
    for (int i = 0; i < 300; i += 7)
        longText[static_cast<size_t>(i)] = ' ';
    longText += "\r\nshort\r\n";
    WriteFuzzFile(WorkDir + "/LONG.TXT", reinterpret_cast<const uint8_t*>(longText.data()),
                  longText.size());
}

// A command may change the directory; the next one must not act outside the scratch tree.
void StayInTree()
{
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    if (error || cwd.compare(0, TreeDir.size(), TreeDir) != 0)
        std::filesystem::current_path(WorkDir, error);
}

void CheckNow(const char* when)
{
    std::string why;
    if (!CheckEditorInvariants(&why)) {
        DumpScreen(stderr);
        FuzzFinding(std::string(when) + ": " + why);
    }
}

// The text as a save would write it.
std::vector<std::string> TextNow()
{
    std::vector<std::string> lines;
    LineRec* line = TopLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    for (; line != nullptr; line = line->Next) {
        std::string s(reinterpret_cast<const char*>(line->Text + 1), line->Text[0]);
        s.erase(s.find_last_not_of(' ') + 1);
        lines.push_back(s);
    }
    return lines;
}

// The text where the history starts (when nothing can be undone or redone), and the history it
// belongs to: undoing everything must give it back.
struct HistoryBaseRec {
    std::vector<std::string> Text;
    uint32_t Generation = 0;
    bool Known = false;
};
HistoryBaseRec HistoryBase;

void FollowHistory()
{
    if (StepPending())
        return;
    if (UndoSteps() == 0 && RedoSteps() == 0) {
        HistoryBase = {TextNow(), HistoryGeneration(), true};
    } else if (HistoryBase.Known && HistoryBase.Generation == HistoryGeneration() &&
               UndoSteps() == 0 && TextNow() != HistoryBase.Text) {
        DumpScreen(stderr);
        FuzzFinding("everything undone, but the text is not the one the history started with");
    }
}

// Undoes every step, checks that the text is the history's start, and redoes them all.
void UndoAllAndBack()
{
    if (QuitFlag || !HistoryBase.Known || HistoryBase.Generation != HistoryGeneration())
        return;
    // A run of typing still open is a step too: the first undo ends it and takes it back.
    if (StepPending()) {
        UndoCommand();
        CheckNow("after an undo");
    }
    size_t steps = UndoSteps();
    while (UndoSteps() > 0) {
        size_t before = UndoSteps();
        UndoCommand();
        CheckNow("after an undo");
        if (UndoSteps() == before)
            return; // the heap cannot pay for it: refused, and nothing changed
    }
    if (TextNow() != HistoryBase.Text) {
        DumpScreen(stderr);
        FuzzFinding("undoing all " + std::to_string(steps) +
                    " steps does not give back the text the history started with");
    }
    while (RedoSteps() > 0) {
        size_t before = RedoSteps();
        RedoCommand();
        CheckNow("after a redo");
        if (RedoSteps() == before)
            return;
    }
}

// Gives every line back to the line store, so that long runs do not pile up records.
void FreeText()
{
    FreeScratch();
    LineRec* line = TopLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    while (line != nullptr) {
        LineRec* next = line->Next;
        FreeLine(line);
        line = next;
    }
    TopLine = nullptr;
    CurLine = nullptr;
}

} // namespace

int FuzzEditor(const uint8_t* data, size_t size)
{
    SetFuzzInput("editor", data, size);
    FuzzBytes in{data, size};
    // The editor's commands change the current directory; the runner's relative paths (its
    // corpus, its findings) must still hold after the input.
    std::error_code error;
    std::filesystem::path startDir = std::filesystem::current_path(error);
    PrepareFiles();
    uint8_t setup = in.Next();
    StartEditor(setup & 0x80 ? 7 : 3, ScreenRowChoices[(setup >> 3) % std::size(ScreenRowChoices)],
                HeapBudgets[setup % std::size(HeapBudgets)]);
    Input = &in;
    Answers = 0;
    HeadlessStarved = FeedStarved;
    CheckNow("after start-up");
    HistoryBase = {};
    FollowHistory();
    // Enough passes for any one action: a pass takes at most one event.
    constexpr int MostPasses = 100000;
    while (!in.Empty() && !QuitFlag) {
        ScriptAction(in);
        for (int passes = 0; !QuitFlag && !Settled(); ++passes) {
            if (passes > MostPasses)
                FuzzFinding("the main loop never settles");
            MainLoopPass();
            StayInTree();
            CheckNow("after a main-loop pass");
            FollowHistory();
        }
    }
    UndoAllAndBack();
    if (QuitFlag)
        ShutdownScrivel();
    HeadlessStarved = HeadlessStarvedExit;
    Input = nullptr;
    FreeText();
    if (!startDir.empty())
        std::filesystem::current_path(startDir, error);
    return 0;
}
