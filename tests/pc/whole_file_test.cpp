// Whole files for the alphabet tools: a replacement that fails at any step leaves the old file
// and no temporary one.
#include "pc/dos/dos_file.h"
#include "pc/dos/whole_file.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(WholeFile, AFailedReplacementLeavesTheOldFileAndNoOther)
{
    std::string dir = MakeTempDir("wholefile");
    std::string path = dir + "/FONT.FNT";
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    std::string error;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step == 2)
            ReplaceFailRename(1);
        else
            DosFailCall(step == 0 ? DosFault::Write : DosFault::Commit, 1);
        error.clear();
        EXPECT_FALSE(ReplaceFile(path, "new", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadFileBytes(path), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  1);
    }
    EXPECT_TRUE(ReplaceFile(path, "new", &error)) << error;
    EXPECT_EQ(ReadFileBytes(path), "new");
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(ReadWholeFile(dir, &bytes, &error));
    EXPECT_FALSE(ReplaceFile(dir, "new", &error));
    EXPECT_EQ(error, "cannot replace " + dir + ": it is a directory");
    // A device is named for what it is, and left alone.
    EXPECT_FALSE(ReplaceFile("/dev/full", "new", &error));
    EXPECT_EQ(error, "cannot replace /dev/full: it is not a regular file");
    std::filesystem::remove_all(dir);
}
