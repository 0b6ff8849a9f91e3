#pragma once
// Test support for the key map: a fresh machine whose program directory is a scratch directory,
// where a test writes the key-map file and loads it.

#include "alphabet/key_map.h"
#include "alphabet/program_dir.h"
#include "pc/headless/headless_device.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// The header line as the file must start.
inline const std::string KeyMapHead = "SCRIVEL.MAP\r\n";

// True when the error tone sounded since the machine was reset.
inline bool ErrorToneSounded()
{
    // ErrorTone opens with the falling tone of 864 Hz.
    for (const HeadlessTone& tone : HeadlessTones())
        if (tone.Hz == 864)
            return true;
    return false;
}

class KeyMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        Dir = MakeTempDir("keymap");
        ASSERT_FALSE(Dir.empty());
        SetProgramDirForTest(Dir);
    }
    void TearDown() override
    {
        SetProgramDirForTest("");
        std::filesystem::remove_all(Dir);
    }
    // Writes the file under the given name and loads it; true when the load sounded no tone.
    bool Load(const std::string& bytes, const std::string& name = "SCRIVEL.MAP")
    {
        EXPECT_TRUE(WriteFileBytes(Dir + "/" + name, bytes));
        LoadKeyMap();
        return !ErrorToneSounded();
    }
    std::string Dir;
};
