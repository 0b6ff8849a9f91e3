// The user's character generator file: only the user's own file is read, it is written as a new
// file that never follows a link, and under the temporary directory it lives in the user's
// private directory. Each refusal gives the power-on font, silently.
#include "pc/machine/chargen.h"
#include "pc/machine/default_font.h"
#include "pc/machine/video.h"
#include "support/machine_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An owner the test may give files to: only root can.
constexpr uid_t Stranger = 12345;

// A setting of the environment for the test's life, the old value back after it.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : Name(name)
    {
        const char* old = std::getenv(name);
        Had = old != nullptr;
        if (Had)
            Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (Had)
            setenv(Name, Old.c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    const char* Name;
    bool Had = false;
    std::string Old;
};

// A font whose every glyph is full: never the power-on font.
void LoadFullFont()
{
    std::vector<uint8_t> glyphs(256 * 16, 0xFF);
    (void)BiosLoadUserFont(glyphs.data(), 256, 0, 16, 0, nullptr);
}

bool ShowsPowerOnFont()
{
    return std::memcmp(CharGenerator, DefaultFont, 256 * 16) == 0;
}

// What a fresh program sees in the file named by SCRIVEL_CHARGEN.
bool FreshLookShowsPowerOnFont(const std::string& path)
{
    EnvSetting file("SCRIVEL_CHARGEN", path.c_str());
    CharGenReset();
    CharGenRefresh();
    return ShowsPowerOnFont();
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(CharGen, OnlyAFileOfTheUsersOwnIsRead)
{
    std::string dir = MakeTempDir("chargen-owner");
    std::string good = dir + "/good";
    {
        EnvSetting file("SCRIVEL_CHARGEN", good.c_str());
        CharGenReset();
        LoadFullFont();
    }
    ASSERT_EQ(ModeOf(good) & 07777, 0600u);
    EXPECT_FALSE(FreshLookShowsPowerOnFont(good)) << "the user's own file is read";

    struct Case {
        const char* what;
        bool (*make)(const std::string& good, const std::string& path);
    };
    const Case cases[] = {
        {"another owner's file",
         [](const std::string& g, const std::string& p) {
             fs::copy_file(g, p);
             return chown(p.c_str(), Stranger, Stranger) == 0;
         }},
        {"a file the group may write",
         [](const std::string& g, const std::string& p) {
             fs::copy_file(g, p);
             return chmod(p.c_str(), 0620) == 0;
         }},
        {"a file others may write",
         [](const std::string& g, const std::string& p) {
             fs::copy_file(g, p);
             return chmod(p.c_str(), 0602) == 0;
         }},
        {"a link to the user's own file",
         [](const std::string& g, const std::string& p) {
             return symlink(g.c_str(), p.c_str()) == 0;
         }},
        {"a named pipe",
         [](const std::string&, const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"a directory",
         [](const std::string&, const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/case" + std::to_string(n++);
        if (!c.make(good, path)) {
            ASSERT_NE(geteuid(), 0u) << "could not make the case";
            continue; // only root can give a file away
        }
        EXPECT_TRUE(FreshLookShowsPowerOnFont(path));
    }
    CharGenReset();
    fs::remove_all(dir);
}

TEST(CharGen, ANewFileNeverFollowsALinkPlantedAtItsName)
{
    std::string dir = MakeTempDir("chargen-new");
    std::string path = dir + "/cg";
    std::string victim = dir + "/victim";
    ASSERT_TRUE(WriteFileBytes(victim, "not a font"));
    // Every name the new file may take first, planted.
    for (int i = 0; i < 5; ++i) {
        std::string name = path + ".new" + std::to_string(getpid()) + "-" + std::to_string(i);
        ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    }
    EnvSetting file("SCRIVEL_CHARGEN", path.c_str());
    CharGenReset();
    LoadFullFont();
    EXPECT_EQ(ReadFileBytes(victim), "not a font");
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 07777, 0600u);
    EXPECT_FALSE(FreshLookShowsPowerOnFont(path));
    CharGenReset();
    fs::remove_all(dir);
}

TEST(CharGen, UnderTheTemporaryDirectoryOnlyTheUsersPrivateDirectoryServes)
{
    std::string tmp = MakeTempDir("chargen-tmp");
    EnvSetting noFile("SCRIVEL_CHARGEN", nullptr);
    EnvSetting noRuntime("XDG_RUNTIME_DIR", nullptr);
    EnvSetting base("TMPDIR", tmp.c_str());
    std::string dir = tmp + "/scrivel-" + std::to_string(geteuid());

    // Made when missing, private, and the font kept in it.
    EXPECT_EQ(CharGenPath(), dir + "/chargen");
    EXPECT_EQ(ModeOf(dir) & 07777, 0700u);
    CharGenReset();
    LoadFullFont();
    EXPECT_EQ(ModeOf(dir + "/chargen") & 07777, 0600u);
    CharGenReset();
    CharGenRefresh();
    EXPECT_FALSE(ShowsPowerOnFont());
    // The user's own directory, opened up meanwhile, is made private again.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(CharGenPath(), dir + "/chargen");
    EXPECT_EQ(ModeOf(dir) & 07777, 0700u);

    struct Case {
        const char* what;
        bool (*take)(const std::string& dir, const std::string& elsewhere);
    };
    const Case cases[] = {
        {"a directory of anybody else",
         [](const std::string& d, const std::string&) {
             return chown(d.c_str(), Stranger, Stranger) == 0;
         }},
        {"a link to a directory of the user's",
         [](const std::string& d, const std::string& elsewhere) {
             return rename(d.c_str(), elsewhere.c_str()) == 0 &&
                    symlink(elsewhere.c_str(), d.c_str()) == 0;
         }},
        {"a file",
         [](const std::string& d, const std::string& elsewhere) {
             return rename(d.c_str(), elsewhere.c_str()) == 0 && WriteFileBytes(d, "x");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        ASSERT_EQ(CharGenPath(), dir + "/chargen");
        CharGenReset();
        LoadFullFont(); // a good font in the directory before it is taken
        std::string elsewhere = tmp + "/elsewhere" + std::to_string(n++);
        if (!c.take(dir, elsewhere)) {
            ASSERT_NE(geteuid(), 0u) << "could not make the case";
            continue;
        }
        EXPECT_EQ(CharGenPath(), "");
        CharGenReset();
        CharGenRefresh();
        EXPECT_TRUE(ShowsPowerOnFont());
        std::vector<uint8_t> glyphs(256 * 16, 0xFF);
        EXPECT_FALSE(BiosLoadUserFont(glyphs.data(), 256, 0, 16, 0, nullptr))
            << "a font is not kept there";
    }
    CharGenReset();
    fs::remove_all(tmp);
}
