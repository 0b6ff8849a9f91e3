#pragma once
// Test support for the end-to-end tests: the real scrivel in a program directory of its own,
// as a hard link to (or a copy of) the built binary with a key map beside it, since the key
// map is read from the directory of the running executable; the programs it starts itself
// (the speaker's player, the editor that opens windows) beside it too, as an installed tree
// has them.

#include "e2e/pty_harness.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Fills binDir with scrivel and the key map text; *program is the path to run. Use it under
// ASSERT_NO_FATAL_FAILURE.
inline void PlaceProgram(const std::string& binDir, const std::string& keyMap, std::string* program)
{
    *program = binDir + "/scrivel";
    const char* const built[][2] = {{SCRIVEL_BINARY, "scrivel"},
                                    {SCRIVEL_SPEAKER_BINARY, "scrivel-speaker"},
                                    {SCRIVEL_WINDOW_BINARY, "scrivel-window"}};
    for (const auto& file : built) {
        std::string to = binDir + "/" + file[1];
        std::error_code ec;
        std::filesystem::create_hard_link(file[0], to, ec);
        if (ec) {
            ASSERT_TRUE(std::filesystem::copy_file(file[0], to, ec)) << ec.message();
        }
    }
    ASSERT_TRUE(WriteFileBytes(binDir + "/SCRIVEL.MAP", keyMap));
}

// A test of scrivel in a pseudo-terminal: a program directory (scrivel with the key map) and a
// working directory of its own, both removed afterwards, when the program has been stopped.
class ProgramDirTest : public ::testing::Test {
protected:
    explicit ProgramDirTest(const char* keyMap) : KeyMap(keyMap) {}
    void SetUp() override
    {
        BinDir = MakeTempDir("e2e-bin");
        WorkDir = MakeTempDir("e2e-work");
        ASSERT_FALSE(BinDir.empty());
        ASSERT_FALSE(WorkDir.empty());
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(BinDir, KeyMap, &Program));
    }
    void TearDown() override
    {
        PtyStop(&Run);
        std::error_code ec;
        std::filesystem::remove_all(BinDir, ec);
        std::filesystem::remove_all(WorkDir, ec);
    }

    const char* KeyMap;
    PtyRunRec Run;
    std::string BinDir, WorkDir, Program;
};
