// The key maps and tables the sample alphabets shipped with before dead keys came, kept in
// maps-before/, and what the key-map reader made of them then (maps-before/results.txt, written
// by that reader). Every one still reads exactly so, every entry of them still types the same
// in the maps shipped now, and every code of the old tables still stands for its character.
#include "alphabet/key_map.h"
#include "alphabet/program_dir.h"
#include "alphabet/unicode_table.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Alphabets[] = {"GREEK", "CYRILLIC", "IPA", "COPTIC"};
const std::string Before = MAPS_BEFORE_DIR;

// What the reader made of a map: one line a code, "code slot class break swap", where slot is
// what the key of that code types in the mapped alphabet (codes 32..255; "-" below 32).
std::string DumpTables()
{
    std::ostringstream out;
    for (int c = 0; c < 256; ++c) {
        out << c << ' ';
        if (c >= 32)
            out << static_cast<int>(MappedAlphabet[c - 31]);
        else
            out << '-';
        out << " '" << CharClass[c] << "' " << (WordBreak[c] ? 1 : 0) << ' '
            << static_cast<int>(ShiftSwap[c]) << '\n';
    }
    return out.str();
}

// The recorded results, by alphabet name.
std::map<std::string, std::string> RecordedResults()
{
    std::map<std::string, std::string> results;
    std::istringstream in(ReadFileBytes(Before + "/results.txt"));
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.rfind("MAP ", 0) == 0)
            name = line.substr(4);
        else if (!name.empty())
            results[name] += line + "\n";
    }
    return results;
}

class MapsBefore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        SetProgramDirForTest(Before);
    }
    void TearDown() override
    {
        unsetenv("SCRIVEL_MAP");
        SetProgramDirForTest("");
    }
    void LoadMap(const std::string& path)
    {
        setenv("SCRIVEL_MAP", path.c_str(), 1);
        LoadKeyMap();
    }
};

// SCRIVEL_RECORD_MAPS=FILE writes the results of the reader at hand instead of comparing: how
// results.txt was made, before dead keys came.
TEST_F(MapsBefore, EveryOldMapReadsAsBefore)
{
    const char* record = std::getenv("SCRIVEL_RECORD_MAPS");
    std::string written;
    std::map<std::string, std::string> recorded;
    if (record == nullptr)
        recorded = RecordedResults();
    for (const char* name : Alphabets) {
        SCOPED_TRACE(name);
        LoadMap(Before + "/" + name + ".MAP");
        std::string dump = DumpTables();
        if (record != nullptr) {
            written += std::string("MAP ") + name + "\n" + dump;
        } else {
            EXPECT_EQ(dump, recorded[name]);
        }
    }
    if (record != nullptr) {
        ASSERT_TRUE(WriteFileBytes(record, written));
    }
}

// The entries of an old map: key and number, as its lines give them (all are plain "k n").
std::vector<std::pair<uint8_t, int>> OldEntries(const std::string& name)
{
    std::vector<std::pair<uint8_t, int>> entries;
    std::istringstream in(ReadFileBytes(Before + "/" + name + ".MAP"));
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        if (line.size() < 3)
            continue;
        entries.emplace_back(static_cast<uint8_t>(line[0]), std::atoi(line.c_str() + 1));
    }
    return entries;
}

TEST_F(MapsBefore, EveryOldEntryTypesTheSameInTheShippedMap)
{
    std::map<std::string, std::string> recorded = RecordedResults();
    for (const char* name : Alphabets) {
        SCOPED_TRACE(name);
        std::vector<std::pair<uint8_t, int>> entries = OldEntries(name);
        ASSERT_FALSE(entries.empty());
        LoadMap(std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ".MAP");
        std::istringstream in(recorded[name]);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        ASSERT_EQ(lines.size(), 256u);
        for (auto [key, number] : entries) {
            SCOPED_TRACE(std::string(1, static_cast<char>(key)));
            int code = static_cast<int>(MappedAlphabet[key - 31]);
            EXPECT_EQ(code, number < 0 ? -number : number);
            // The code's class and word break as the old map gave them.
            std::istringstream old(lines[static_cast<size_t>(code)]);
            std::string c, slot, cls, brk;
            old >> c >> slot >> cls >> brk;
            EXPECT_EQ(std::string("'") + CharClass[code] + "'", cls);
            EXPECT_EQ(WordBreak[code] ? "1" : "0", brk);
        }
    }
}

TEST_F(MapsBefore, EveryOldCodeStandsForTheSameCharacter)
{
    for (const char* name : Alphabets) {
        SCOPED_TRACE(name);
        std::string lower = name;
        for (char& ch : lower)
            ch = static_cast<char>(ch - 'A' + 'a');
        UnicodeTableRec old{}, now{};
        std::string error;
        ASSERT_TRUE(
            ParseUnicodeTable(ReadFileBytes(Before + "/" + lower + ".tbl"), lower, &old, &error))
            << error;
        std::string uni = std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ".UNI";
        ASSERT_TRUE(ParseUnicodeTable(ReadFileBytes(uni), uni, &now, &error)) << error;
        for (int c = 0; c < 256; ++c) {
            if (old.Char[c] != 0) {
                EXPECT_EQ(static_cast<uint32_t>(now.Char[c]), static_cast<uint32_t>(old.Char[c]))
                    << "code " << c;
            }
        }
    }
}

} // namespace
