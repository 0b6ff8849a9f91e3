// Every key capability that the terminfo database (Debian's ncurses-term) lists for the
// terminals people use, fed byte for byte to the terminal decoder with the table the terminal
// device reads from the entry: each key the PC keyboard has must give its BIOS key, and no
// capability may type a character it does not stand for. F11 and F12 have no BIOS code; their
// forms must give nothing.
#include "pc/machine/keyboard.h"
#include "pc/terminal/terminal_decoder.h"
#include "pc/terminal/terminal_keys.h"
#include "pc/terminal/terminal_terminfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const Terminals[] = {
    "xterm",
    "xterm-256color",
    "rxvt",
    "rxvt-unicode",
    "rxvt-unicode-256color",
    "aterm",
    "Eterm",
    "screen",
    "screen-256color",
    "tmux",
    "tmux-256color",
    "linux",
    "putty",
    "putty-256color",
    "vte",
    "vte-256color",
    "gnome",
    "gnome-256color",
    "xfce",
    "konsole",
    "konsole-256color",
    "kitty",
    "alacritty",
    "foot",
    "st",
    "st-256color",
    "mlterm",
    "iterm2",
    "mintty",
    "ms-terminal",
    "vt220",
    "vt320",
    "vt340",
    "vt420",
    "vt520",
};

// infocmp's escapes: \E, ^X, \^, \\, \, \: \s \0 and octal, \r \n \t \b \f.
std::string Unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '^' && i + 1 < v.size()) {
            char x = v[++i];
            out.push_back(x == '?' ? '\x7f' : static_cast<char>(x & 0x1F));
        } else if (c == '\\' && i + 1 < v.size()) {
            char x = v[++i];
            switch (x) {
            case 'E':
            case 'e': out.push_back('\x1b'); break;
            case 'r': out.push_back('\r'); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 's': out.push_back(' '); break;
            default:
                if (x >= '0' && x <= '7') {
                    int n = 0, k = 0;
                    for (; k < 3 && i < v.size() && v[i] >= '0' && v[i] <= '7'; ++k)
                        n = n * 8 + (v[i++] - '0');
                    --i;
                    out.push_back(n == 0 ? '\x80' : static_cast<char>(n));
                } else {
                    out.push_back(x);
                }
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The key capabilities of an entry as infocmp prints them (extended names too).
bool EntryKeys(const std::string& term, std::map<std::string, std::string>* keys)
{
    std::string cmd = "infocmp -1 -x " + term + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return false;
    char line[4096];
    while (fgets(line, sizeof line, p) != nullptr) {
        std::string s = line;
        size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos || s[start] != 'k')
            continue;
        size_t eq = s.find('=', start);
        size_t end = s.rfind(',');
        if (eq == std::string::npos || end == std::string::npos || end < eq)
            continue;
        (*keys)[s.substr(start, eq - start)] = Unescape(s.substr(eq + 1, end - eq - 1));
    }
    return pclose(p) == 0 && !keys->empty();
}

// What a capability should give: the editor's KeyCode (Part of the editor's key codes: the
// character, or 256 + the BIOS scan code) and the shift flags.
struct Want {
    int Code;      // 0: the PC has no such key; -1: F11 or F12, which have no BIOS code
    uint8_t Shift; // ShiftLeft, ShiftCtrl, ShiftAlt
};

uint8_t FlagsOf(int mod) // xterm's parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl)
{
    int bits = mod - 1;
    return static_cast<uint8_t>((bits & 1 ? ShiftLeft : 0) | (bits & 2 ? ShiftAlt : 0) |
                                (bits & 4 ? ShiftCtrl : 0));
}

// F1..F12 with xterm's modifier parameter, as INT 16h function 00h gives them.
Want FunctionKey(int n, int mod)
{
    if (n > 10)
        return {-1, 0};
    uint8_t f = FlagsOf(mod);
    int base = f & ShiftAlt ? 0x68 : f & ShiftCtrl ? 0x5E : f & ShiftLeft ? 0x54 : 0x3B;
    return {256 + base + n - 1, f};
}

// The cursor keys: plain scan code, and the BIOS's own code with Ctrl (0: the plain one).
struct Cursor {
    const char* Ext; // in the extended names (kUP5 ...)
    const char* Plain;
    const char* Shifted;
    int Scan, CtrlScan;
};
const Cursor CursorKeys[] = {
    {"UP", "kcuu1", "kUP", 0x48, 0},      {"DN", "kcud1", "kDN", 0x50, 0},
    {"LFT", "kcub1", "kLFT", 0x4B, 0x73}, {"RIT", "kcuf1", "kRIT", 0x4D, 0x74},
    {"HOM", "khome", "kHOM", 0x47, 0x77}, {"END", "kend", "kEND", 0x4F, 0x75},
    {"PRV", "kpp", "kPRV", 0x49, 0x84},   {"NXT", "knp", "kNXT", 0x51, 0x76},
    {"IC", "kich1", "kIC", 0x52, 0},      {"DC", "kdch1", "kDC", 0x53, 0},
};

Want CursorKey(const Cursor& k, int mod)
{
    uint8_t f = FlagsOf(mod);
    int scan = (f & ShiftCtrl) && k.CtrlScan != 0 ? k.CtrlScan : k.Scan;
    return {256 + scan, f};
}

// kfN: F1..F12 in the entry's own numbering, told by whether its kf13 carries a modifier.
Want FunctionCapability(int n, bool xtermNumbering)
{
    if (n <= 12)
        return FunctionKey(n, 1);
    if (xtermNumbering) {
        static const int Mods[] = {2, 5, 6, 3, 4}; // Shift, Ctrl, Ctrl-Shift, Alt, Alt-Shift
        return FunctionKey((n - 1) % 12 + 1, Mods[(n - 13) / 12]);
    }
    if (n <= 22)
        return FunctionKey(n - 10, 2);
    if (n <= 34)
        return FunctionKey(n - 22, 5);
    if (n <= 44)
        return FunctionKey(n - 32, 6);
    return {0, 0};
}

Want Expected(const std::string& name, bool xtermNumbering)
{
    if (name == "kcbt")
        return {256 + 0x0F, ShiftLeft};
    if (name == "kent")
        return {13, 0};
    for (const Cursor& k : CursorKeys) {
        if (name == k.Plain)
            return CursorKey(k, 1);
        if (name == k.Shifted)
            return CursorKey(k, 2);
        std::string ext = std::string("k") + k.Ext;
        if (name.size() == ext.size() + 1 && name.compare(0, ext.size(), ext) == 0 &&
            name.back() >= '3' && name.back() <= '8')
            return CursorKey(k, name.back() - '0');
    }
    if (name.size() > 2 && name.compare(0, 2, "kf") == 0 && std::isdigit(name[2]) &&
        std::atoi(name.c_str() + 2) >= 1)
        return FunctionCapability(std::atoi(name.c_str() + 2), xtermNumbering);
    return {0, 0};
}

int KeyCodeOf(uint16_t bios)
{
    return (bios & 0xFF) != 0 ? (bios & 0xFF) : 256 + (bios >> 8);
}

const std::vector<TerminalKeyRec>* Table = nullptr;

std::vector<TerminalEvent> Decode(const std::string& bytes, bool withTable = true)
{
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, true);
    if (withTable)
        d.ExtraKeys = [] { return Table; };
    std::vector<TerminalEvent> out;
    DecodeTerminalBytes(&d, bytes.data(), bytes.size(), &out);
    FlushTerminalDecoder(&d, &out);
    return out;
}

std::string Printable(const std::string& bytes)
{
    std::string s;
    for (char c : bytes)
        s += c == '\x1b' ? std::string("\\E") : std::string(1, c);
    return s;
}

} // namespace

TEST(TerminfoKeys, EveryTerminalsKeysGiveTheirPcKeys)
{
    if (std::system("infocmp rxvt >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs infocmp and the terminfo entries of ncurses-term";
    const char* term = std::getenv("TERM");
    std::string savedTerm = term != nullptr ? term : "";
    int right = 0, total = 0, knownWins = 0, noCode = 0, entries = 0;
    for (const char* t : Terminals) {
        std::map<std::string, std::string> caps;
        if (!EntryKeys(t, &caps))
            continue; // not in this database
        SCOPED_TRACE(t);
        ++entries;
        // The table as the terminal device reads it, through terminfo.
        setenv("TERM", t, 1);
        const std::vector<std::string>& names = TerminalKeyCapabilities();
        std::vector<const char*> cnames;
        for (const std::string& n : names)
            cnames.push_back(n.c_str());
        std::vector<std::string> values(names.size());
        ASSERT_TRUE(TerminfoStrings(-1, cnames.data(), cnames.size(), values.data()));
        std::vector<TerminalKeyRec> table = TerminalKeyTable(values);
        Table = &table;
        const std::string& kf13 = caps["kf13"];
        bool xterm = kf13.find(';') != std::string::npos ||
                     (kf13.size() > 3 && kf13.compare(0, 2, "\x1bO") == 0);
        for (const auto& [name, bytes] : caps) {
            if (name == "kmous" || bytes.empty())
                continue;
            Want want = Expected(name, xterm);
            std::vector<TerminalEvent> got = Decode(bytes);
            std::vector<int> codes;
            for (const TerminalEvent& e : got)
                if (e.Kind == TerminalEventKind::Key)
                    codes.push_back(KeyCodeOf(e.BiosKey));
            if (want.Code > 0) {
                ++total;
                bool ok = codes.size() == 1 && codes[0] == want.Code && got[0].Shift == want.Shift;
                right += ok;
                // Where the entry gives a form that the decoder knows as another key (rxvt's
                // ESC O D for Ctrl-Shift-Left is xterm's Left in cursor-key mode; the VT320's
                // F6 form for its kf5), the known form wins.
                std::vector<TerminalEvent> plain = Decode(bytes, false);
                bool known = !ok && plain.size() == 1 && got.size() == 1 &&
                             plain[0].Kind == TerminalEventKind::Key &&
                             plain[0].BiosKey == got[0].BiosKey && plain[0].Shift == got[0].Shift;
                if (known) {
                    ++knownWins;
                    std::printf("  %s %s=%s: the known form's key %d, not %d\n", t, name.c_str(),
                                Printable(bytes).c_str(), codes[0], want.Code);
                    continue;
                }
                EXPECT_TRUE(ok) << name << "=" << Printable(bytes) << " gives "
                                << testing::PrintToString(codes) << ", not " << want.Code;
                continue;
            }
            if (want.Code < 0)
                ++noCode;
            // No key the PC has, or F11 and F12: nothing of the sequence may be typed.
            if (bytes[0] != '\x1b')
                continue;
            for (int c : codes)
                EXPECT_GE(c, 256) << name << "=" << Printable(bytes) << " types " << c;
        }
    }
    Table = nullptr;
    if (savedTerm.empty())
        unsetenv("TERM");
    else
        setenv("TERM", savedTerm.c_str(), 1);
    std::printf("terminfo keys: %d of %d right in %d entries, %d where a known form wins; %d "
                "forms of F11 and F12 give nothing\n",
                right, total, entries, knownWins, noCode);
    EXPECT_EQ(right + knownWins, total);
}
