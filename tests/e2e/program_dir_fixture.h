#pragma once
// Test support for the end-to-end tests: the real scrivel in a program directory of its own,
// as a hard link to (or a copy of) the built binary with a key map beside it, since the key
// map is read from the directory of the running executable; the programs it starts itself
// (the speaker's player, the editor that opens windows) beside it too, as an installed tree
// has them.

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
