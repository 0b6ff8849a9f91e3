// The directory listing and the change of directory, on real directories.
#include "files/directory.h"
#include "files/file_test_support.h"
#include "pc/dos/dos_file.h"

#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace {

// The first note of the falling tone for a directory that cannot be entered.
constexpr int MissingDirHz = 432;

constexpr int FieldWidth = 16;
constexpr char MoreLine[] = " -- MORE -- Press space bar or click mouse ";
constexpr char CloseLine[] = " Press space bar or click mouse ";

class DirectoryTest : public FileTest {
protected:
    // A subdirectory of Dir, made current, so that . and .. are listed.
    void UseSubdir(const std::string& name)
    {
        std::string sub = Dir + "/" + name;
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        ASSERT_EQ(chdir(sub.c_str()), 0);
    }
};

// The non-blank fields of rows 3..lastRow of a captured screen, with their attribute.
struct FieldRec {
    std::string Text;
    uint8_t Attr;
    int Row;
    int Col;
};

std::vector<FieldRec> Fields(size_t screen, int lastRow = 24)
{
    std::vector<FieldRec> fields;
    for (int row = 3; row <= lastRow; ++row) {
        for (int col = 1; col <= 80; col += FieldWidth) {
            std::string text = WaitScreens()[screen][row - 1].substr(col - 1, FieldWidth);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty())
                fields.push_back(
                    {text, static_cast<uint8_t>(WaitAttrs()[screen][row - 1][col - 1]), row, col});
        }
    }
    return fields;
}

std::string CurrentDir()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

} // namespace

TEST_F(DirectoryTest, A111thEntryGoesToASecondPage)
{
    UseSubdir("many");
    for (int i = 0; i < 109; ++i)
        ASSERT_TRUE(WriteFileBytes("F" + std::to_string(1000 + i) + ".TXT", "x"));
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKD);
    ASSERT_EQ(WaitScreens().size(), 2u);
    std::vector<FieldRec> first = Fields(0), second = Fields(1);
    EXPECT_EQ(first.size(), 110u);
    EXPECT_EQ(WaitScreens()[0][24].substr(17, 43), MoreLine);
    EXPECT_EQ(WaitAttrs()[0][24][17], 0x4F);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Row, 3);
    EXPECT_EQ(second[0].Col, 1);
    EXPECT_EQ(WaitScreens()[1][24].substr(22, 32), CloseLine);
    std::set<std::string> names;
    for (const FieldRec& f : first)
        names.insert(f.Text);
    names.insert(second[0].Text);
    EXPECT_EQ(names.size(), 111u);
    EXPECT_EQ(names.count("[.]") + names.count("[..]"), 2u);
    EXPECT_EQ(names.count("F1108.TXT"), 1u);
    // The listing area is cleared and the window drawn again afterwards.
    EXPECT_EQ(ScreenRowText(25).find("Press"), std::string::npos);
}

TEST_F(DirectoryTest, AShortScreenPagesAtItsLastRow)
{
    StartEditor(3, 14); // rows 3..13 hold 55 entries, row 14 the paging line
    UseSubdir("short");
    for (int i = 0; i < 54; ++i)
        ASSERT_TRUE(WriteFileBytes("F" + std::to_string(1000 + i) + ".TXT", "x"));
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKD);
    ASSERT_EQ(WaitScreens().size(), 2u);
    EXPECT_EQ(Fields(0, 13).size(), 55u);
    EXPECT_EQ(WaitScreens()[0][13].substr(17, 43), MoreLine);
    ASSERT_EQ(Fields(1, 13).size(), 1u);
    EXPECT_EQ(WaitScreens()[1][13].substr(22, 32), CloseLine);
}

TEST_F(DirectoryTest, DirectoriesAreBracketedInBrightWhite)
{
    UseSubdir("sub");
    ASSERT_EQ(mkdir("Inner", 0755), 0);
    ASSERT_TRUE(WriteFileBytes("plain.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(".hidden", "x"));
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKD);
    ASSERT_EQ(WaitScreens().size(), 1u);
    std::set<std::string> seen;
    for (const FieldRec& f : Fields(0)) {
        SCOPED_TRACE(f.Text);
        seen.insert(f.Text);
        EXPECT_EQ(f.Attr, f.Text[0] == '[' ? 0x0F : 0x0E);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"[.]", "[..]", "[Inner]", "plain.txt"}));
}

TEST_F(DirectoryTest, LongAndForeignNamesKeepTheirFields)
{
    UseSubdir("names");
    ASSERT_TRUE(WriteFileBytes("a_very_long_file_name.txt", "x"));
    ASSERT_EQ(mkdir("a_long_directory_name", 0755), 0);
    ASSERT_TRUE(WriteFileBytes("\xC3\xA9t\xC3\xA9.txt", "x"));
    AnswerWaitsWith({' '});
    TypeKeys(CtrlKD);
    std::set<std::string> seen;
    for (const FieldRec& f : Fields(0)) {
        seen.insert(f.Text);
        EXPECT_LE(f.Text.size(), 15u) << f.Text;
    }
    EXPECT_EQ(seen.count("a_very_long_f~"), 0u);
    EXPECT_EQ(seen.count("a_very_long_fi~"), 1u);
    EXPECT_EQ(seen.count("[a_long_direc~]"), 1u);
    // Each byte is the code of its cell, shown as the adapter's glyph for it.
    EXPECT_EQ(seen.count("\xC3\xA9t\xC3\xA9.txt"), 1u);
}

TEST_F(DirectoryTest, OnlyTheSpaceBarOrAClickEndsTheWait)
{
    UseSubdir("keys");
    AnswerWaitsWith({'x', BiosKeyEnter, ' '});
    TypeKeys(CtrlKD);
    EXPECT_EQ(WaitScreens().size(), 3u);
    EXPECT_EQ(TextLineCount(), 1);
    EXPECT_EQ(TextLine(1), "");
}

TEST_F(DirectoryTest, ChangeDirFollowsTheAnswer)
{
    ASSERT_EQ(mkdir((Dir + "/Sub").c_str(), 0755), 0);
    std::string here = RealPath(Dir);
    struct Case {
        const char* what;
        std::string answer;
        std::string after;
        int tones;
    };
    const Case cases[] = {
        {"empty: nothing changes", "", here, 0},
        {"a missing directory", "nowhere", here, 1},
        {"another drive", "D:", here, 1},
        {"another drive with a path", "a:\\SUB", here, 1},
        {"a relative path in another case", "sub", here + "/Sub", 0},
        {"the drive with a path", "c:" + here + "\\SUB", here + "/Sub", 0},
        {"the drive alone: the root", "C:", "/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chdir(Dir.c_str()), 0);
        HeadlessTones().clear();
        TypeKeys(std::string(CtrlKJ) + c.answer + "\r");
        EXPECT_EQ(CurrentDir(), c.after);
        EXPECT_EQ(TonesAt(MissingDirHz), c.tones);
    }
}
