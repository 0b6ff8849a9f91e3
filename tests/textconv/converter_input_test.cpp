// The two converters, scrivel-text and scrivel-font, given what is no text or font: a device
// without end, a FIFO nobody writes, a sparse file far larger than any text, standard input that
// never ends, and names that hold terminal commands. Each stops at once with a clear message and
// exit code 1, reads only a bounded amount, and never shows a control character of a name.
#include "support/machine_fixture.h"
#include "support/program_run.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BoundedRunRec {
    int ExitCode = -1; // -1: ended by a signal (an abort)
    std::string Err;
    long PeakKiB = 0; // the largest resident set the program had
};

// Runs argv with standard input from the file stdinPath, its standard error collected.
BoundedRunRec RunWithInput(const std::vector<std::string>& argv, const std::string& stdinPath,
                           const std::string& errPath)
{
    BoundedRunRec r;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(stdinPath.c_str(), O_RDONLY);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (pid > 0 && wait4(pid, &status, 0, &use) == pid) {
        r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.PeakKiB = use.ru_maxrss;
    }
    r.Err = ReadFileBytes(errPath);
    return r;
}

class ConverterInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempDir("convin");
        ASSERT_FALSE(Dir.empty());
        ASSERT_EQ(mkfifo((Dir + "/fifo").c_str(), 0600), 0);
        // 500 MB that take no room on the disk.
        int fd = open((Dir + "/sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 500LL * 1000 * 1000), 0);
        close(fd);
        ASSERT_TRUE(WriteFileBytes(Dir + "/TABLE.TXT", "65 U+0041\n"));
        ASSERT_TRUE(WriteFileBytes(Dir + "/empty", ""));
    }
    void TearDown() override { fs::remove_all(Dir); }
    // The converter's command line with what it reads named by input.
    std::vector<std::string> Command(bool font, const std::string& input) const
    {
        if (font)
            return {SCRIVEL_FONT_PATH, "-o", Dir + "/OUT", Dir + "/TABLE.TXT", input};
        return {SCRIVEL_TEXT_PATH, "-u", "-o", Dir + "/out.txt", input};
    }
    std::string Dir;
};

} // namespace

TEST_F(ConverterInput, ADeviceAFifoOrAHugeFileIsRefusedAtOnce)
{
    struct Case {
        const char* what;
        std::string input;
        std::string stdinPath;
        std::string message;
    };
    const std::string notRegular = ": it is not a regular file";
    const std::string tooLarge = ": it is larger than 64 MiB, the most this program reads";
    const Case cases[] = {
        {"/dev/zero named", "/dev/zero", "/dev/null", "/dev/zero" + notRegular},
        {"a FIFO named, with no writer", Dir + "/fifo", "/dev/null", Dir + "/fifo" + notRegular},
        {"a sparse 500 MB file", Dir + "/sparse", "/dev/null", Dir + "/sparse" + tooLarge},
        {"standard input without end", "-", "/dev/zero", "standard input" + tooLarge},
        {"a sparse file as standard input", "-", Dir + "/sparse", "standard input" + tooLarge},
    };
    for (bool font : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(font ? "scrivel-font, " : "scrivel-text, ") + c.what);
            BoundedRunRec r = RunWithInput(Command(font, c.input), c.stdinPath, Dir + "/err");
            EXPECT_EQ(r.ExitCode, 1) << r.Err;
            EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
            // Nothing near the input's size is ever held: the limit, and the program itself.
            EXPECT_LT(r.PeakKiB, 400 * 1024) << "KiB";
            EXPECT_FALSE(fs::exists(Dir + "/out.txt"));
            EXPECT_FALSE(fs::exists(Dir + "/OUT.FNT"));
        }
    }
}

TEST_F(ConverterInput, ControlCharactersOfNamesAreShownAsQuestionMarks)
{
    const std::string hostile = Dir + "/a\x1b]0;owned\x07z\x1b[2J";
    const std::string shown = Dir + "/a?]0;owned?z?[2J";
    for (bool font : {false, true}) {
        SCOPED_TRACE(font ? "scrivel-font" : "scrivel-text");
        for (bool exists : {false, true}) {
            SCOPED_TRACE(exists ? "a FIFO of that name" : "no file of that name");
            if (exists) {
                ASSERT_EQ(mkfifo(hostile.c_str(), 0600), 0);
            }
            BoundedRunRec r = RunWithInput(Command(font, hostile), "/dev/null", Dir + "/err");
            EXPECT_EQ(r.ExitCode, 1);
            EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
            EXPECT_EQ(r.Err.find('\x07'), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(shown), std::string::npos) << r.Err;
            fs::remove(hostile);
        }
    }
}

TEST_F(ConverterInput, AnEmptyFileAndStandardInputStillConvert)
{
    BoundedRunRec r = RunWithInput(Command(false, Dir + "/empty"), "/dev/null", Dir + "/err");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(Dir + "/out.txt"), "");
    ASSERT_TRUE(WriteFileBytes(Dir + "/in.txt", "ab\r\ncd\r\n"));
    r = RunWithInput(Command(false, "-"), Dir + "/in.txt", Dir + "/err");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(Dir + "/out.txt"), "ab\ncd\n");
}
