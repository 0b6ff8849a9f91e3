// What the environment tells of a terminal: where the title stack is kept, and where erasing
// fills in the background colour.
#include "pc/terminal/terminal_kind.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: four environment values, where nullptr stands for an unset variable, then
// the two answers expected for them.
struct KindCase {
    const char* Term;
    // Can overrule the title answer for the same Term: "xterm-256color" expects true alone but
    // false with "vscode" or "Hyper", while Bce stays 1.
    const char* TermProgram;
    // Separates rows whose Term begins with "screen": with Tmux set titles are expected to be
    // kept, with Sty set they are not.
    const char* Tmux;
    const char* Sty;
    bool Titles;
    // Three-valued: 1 fills with the background colour, 0 does not, and -1 is expected for names
    // of no known family and for no Term at all.
    int Bce;
};

// clang-format off
const KindCase Cases[] = {
    {"xterm",                 nullptr,  nullptr, nullptr,  true,  1},
    {"xterm-256color",        nullptr,  nullptr, nullptr,  true,  1},
    {"xterm-256color",        "vscode", nullptr, nullptr,  false, 1}, // xterm.js in VS Code
    {"xterm-256color",        "Hyper",  nullptr, nullptr,  false, 1},
    {"xterm-kitty",           nullptr,  nullptr, nullptr,  true,  0},
    {"alacritty",             nullptr,  nullptr, nullptr,  true,  1},
    {"foot",                  nullptr,  nullptr, nullptr,  true,  1},
    {"konsole-256color",      nullptr,  nullptr, nullptr,  true,  1},
    {"mlterm",                nullptr,  nullptr, nullptr,  true,  1},
    {"vte-256color",          nullptr,  nullptr, nullptr,  true,  1},
    {"tmux-256color",         nullptr,  "/tmp/tmux-1/default,1,0", nullptr, true, 0},
    {"screen",                nullptr,  "/tmp/tmux-1/default,1,0", nullptr, true, 0}, // tmux's old TERM
    {"screen-256color",       nullptr,  nullptr, "1.pts-0", false, 0}, // GNU screen: no stack
    {"rxvt-unicode-256color", nullptr,  nullptr, nullptr,  false, 1},
    {"rxvt",                  nullptr,  nullptr, nullptr,  false, 1},
    {"st-256color",           nullptr,  nullptr, nullptr,  false, 1},
    {"stterm-256color",       nullptr,  nullptr, nullptr,  false, 1},
    {"linux",                 nullptr,  nullptr, nullptr,  false, 1},
    {"vt100",                 nullptr,  nullptr, nullptr,  false, 0},
    {"dumb",                  nullptr,  nullptr, nullptr,  false, 0},
    {"xterminal",             nullptr,  nullptr, nullptr,  false, -1}, // not xterm's family
    {"someterm",              nullptr,  nullptr, nullptr,  false, -1},
    {nullptr,                 nullptr,  nullptr, nullptr,  false, -1},
};
// clang-format on

} // namespace

TEST(TerminalKind, TitlesWhereAStackKeepsThemAndBceByName)
{
    for (const KindCase& c : Cases) {
        // Every row fails at the same source lines, and Term alone is not unique (three rows have
        // "xterm-256color"), so the trace adds the other variables.
        SCOPED_TRACE(testing::Message() << (c.Term != nullptr ? c.Term : "(no TERM)") << " "
                                        << (c.TermProgram != nullptr ? c.TermProgram : "")
                                        << (c.Tmux != nullptr ? " in tmux" : "")
                                        << (c.Sty != nullptr ? " in screen" : ""));
        // Made anew for each row with all four pointers assigned, so no value carries over from
        // the row before.
        TerminalNamesRec names;
        names.Term = c.Term;
        names.TermProgram = c.TermProgram;
        names.Tmux = c.Tmux;
        names.Sty = c.Sty;
        EXPECT_EQ(TerminalKeepsTitles(names), c.Titles);
        // Compared as a number, since as a bool -1 would pass for 1.
        EXPECT_EQ(TerminalErasesInBackground(names), c.Bce);
    }
}
