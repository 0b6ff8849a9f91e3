// The command table and the one table of key bindings: every command reachable, no key bound
// twice, every PC key arriving as a sequence that reaches its own command, and the README's key
// table made from the bindings themselves.
#include "shell/command_dispatch.h"
#include "shell/commands.h"
#include "shell/key_bindings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Relies on the Cmd values running from 0 without gaps, with Count as the end mark and no command
// itself. A command added before Count is picked up by the tests without a change here.
std::vector<Cmd> EveryCommand()
{
    std::vector<Cmd> all;
    for (int i = 0; i < static_cast<int>(Cmd::Count); ++i)
        all.push_back(static_cast<Cmd>(i));
    return all;
}

// The command a key sequence reaches through the dispatch.
Cmd Reached(KeyCode prefix, KeyCode key)
{
    // Prefix 0 stands for a command on a single key. Only a second key is folded: folding a first
    // key would turn every extended code into 0.
    return prefix == 0 ? FirstKeyCommand(key) : SecondKeyCommand(prefix, FoldCommandKey(key));
}

// The key table of the README: the keys of each command, two commands a row.
std::string KeyTable()
{
    size_t count = 0;
    const BindingRec* bindings = Bindings(count);
    std::vector<std::string> cells;
    for (Cmd c : EveryCommand()) {
        // These have no place in a table for readers: the prefixes do nothing until a second key
        // follows.
        if (c == Cmd::None || c == Cmd::Nothing || c == Cmd::PrefixK || c == Cmd::PrefixO ||
            c == Cmd::PrefixQ)
            continue;
        std::string keys;
        std::set<std::string> seen;
        for (size_t i = 0; i < count; ++i) {
            // The || matters: a name enters seen only when the binding belongs to this command,
            // and a second binding with the same name is then left out.
            if (bindings[i].Command != c || !seen.insert(KeyName(bindings[i])).second)
                continue;
            keys += (keys.empty() ? "" : ", ") + KeyName(bindings[i]);
        }
        cells.push_back(keys + " | " + CommandOf(c).Name);
    }
    std::string table = "| Key | Command | Key | Command |\n|---|---|---|---|\n";
    // Each cell already holds two columns, keys and name. With an odd number of cells the last row
    // is filled up with an empty pair, so it still has four columns.
    for (size_t i = 0; i < cells.size(); i += 2)
        table += "| " + cells[i] + " | " + (i + 1 < cells.size() ? cells[i + 1] : " | ") + " |\n";
    return table;
}

std::string ReadmeKeyTable()
{
    std::ifstream in(std::string(SourceDir) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string begin = "<!-- key table: the bindings of src/shell/key_bindings.cpp -->\n";
    const std::string end = "<!-- end of the key table -->";
    size_t a = s.find(begin);
    size_t b = s.find(end);
    // A README that cannot be read or lacks a marker gives "", which never equals KeyTable with
    // its fixed heading. Markers in the wrong order are refused as well, since the unsigned length
    // below would wrap around.
    if (a == std::string::npos || b == std::string::npos || b < a)
        return "";
    return s.substr(a + begin.size(), b - a - begin.size());
}

} // namespace

TEST(CommandTable, EveryCommandHasItsOwnRecordAndAKeyThatReachesIt)
{
    for (Cmd c : EveryCommand()) {
        // A different Id means that the command table and the enum have got out of step.
        EXPECT_EQ(CommandOf(c).Id, c) << static_cast<int>(c);
        if (c == Cmd::None)
            continue;
        KeyCode prefix = 0, key = 0;
        ASSERT_TRUE(CommandKeys(c, prefix, key)) << CommandOf(c).Name;
        EXPECT_EQ(Reached(prefix, key), c) << CommandOf(c).Name;
        bool prefixCmd = c == Cmd::PrefixK || c == Cmd::PrefixO || c == Cmd::PrefixQ;
        // Holds in both directions: a prefix has no procedure in its record, and any other command
        // must have one.
        EXPECT_EQ(CommandOf(c).Run == nullptr, prefixCmd) << CommandOf(c).Name;
    }
}

TEST(KeyBindings, NoKeyIsBoundTwiceAndEveryPcKeyReachesItsCommand)
{
    size_t count = 0;
    const BindingRec* bindings = Bindings(count);
    std::map<std::pair<KeyCode, KeyCode>, Cmd> bound;
    for (size_t i = 0; i < count; ++i) {
        const BindingRec& b = bindings[i];
        // emplace leaves an existing entry alone and returns false in second, so a repeated pair
        // of prefix and key is caught even when both name the same command.
        EXPECT_TRUE(bound.emplace(std::make_pair(b.Prefix, b.Key), b.Command).second)
            << KeyName(b) << " is bound twice";
        if (b.Condition == When::Dispatch) {
            EXPECT_EQ(Reached(b.Prefix, b.Key), b.Command) << KeyName(b);
            continue;
        }
        EXPECT_GE(b.Key, 256) << KeyName(b) << ": a PC key is an extended code";
        // Compared by address, so the lookup must return this very binding and not merely one with
        // an equal key.
        EXPECT_EQ(PcKeyBinding(b.Key), &b) << KeyName(b);
        EXPECT_EQ(FirstKeyCommand(b.Key), Cmd::None) << KeyName(b) << " never reaches the dispatch";
        KeyCode prefix = 0, key = 0;
        // The dispatch does not know the PC key itself, so the key sequence of its command has to
        // lead back to that command.
        ASSERT_TRUE(CommandKeys(b.Command, prefix, key)) << KeyName(b);
        EXPECT_EQ(Reached(prefix, key), b.Command) << KeyName(b);
    }
}

TEST(KeyBindings, TheReadmeKeyTableIsTheBindingTable)
{
    EXPECT_EQ(ReadmeKeyTable(), KeyTable())
        << "README.md's key table, between its two markers, should read:\n"
        << KeyTable();
}
