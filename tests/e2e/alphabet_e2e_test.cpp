// Each sample alphabet end to end, as a user writes in it: glyphin loads its font, scrivel
// starts with SCRIVEL_MAP naming its key map, ^O A, a word typed and saved; the terminal shows
// the word's letters, the file holds their codes and scrivel-text turns it into the UTF-8 word.
#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"
#include "support/program_run.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct AlphabetCase {
    const char* Name;
    std::string Keys;  // typed after ^O A
    std::string Codes; // what the file holds
    std::string Word;  // UTF-8
};

const std::vector<AlphabetCase> Cases = {
    {"GREEK", "logow", "\xA2\xA6\x9A\xA6\xA9", "λογος"},
    {"CYRILLIC", "Ghbdtn", "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
    {"SRMK", "Qubav", "\x9C\xE3\xA1\xA0\xA2", "Љубав"},
    {"IPA", "fOn@tIk", "f\x8En\x9Bt\x88k", "fɔnətɪk"},
    {"COPTIC", "rvme", "\xF0\xF7\xEB\xE4", "ⲣⲱⲙⲉ"},
};

void Place(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) {
        ASSERT_TRUE(fs::copy_file(from, to, ec)) << ec.message();
    }
}

class AlphabetEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        BinDir = MakeTempDir("alphabet-bin");
        WorkDir = MakeTempDir("alphabet-work");
        setenv("SCRIVEL_CHARGEN", (WorkDir + "/chargen").c_str(), 1);
        setenv("SCRIVEL_CONSOLE", "none", 1);
        Place(SCRIVEL_BINARY, BinDir + "/scrivel");
        Place(GLYPHIN_BINARY, BinDir + "/glyphin");
    }
    void TearDown() override
    {
        PtyStop(&Run);
        fs::remove_all(BinDir);
        fs::remove_all(WorkDir);
    }
    // The sample alphabet's own files beside the programs.
    void PlaceAlphabet(const std::string& name)
    {
        for (const char* ext : {".MAP", ".FNT", ".UNI"})
            Place(std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ext, BinDir + "/" + name + ext);
    }
    // glyphin loads font (a name as typed), scrivel starts in WorkDir with SCRIVEL_MAP=map.
    void StartWith(const std::string& font, const std::string& map)
    {
        ProgramRunRec glyphin = RunProgram({BinDir + "/glyphin", font}, "", WorkDir);
        EXPECT_NE(glyphin.Out.find(" loaded."), std::string::npos) << glyphin.Out;
        std::string back = fs::current_path().string();
        ASSERT_EQ(chdir(WorkDir.c_str()), 0);
        bool started = PtyStart(&Run, BinDir + "/scrivel", 25, 80, {"SCRIVEL_MAP=" + map});
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(PtyWaitForText(&Run, 1, "Quit")) << PtyScreenText(&Run);
    }
    // ^K S with a new name: the text saved as name (typed as it stands, shown in capitals),
    // whose bytes it returns.
    std::string SaveNew(const std::string& name, const std::string& shown)
    {
        PtySend(&Run, "\x0b"
                      "s");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Save to file:")) << PtyScreenText(&Run);
        PtySend(&Run, name + "\r");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, shown)) << PtyScreenText(&Run);
        return ReadFileBytes(WorkDir + "/" + name);
    }
    // ^K X, the program gone, the file it wrote removed.
    void QuitAndRemove(const std::string& name)
    {
        PtySend(&Run, "\x0b"
                      "x");
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyStop(&Run);
        Run = PtyRunRec();
        fs::remove(WorkDir + "/" + name);
    }
    // glyphin loads font (a name as typed), scrivel starts in WorkDir with SCRIVEL_MAP=map,
    // ^O A and the keys are typed, the word shows on the first text row, ^K S saves it to
    // word.txt and ^K X quits; then scrivel-text turns the file into UTF-8 with table.
    void WriteWord(const std::string& font, const std::string& map, const std::string& keys,
                   const std::string& codes, const std::string& word, const std::string& table)
    {
        StartWith(font, map);
        ASSERT_TRUE(PtySettle(&Run));
        EXPECT_EQ(Run.Bells, 0) << "the key map was not taken";

        PtySend(&Run, "\x0f"
                      "a" +
                          keys);
        EXPECT_TRUE(PtyWaitForText(&Run, 2, word)) << PtyScreenText(&Run);
        PtySend(&Run, "\x0b"
                      "s");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Save to file:")) << PtyScreenText(&Run);
        PtySend(&Run, "word.txt\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "WORD.TXT")) << PtyScreenText(&Run);
        EXPECT_EQ(ReadFileBytes(WorkDir + "/word.txt"), codes + "\r\n");
        PtySend(&Run, "\x0b"
                      "x");
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyStop(&Run);
        Run = PtyRunRec();

        ProgramRunRec text =
            RunProgram({SCRIVEL_TEXT_BINARY, "-u", "-a", table, WorkDir + "/word.txt"});
        EXPECT_EQ(text.ExitCode, 0) << text.Err;
        EXPECT_EQ(text.Out, word + "\n");
        fs::remove(WorkDir + "/word.txt");
    }

    // StartWith, then ^O A switches to the special alphabet.
    void StartInAlphabet(const std::string& font, const std::string& map)
    {
        StartWith(font, map);
        ASSERT_TRUE(PtySettle(&Run));
        EXPECT_EQ(Run.Bells, 0) << "the key map was not taken";
        PtySend(&Run, "\x0f"
                      "a");
    }
    // ^K S saves the text to word.txt, which then holds codes (unless they are empty); ^K X
    // quits.
    void SaveAndQuit(const std::string& codes)
    {
        PtySend(&Run, "\x0b"
                      "s");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Save to file:")) << PtyScreenText(&Run);
        PtySend(&Run, "word.txt\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "WORD.TXT")) << PtyScreenText(&Run);
        if (!codes.empty()) {
            EXPECT_EQ(ReadFileBytes(WorkDir + "/word.txt"), codes);
        }
        PtySend(&Run, "\x0b"
                      "x");
        ASSERT_TRUE(PtyWaitExit(&Run)) << PtyScreenText(&Run);
        PtyStop(&Run);
        Run = PtyRunRec();
    }
    // scrivel-text turns word.txt into UTF-8 with table: text.
    void ConvertsTo(const std::string& table, const std::string& text)
    {
        ProgramRunRec run =
            RunProgram({SCRIVEL_TEXT_BINARY, "-u", "-a", table, WorkDir + "/word.txt"});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, text);
        fs::remove(WorkDir + "/word.txt");
    }

    PtyRunRec Run;
    std::string BinDir, WorkDir;
};

TEST_F(AlphabetEndToEnd, EachSampleAlphabetWritesItsWord)
{
    for (const AlphabetCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        // Only the alphabet's own files beside the programs: no SCRIVEL.MAP to fall back on.
        PlaceAlphabet(name);
        WriteWord(name, name + ".MAP", c.Keys, c.Codes, c.Word, name);
    }
}

// Text that comes in as UTF-8, pasted or typed on a Greek or Russian keyboard layout, takes the
// codes of the loaded font's table: the codes its keys type through the key map. A character
// the table has no code for is left out, and row 1 says so until the next key.
struct PasteCase {
    const char* Name;
    std::string Sentence; // UTF-8, all of it in the alphabet
    std::string Keys;     // the same sentence typed after ^O A
    std::string Typed;    // a letter sent as UTF-8 outside a paste, as a keyboard layout sends it
};

const std::vector<PasteCase> PasteCases = {
    // Modern Greek with its tonos (the dead key ;), Ukrainian with its і (the dead key \).
    {"GREEK", "Καλημέρα κόσμε, ο λόγος", "Kalhm;era k;osme, o l;ogow", "ζ"},
    {"CYRILLIC", "Привіт світе", "Ghbd\\sn cd\\snt", "ж"},
};

TEST_F(AlphabetEndToEnd, PastedAndTypedUtf8TakesTheCodesOfTheLoadedFont)
{
    for (const PasteCase& c : PasteCases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        PlaceAlphabet(name);
        ProgramRunRec codes =
            RunProgram({SCRIVEL_TEXT_BINARY, "-s", "-a", name}, c.Sentence + "\n");
        ASSERT_EQ(codes.ExitCode, 0) << codes.Err;
        std::string sentence = codes.Out.substr(0, codes.Out.size() - 2); // without CR LF
        ProgramRunRec typed = RunProgram({SCRIVEL_TEXT_BINARY, "-s", "-a", name}, c.Typed + "\n");
        ASSERT_EQ(typed.ExitCode, 0) << typed.Err;
        std::string letter = typed.Out.substr(0, typed.Out.size() - 2);

        StartWith(name, name + ".MAP");
        if (HasFatalFailure())
            return;

        // Line 1 pasted; line 2 typed through the key map; line 3 a letter typed as UTF-8.
        PtySend(&Run, "\x1b[200~" + c.Sentence + "\n\x1b[201~");
        ASSERT_TRUE(PtyWaitForText(&Run, 2, c.Sentence)) << PtyScreenText(&Run);
        PtySend(&Run, "\x0f"
                      "a" +
                          c.Keys + "\r\x0f" + "a" + c.Typed);
        ASSERT_TRUE(PtyWaitForText(&Run, 4, c.Typed)) << PtyScreenText(&Run);
        EXPECT_EQ(PtyRowText(&Run, 3), c.Sentence);

        // Characters with no code: the rest goes in, row 1 counts them and names the first.
        PtySend(&Run, "\x1b[200~(" + c.Typed + "\u2603" + c.Typed + "\u4E2D\u2603)\x1b[201~");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Left out 3 characters with no code: U+2603 U+4E2D"))
            << PtyScreenText(&Run);
        EXPECT_TRUE(PtyWaitForText(&Run, 4, c.Typed + "(" + c.Typed + c.Typed + ")"))
            << PtyScreenText(&Run);
        // The next key (^N does nothing) puts the status line back; a character typed without a
        // code says so too.
        PtySend(&Run, "\x0e");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Lin.")) << PtyScreenText(&Run);
        PtySend(&Run, "\u4E2D");
        EXPECT_TRUE(PtyWaitForText(&Run, 0, "Left out 1 character with no code: U+4E2D"))
            << PtyScreenText(&Run);

        std::string file = SaveNew("paste.txt", "PASTE.TXT");
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(file.substr(at, end - at));
        ASSERT_EQ(lines.size(), 3u) << file;
        EXPECT_EQ(lines[0], sentence) << "pasted";
        EXPECT_EQ(lines[1], sentence) << "typed through the key map";
        EXPECT_EQ(lines[2], letter + "(" + letter + letter + ")") << "typed as UTF-8, then pasted";
        QuitAndRemove("paste.txt");
    }
}

// The characters of a UTF-8 text.
size_t Characters(const std::string& utf8)
{
    size_t n = 0;
    for (char b : utf8)
        n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

// The base64 of an OSC 52 command, decoded; "!" where a byte is no base64 digit.
std::string FromBase64(const std::string& text)
{
    static const std::string Digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        if (c == '=')
            break;
        size_t v = Digits.find(c);
        if (v == std::string::npos)
            return "!";
        bits = bits << 6 | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>(bits >> held & 0xFF));
        }
    }
    return out;
}

// ^K E copies the marked block to the terminal's clipboard (OSC 52) as the UTF-8 of the font's
// characters; pasted back, the text gives the same codes.
TEST_F(AlphabetEndToEnd, TheBlockCopiedToTheTerminalsClipboardPastesBackAsTheSameCodes)
{
    for (const PasteCase& c : PasteCases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        PlaceAlphabet(name);
        StartWith(name, name + ".MAP");
        if (HasFatalFailure())
            return;
        // Two lines typed through the key map, marked from the start of the first to the end
        // of the second.
        PtySend(&Run, "\x0f"
                      "a" +
                          c.Keys + "\r" + c.Keys + "\x0b" + "k" + "\x11" + "r" + "\x0b" + "b");
        ASSERT_TRUE(PtyWaitForText(&Run, 3, c.Sentence)) << PtyScreenText(&Run);
        Run.Oscs.clear();
        PtySend(&Run, "\x0b"
                      "e");
        std::string line = "Block copied to the clipboard: 2 lines, " +
                           std::to_string(2 * Characters(c.Sentence)) + " characters";
        EXPECT_TRUE(PtyWaitForText(&Run, 0, line)) << PtyScreenText(&Run);
        ASSERT_EQ(Run.Oscs.size(), 1u);
        const std::string& osc = Run.Oscs[0];
        ASSERT_EQ(osc.substr(0, 5), "52;c;");
        std::string copied = FromBase64(osc.substr(5));
        EXPECT_EQ(copied, c.Sentence + "\n" + c.Sentence)
            << "only base64 digits reach the terminal";

        // Pasted back on a line of its own after them: the same codes as typed.
        PtySend(&Run, "\x11"
                      "c\x11"
                      "d\r");
        ASSERT_TRUE(PtyWaitFor(&Run, [&] {
            int row = 0, col = 0;
            PtyCursor(&Run, &row, &col);
            return row == 4 && col == 0;
        })) << PtyScreenText(&Run);
        PtySend(&Run, "\x1b[200~" + copied + "\x1b[201~");
        ASSERT_TRUE(PtyWaitForText(&Run, 5, c.Sentence)) << PtyScreenText(&Run);
        std::string file = SaveNew("copy.txt", "COPY.TXT");
        size_t half = file.size() / 2;
        EXPECT_EQ(file.substr(0, half), file.substr(half)) << file;
        QuitAndRemove("copy.txt");
    }
}

// Real lines of Debian's message catalogues (Greek: iso-codes' names of a country and a month;
// Russian: PackageKit's; Ukrainian: GNOME's; Serbian: Linux-PAM's; Macedonian: GTK's), typed on the
// keyboard layouts of their languages, the accents and the letters beyond Russian with the dead
// keys.
struct SentenceCase {
    const char* Name;
    std::vector<std::string> Keys; // each line's keys, typed after ^O A
    std::vector<std::string> Codes;
    std::vector<std::string> Lines; // UTF-8
};

const std::vector<SentenceCase> SentenceCases = {
    {"GREEK",
     {"La:ik;h Dhmokrat;ia toy S;ao Tom;e kai Pr;insipe", "Ma:;ioy", "Ma;:ioy"},
     {"\x8A\x98\xE4\xA1\xE3 \x83\x9E\xA3\xA6\xA1\xA8\x98\xAB\xE5\x98 \xAB\xA6\xAC \x91\xE1\xA6 "
      "\x92\xA6\xA3\xE2 \xA1\x98\xA0 \x8F\xA8\xE5\xA4\xAA\xA0\xA7\x9C",
      "\x8B\x98\xE0\xA6\xAC", "\x8B\x98\xE0\xA6\xAC"},
     {"Λαϊκή Δημοκρατία του Σάο Τομέ και Πρίνσιπε", "Μαΐου", "Μαΐου"}},
    {"CYRILLIC",
     {"Erfpfy ht;bv \\<njkmrj crfxbdfybt\\>? b crfxbdfybt pfdthityj",
      "Lkz dbrjyfyyz w\\s\\'\\] l\\s\\] gjnh\\s,y\\s ghfdf flv\\sy\\scnhfnbdyjuj ljcnege/"},
     {"\x93\xAA\xA0\xA7\xA0\xAD \xE0\xA5\xA6\xA8\xAC \xB0\xE2\xAE\xAB\xEC\xAA\xAE "
      "\xE1\xAA\xA0\xE7\xA8\xA2\xA0\xAD\xA8\xA5\xB1, \xA8 \xE1\xAA\xA0\xE7\xA8\xA2\xA0\xAD\xA8\xA5 "
      "\xA7\xA0\xA2\xA5\xE0\xE8\xA5\xAD\xAE",
      "\x84\xAB\xEF \xA2\xA8\xAA\xAE\xAD\xA0\xAD\xAD\xEF \xE6\xFA\xF3\xF5 \xA4\xFA\xF5 "
      "\xAF\xAE\xE2\xE0\xFA\xA1\xAD\xFA \xAF\xE0\xA0\xA2\xA0 "
      "\xA0\xA4\xAC\xFA\xAD\xFA\xE1\xE2\xE0\xA0\xE2\xA8\xA2\xAD\xAE\xA3\xAE "
      "\xA4\xAE\xE1\xE2\xE3\xAF\xE3."},
     {"Указан режим «только скачивание», и скачивание завершено",
      "Для виконання цієї дії потрібні права адміністративного доступу."}},
    {"SRMK",
     {"Informacije o autentifikaciji ne mogu biti povra'ene", "`'elija vo tabela"},
     {"\x88\xAD\xE4\xAE\xE0\xAC\xA0\xE6\xA8\xA9\xA5 \xAE "
      "\xA0\xE3\xE2\xA5\xAD\xE2\xA8\xE4\xA8\xAA\xA0"
      "\xE6\xA8\xA9\xA8 \xAD\xA5 \xAC\xAE\xA3\xE3 \xA1\xA8\xE2\xA8 "
      "\xAF\xAE\xA2\xE0\xA0\xEB\xA5\xAD\xA5",
      "\xEF\xA5\xAB\xA8\xA9\xA0 \xA2\xAE \xE2\xA0\xA1\xA5\xAB\xA0"},
     {"Информације о аутентификацији не могу бити повраћене", "ќелија во табела"}},
};

TEST_F(AlphabetEndToEnd, RealSentencesTypedWithTheDeadKeys)
{
    for (const SentenceCase& c : SentenceCases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        PlaceAlphabet(name);
        StartInAlphabet(name, name + ".MAP");
        std::string codes, text;
        for (size_t i = 0; i < c.Keys.size(); ++i) {
            PtySend(&Run, c.Keys[i] + "\r");
            EXPECT_TRUE(PtyWaitForText(&Run, 2 + static_cast<int>(i), c.Lines[i]))
                << PtyScreenText(&Run);
            codes += c.Codes[i] + "\r\n";
            text += c.Lines[i] + "\n";
        }
        SaveAndQuit(codes + "\r\n"); // the empty line the last Enter made
        ConvertsTo(name, text + "\n");
    }
}

// With the special alphabet on, ^Q F and ^Q A take a word typed on the keyboard, dead keys and
// all: the find puts the cursor on it, the replace changes it.
TEST_F(AlphabetEndToEnd, FindAndReplaceAWordTypedInTheAlphabet)
{
    struct Case {
        const char* Name;
        std::string Line;    // keys
        std::string Find;    // keys
        int Column;          // 0-based, where the cursor goes
        std::string Replace; // keys
        std::string With;    // keys
        std::string After;   // UTF-8
    };
    const std::vector<Case> cases = {
        {"GREEK", "La:ik;h Dhmokrat;ia toy S;ao Tom;e", "S;ao", 21, "Dhmokrat;ia", "Polite;ia",
         "Λαϊκή Πολιτεία του Σάο Τομέ"},
        {"CYRILLIC", "Lkz dbrjyfyyz w\\s\\'\\] l\\s\\]", "l\\s\\]", 19, "w\\s\\'\\]", "\\<nj\\>",
         "Для виконання «то» дії"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        PlaceAlphabet(name);
        StartInAlphabet(name, name + ".MAP");
        PtySend(&Run, c.Line + "\x11"
                               "s");
        ASSERT_TRUE(PtySettle(&Run));
        PtySend(&Run, "\x11"
                      "f");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Search for")) << PtyScreenText(&Run);
        PtySend(&Run, c.Find + "\r\r");
        int row = -1, col = -1;
        EXPECT_TRUE(PtyWaitFor(&Run,
                               [&] {
                                   PtyCursor(&Run, &row, &col);
                                   return col == c.Column;
                               }))
            << "cursor at " << row << "," << col;
        PtySend(&Run, "\x11"
                      "s\x11"
                      "a");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "Replace")) << PtyScreenText(&Run);
        PtySend(&Run, c.Replace + "\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "with")) << PtyScreenText(&Run);
        PtySend(&Run, c.With + "\r");
        ASSERT_TRUE(PtyWaitForText(&Run, 0, "G(lobal)")) << PtyScreenText(&Run);
        PtySend(&Run, "g\r");
        EXPECT_TRUE(PtyWaitForText(&Run, 2, c.After)) << PtyScreenText(&Run);
        ASSERT_TRUE(PtySettle(&Run));
        SaveAndQuit("");
        ConvertsTo(name, c.After + "\n");
    }
}

// The README's "Making your own alphabet", step by step, in the current directory: a table, the
// font made from it with GNU Unifont, a key map, glyphin ./RUNES and SCRIVEL_MAP=./RUNES.MAP.
TEST_F(AlphabetEndToEnd, AnAlphabetOfYourOwn)
{
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/runes.tbl", "# runes.tbl\n"
                                                       "128 U+16A0  fehu\n"
                                                       "129 U+16A2  uruz\n"
                                                       "130 ᚦ       thurisaz\n"));
    ProgramRunRec font = RunProgram({SCRIVEL_FONT_BINARY, "runes.tbl", UNIFONT_HEX}, "", WorkDir);
    ASSERT_EQ(font.ExitCode, 0) << font.Err;
    ASSERT_TRUE(WriteFileBytes(WorkDir + "/RUNES.MAP", "SCRIVEL.MAP\r\n"
                                                       "f 128  fehu\r\n"
                                                       "u 129  uruz\r\n"
                                                       "t 130  thurisaz\r\n"));
    WriteWord("./RUNES", "./RUNES.MAP", "fut", "\x80\x81\x82", "ᚠᚢᚦ", WorkDir + "/RUNES");
}

} // namespace
