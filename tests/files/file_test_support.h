#pragma once
// Test support for the file commands: an editor started in a fresh temporary directory that is
// the current directory during the test, screens captured whenever a command waits for the
// user, and small disks of our own.

#include "pc/dos/dos_file.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/video.h"
#include "shell/editor_state.h"
#include "support/editor_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Every screen (rows 1..25 as text) seen when the program waited with nothing scripted.
inline std::vector<std::vector<std::string>>& WaitScreens()
{
    static std::vector<std::vector<std::string>> screens;
    return screens;
}

// The attribute bytes of the same screens, row by row.
inline std::vector<std::vector<std::string>>& WaitAttrs()
{
    static std::vector<std::vector<std::string>> attrs;
    return attrs;
}

inline std::vector<uint16_t>& WaitAnswers()
{
    static std::vector<uint16_t> answers;
    return answers;
}

// Takes the screen, then answers the wait with the next key of WaitAnswers (the last one for
// ever after). A command that never stops waiting ends the test program.
inline void CaptureWaitScreen()
{
    std::vector<std::string> rows, attrs;
    for (int row = 1; row <= 25; ++row) {
        rows.push_back(ScreenRowText(row));
        std::string a;
        for (int col = 0; col < VideoCols; ++col)
            a.push_back(static_cast<char>(VideoRam[(row - 1) * VideoCols + col] >> 8));
        attrs.push_back(a);
    }
    WaitScreens().push_back(rows);
    WaitAttrs().push_back(attrs);
    size_t n = WaitScreens().size();
    if (n > 1000 || WaitAnswers().empty()) {
        std::fprintf(stderr, "the program keeps waiting for input\n");
        std::_Exit(3);
    }
    HeadlessKey(WaitAnswers()[std::min(n, WaitAnswers().size()) - 1]);
}

inline void AnswerWaitsWith(std::vector<uint16_t> keys)
{
    WaitScreens().clear();
    WaitAttrs().clear();
    WaitAnswers() = std::move(keys);
    HeadlessStarved = CaptureWaitScreen;
}

// Each byte of text as the key that types it.
inline void AnswerWaitsWithText(const std::string& text)
{
    std::vector<uint16_t> keys;
    for (char c : text)
        keys.push_back(AsciiBiosKey(static_cast<uint8_t>(c)));
    AnswerWaitsWith(keys);
}

// A started editor whose current directory is a fresh temporary directory.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DosClearFaults();
        Dir = MakeTempDir("files");
        ASSERT_FALSE(Dir.empty());
        ASSERT_NE(getcwd(OldDir, sizeof OldDir), nullptr);
        ASSERT_EQ(chdir(Dir.c_str()), 0);
        StartEditor();
        ASSERT_NE(TopLine, nullptr);
    }
    void TearDown() override
    {
        DosClearFaults();
        ASSERT_EQ(chdir(OldDir), 0);
        for (const std::string& disk : Disks)
            umount2(disk.c_str(), MNT_DETACH);
    }
    // A tmpfs of the size at Dir/name, made the current directory; false when this machine does
    // not let the test mount (the directory is still made and current then).
    bool UseSmallDisk(const std::string& name, size_t bytes)
    {
        std::string disk = Dir + "/" + name;
        if (mkdir(disk.c_str(), 0755) != 0)
            return false;
        std::string options = "size=" + std::to_string(bytes);
        bool mounted = mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (mounted)
            Disks.push_back(disk);
        return chdir(disk.c_str()) == 0 && mounted;
    }
    // Gives the small disk at Dir/name more room; its files stay.
    bool GrowSmallDisk(const std::string& name, size_t bytes)
    {
        std::string disk = Dir + "/" + name;
        std::string options = "size=" + std::to_string(bytes);
        return mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    bool MakeDiskReadOnly(const std::string& name)
    {
        std::string disk = Dir + "/" + name;
        return mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    std::string Dir;
    char OldDir[4096];
    std::vector<std::string> Disks;
};

constexpr char CtrlKS[] = "\x0bs";
constexpr char CtrlKN[] = "\x0bn";
constexpr char CtrlKO[] = "\x0bo";
constexpr char CtrlKR[] = "\x0br";
constexpr char CtrlKW[] = "\x0bw";
constexpr char CtrlKA[] = "\x0b"
                          "a";
constexpr char CtrlKX[] = "\x0bx";
constexpr char CtrlKD[] = "\x0b"
                          "d";
constexpr char CtrlKJ[] = "\x0bj";
