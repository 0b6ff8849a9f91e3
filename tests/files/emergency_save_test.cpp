// The emergency file, written from a line list built by hand.
#include "files/emergency_save.h"
#include "files/file_commands.h"
#include "pc/dos_file.h"
#include "pc/program.h"
#include "shell/editor_state.h"
#include "support/machine_fixture.h"
#include "text/line_store.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A line list whose records and buffers live in the fixture, not on the heap.
class EmergencySaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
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
        Recs.assign(lines.size(), LineRec{});
        Bufs.assign(lines.size(), std::vector<uint8_t>(256, ' '));
        for (size_t i = 0; i < lines.size(); ++i) {
            Bufs[i][0] = static_cast<uint8_t>(lines[i].size());
            std::copy(lines[i].begin(), lines[i].end(), Bufs[i].begin() + 1);
            Recs[i].Text = Bufs[i].data();
            Recs[i].Capacity = 255;
            Recs[i].Prev = i > 0 ? &Recs[i - 1] : nullptr;
            Recs[i].Next = i + 1 < lines.size() ? &Recs[i + 1] : nullptr;
        }
        // The window shows the last line: the save must walk back to the first.
        TopLine = CurLine = &Recs.back();
    }
    std::string Dir;
    char OldDir[4096];
    std::vector<LineRec> Recs;
    std::vector<std::vector<uint8_t>> Bufs;
};

} // namespace

TEST_F(EmergencySaveTest, WritesTheWholeTextToTheNextFreeNameWithModeSixHundred)
{
    MakeText({"first  ", std::string("\xE0\x01 z", 4), "", "last"});
    FileName = "C:\\TEXT\\NOTES.TXT";
    ASSERT_TRUE(WriteFileBytes(Dir + "/NOTES.SAV", "older"));
    InstallEmergencySave();
    ASSERT_EQ(EmergencySaveHook, &EmergencySave);
    testing::internal::CaptureStderr();
    EmergencySaveHook();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(EmergencyFileName(), "NOTES-1.SAV");
    EXPECT_NE(err.find("NOTES-1.SAV"), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES-1.SAV"),
              std::string("first\r\n\xE0\x01 z\r\n\r\nlast\r\n"));
    EXPECT_EQ(ReadFileBytes(Dir + "/NOTES.SAV"), "older");
    struct stat st;
    ASSERT_EQ(stat((Dir + "/NOTES-1.SAV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The text in memory is left as it was, trailing blanks included.
    EXPECT_EQ(Recs[0].Text[0], 7);

    // Once a run: a second signal writes nothing more.
    testing::internal::CaptureStderr();
    EmergencySave();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(DosFileExists(Dir + "/NOTES-2.SAV"));
    EmergencySaveHook = nullptr;
}

TEST_F(EmergencySaveTest, ANewTextGoesToScrivelSav)
{
    MakeText({"a"});
    testing::internal::CaptureStderr();
    EmergencySave();
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(EmergencyFileName(), "SCRIVEL.SAV");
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
