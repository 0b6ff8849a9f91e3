// The emergency file, written from a line list built by hand.
#include "files/emergency_save.h"
#include "files/file_commands.h"
#include "pc/dos/dos_file.h"
#include "pc/machine/heap.h"
#include "pc/machine/program.h"
#include "shell/editor_state.h"
#include "support/machine_fixture.h"
#include "text/line_store.h"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A line list built by hand on the program's heap.
class EmergencySaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        HeapInit(DefaultHeapBudget);
        ResetEmergencySave();
        Dir = MakeTempDir("emergency");
        ASSERT_FALSE(Dir.empty());
        ASSERT_NE(getcwd(OldDir, sizeof OldDir), nullptr);
        ASSERT_EQ(chdir(Dir.c_str()), 0);
        FileName = NewFileName;
        TextChanged = true;
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(OldDir), 0);
        TopLine = CurLine = nullptr;
        TextChanged = false;
    }
    void MakeText(const std::vector<std::string>& lines)
    {
        Lines.clear();
        for (const std::string& text : lines) {
            LineRec* line = NewLine(static_cast<int16_t>(text.size()));
            ASSERT_NE(line, nullptr);
            ChangeText(line)[0] = static_cast<uint8_t>(text.size());
            std::copy(text.begin(), text.end(), ChangeText(line) + 1);
            if (!Lines.empty()) {
                line->Prev = Lines.back();
                Lines.back()->Next = line;
            }
            Lines.push_back(line);
        }
        // The window shows the last line: the save must walk back to the first.
        TopLine = CurLine = Lines.back();
    }
    // Dir as the system names it, links resolved.
    std::string RealDir() const
    {
        char buf[4096];
        return realpath(Dir.c_str(), buf) != nullptr ? std::string(buf) : Dir;
    }
    std::vector<std::string> EntriesOf(const std::string& dir) const
    {
        std::vector<std::string> names;
        DosSearchRec rec{};
        for (bool ok = DosFindFirst(dir + "/*.*", 0, &rec); ok; ok = DosFindNext(&rec))
            names.push_back(rec.Name);
        return names;
    }
    std::string Dir;
    char OldDir[4096];
    std::vector<LineRec*> Lines;
};

// "DIR/STEM-" six random letters and digits ".SAV": the name the save takes when the plain one is
// taken.
bool IsRandomSaveName(const std::string& name, const std::string& dir, const std::string& stem)
{
    std::string start = dir + "/" + stem + "-";
    if (name.size() != start.size() + 6 + 4 || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - 4, 4, ".SAV") != 0)
        return false;
    for (size_t i = start.size(); i < start.size() + 6; ++i)
        if (!std::isupper(static_cast<unsigned char>(name[i])) &&
            !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

TEST_F(EmergencySaveTest, WritesTheWholeTextToAFreeNameWithModeSixHundred)
{
    MakeText({"first  ", std::string("\xE0\x01 z", 4), "", "last"});
    FileName = "C:\\TEXT\\NOTES.TXT";
    ASSERT_TRUE(WriteFileBytes(Dir + "/NOTES.SAV", "older"));
    InstallEmergencySave();
    ASSERT_EQ(EmergencySaveHook, &EmergencySave);
    testing::internal::CaptureStderr();
    EmergencySaveHook();
    std::string err = testing::internal::GetCapturedStderr();
    // The plain name is taken: a name nobody could foresee, named in full.
    std::string saved = EmergencyFileName();
    EXPECT_TRUE(IsRandomSaveName(saved, RealDir(), "NOTES")) << saved;
    EXPECT_NE(err.find("was written to " + saved + "\n"), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(saved), std::string("first\r\n\xE0\x01 z\r\n\r\nlast\r\n"));
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.SAV"), "older");
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The text in memory is left as it was, trailing blanks included.
    EXPECT_EQ(Lines[0]->Text[0], 7);

    // Once a run: a second signal writes nothing more.
    testing::internal::CaptureStderr();
    EmergencySave();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(EntriesOf(Dir).size(), 2u);
    EmergencySaveHook = nullptr;
}

TEST_F(EmergencySaveTest, ANewTextGoesToScrivelSav)
{
    MakeText({"a"});
    testing::internal::CaptureStderr();
    EmergencySave();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(EmergencyFileName(), RealDir() + "/SCRIVEL.SAV");
    EXPECT_EQ(ReadFileBytes(Dir + "/SCRIVEL.SAV"), "a\r\n");
}

TEST_F(EmergencySaveTest, ASavedTextWritesNothing)
{
    MakeText({"a"});
    TextChanged = false;
    testing::internal::CaptureStderr();
    EmergencySave();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(EmergencyFileName(), "");
    EXPECT_FALSE(DosFileExists(Dir + "/SCRIVEL.SAV"));
}

TEST_F(EmergencySaveTest, ALongTextIsWrittenWhole)
{
    std::vector<std::string> lines;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        lines.push_back(std::string(static_cast<size_t>(i % 200), static_cast<char>('a' + i % 26)));
        expected += lines.back() + "\r\n";
    }
    MakeText(lines);
    FileName = "BIG";
    testing::internal::CaptureStderr();
    EmergencySave();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(Dir + "/BIG.SAV"), expected);
}

TEST_F(EmergencySaveTest, ABrokenListIsWrittenUpToItsFirstBrokenLink)
{
    struct Case {
        const char* what;
        int top; // the line TopLine shows, 0-based
        void (*breakIt)(std::vector<LineRec*>& lines, LineRec* outside);
        std::string written;
    };
    const Case cases[] = {
        {"a next line outside the heap", 0,
         [](std::vector<LineRec*>& l, LineRec* outside) { l[1]->Next = outside; }, "a\r\nb\r\n"},
        {"a next line that does not point back", 0,
         [](std::vector<LineRec*>& l, LineRec*) { l[2]->Prev = l[0]; }, "a\r\nb\r\n"},
        {"a length past the capacity", 0,
         [](std::vector<LineRec*>& l, LineRec*) { ChangeText(l[2])[0] = 200; }, "a\r\nb\r\n"},
        {"a text buffer outside the heap", 0,
         [](std::vector<LineRec*>& l, LineRec* outside) {
             l[3]->Text = reinterpret_cast<uint8_t*>(outside);
         },
         "a\r\nb\r\nc\r\n"},
        {"a previous line outside the heap: the walk starts below it", 3,
         [](std::vector<LineRec*>& l, LineRec* outside) { l[2]->Prev = outside; }, "c\r\nd\r\n"},
        {"a loop", 0, [](std::vector<LineRec*>& l, LineRec*) { l[3]->Next = l[0]; },
         "a\r\nb\r\nc\r\nd\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMachine();
        HeapInit(DefaultHeapBudget);
        ResetEmergencySave();
        FileName = NewFileName;
        TextChanged = true;
        unlink((Dir + "/SCRIVEL.SAV").c_str());
        MakeText({"a", "b", "c", "d"});
        TopLine = CurLine = Lines[static_cast<size_t>(c.top)];
        // Links name heap blocks by their places in the heap's arena, so a link outside the
        // heap is a place of the arena that no block takes: here 64 MiB in, far past the one
        // stock these few lines take, where reading would fault.
        auto* outside = static_cast<LineRec*>(HeapBlockAt((64u << 20) >> 4));
        c.breakIt(Lines, outside);
        testing::internal::CaptureStderr();
        EmergencySave();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFileBytes(Dir + "/SCRIVEL.SAV"), c.written);
        EXPECT_NE(err.find("could not be written completely"), std::string::npos) << err;
    }
}

// A current directory that takes no file (read-only) or only part of one (full): the text goes
// whole to the home directory, and no empty or cut file is left behind.
TEST_F(EmergencySaveTest, AReadOnlyOrFullDirectorySendsTheTextHome)
{
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
        lines.push_back("line " + std::to_string(i) + std::string(60, 'x'));
        text += lines.back() + "\r\n";
    }
    std::string home = MakeTempDir("home");
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome != nullptr ? oldHome : "";
    ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        std::string disk = Dir + (full ? "/full" : "/ro");
        ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) {
            setenv("HOME", savedHome.c_str(), 1);
            GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
        }
        if (full)
            ASSERT_TRUE(WriteFileBytes(disk + "/filler", std::string(4096, 'f')));
        else
            ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        ASSERT_EQ(chdir(disk.c_str()), 0);
        ResetMachine();
        HeapInit(DefaultHeapBudget);
        ResetEmergencySave();
        FileName = "NOTES.TXT";
        TextChanged = true;
        MakeText(lines);
        testing::internal::CaptureStderr();
        EmergencySave();
        std::string err = testing::internal::GetCapturedStderr();
        // The second time the plain name in the home directory is taken.
        std::string saved = EmergencyFileName();
        EXPECT_TRUE(full ? IsRandomSaveName(saved, home, "NOTES") : saved == home + "/NOTES.SAV")
            << saved;
        EXPECT_NE(err.find("was written to " + saved), std::string::npos) << err;
        EXPECT_EQ(ReadFileBytes(saved), text);
        EXPECT_FALSE(DosFileExists(disk + "/NOTES.SAV"));
        ASSERT_EQ(chdir(Dir.c_str()), 0);
        umount2(disk.c_str(), MNT_DETACH);
    }
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}
