#include "pc/terminal/terminal_keys.h"

#include "pc/terminal/terminal_terminfo.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// xterm's modifier parameters: 1 + (1 Shift, 2 Alt, 4 Ctrl).
constexpr int WithShift = 2, WithAlt = 3, WithCtrl = 5, WithCtrlShift = 6, WithAltShift = 4;

// A key and how xterm sends it: ESC [ 1 ; m final (ESC final without modifiers, SS3 for F1..F4)
// or ESC [ n ; m ~.
struct XtermKey {
    const char* Name; // the key's part of the extended names (kUP5, kLFT3 ...); null: none
    char Final;       // 'A'..'H', 'P'..'S', or '~'
    int Number;       // the number of the '~' form
};

const XtermKey CursorKeys[] = {
    {"UP", 'A', 0},  {"DN", 'B', 0},  {"RIT", 'C', 0}, {"LFT", 'D', 0}, {"HOM", 'H', 0},
    {"END", 'F', 0}, {"PRV", '~', 5}, {"NXT", '~', 6}, {"IC", '~', 2},  {"DC", '~', 3},
};
const XtermKey FunctionKeys[12] = {
    {nullptr, 'P', 0},  {nullptr, 'Q', 0},  {nullptr, 'R', 0},  {nullptr, 'S', 0},
    {nullptr, '~', 15}, {nullptr, '~', 17}, {nullptr, '~', 18}, {nullptr, '~', 19},
    {nullptr, '~', 20}, {nullptr, '~', 21}, {nullptr, '~', 23}, {nullptr, '~', 24},
};

std::string XtermBytes(const XtermKey& key, int mod, bool ss3)
{
    std::string m = mod > 1 ? std::to_string(mod) : "";
    if (key.Final == '~')
        return "\x1b[" + std::to_string(key.Number) + (m.empty() ? "" : ";" + m) + "~";
    if (m.empty())
        return std::string(ss3 ? "\x1bO" : "\x1b[") + key.Final;
    return "\x1b[1;" + m + key.Final;
}

// F1..F10 with a modifier; F11 and F12, which the BIOS has no code for, give nothing.
std::string FunctionKeyBytes(int n, int mod)
{
    if (n < 1 || n > 10)
        return "";
    return XtermBytes(FunctionKeys[n - 1], mod, true);
}

// kfN in an entry of xterm's numbering: twelve keys to each modifier.
std::string XtermNumbering(int n)
{
    static const int Mods[] = {1, WithShift, WithCtrl, WithCtrlShift, WithAlt, WithAltShift};
    int group = (n - 1) / 12;
    if (group >= 6)
        return "";
    return FunctionKeyBytes((n - 1) % 12 + 1, Mods[group]);
}

// kfN in the DEC terminals' numbering (see terminal_keys.h).
std::string DecNumbering(int n)
{
    if (n <= 12)
        return FunctionKeyBytes(n, 1);
    if (n <= 22)
        return FunctionKeyBytes(n - 10, WithShift);
    if (n <= 34)
        return FunctionKeyBytes(n - 22, WithCtrl);
    if (n <= 44)
        return FunctionKeyBytes(n - 32, WithCtrlShift);
    return "";
}

// Whether the bytes give exactly one key event of the decoder's own rules.
bool DecoderKnows(const std::string& bytes, TerminalEvent* key)
{
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, true);
    std::vector<TerminalEvent> out;
    DecodeTerminalBytes(&d, bytes.data(), bytes.size(), &out);
    FlushTerminalDecoder(&d, &out);
    if (out.size() != 1 || out[0].Kind != TerminalEventKind::Key)
        return false;
    *key = out[0];
    return true;
}

} // namespace

const std::vector<std::string>& TerminalKeyCapabilities()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v = {"kcuu1", "kcud1", "kcuf1", "kcub1", "khome", "kend",
                                      "kpp",   "knp",   "kich1", "kdch1", "kcbt",  "kent",
                                      "kri",   "kind",  "kLFT",  "kRIT",  "kHOM",  "kEND",
                                      "kPRV",  "kNXT",  "kIC",   "kDC",   "kUP",   "kDN"};
        for (const XtermKey& k : CursorKeys)
            for (int mod = 3; mod <= 8; ++mod)
                v.push_back(std::string("k") + k.Name + std::to_string(mod));
        for (int n = 1; n <= 63; ++n)
            v.push_back("kf" + std::to_string(n));
        return v;
    }();
    return names;
}

std::string XtermBytesForCapability(const std::string& name, const std::string& kf13Bytes)
{
    struct Named {
        const char* Name;
        const char* Bytes;
    };
    static const Named Plain[] = {
        {"kcuu1", "\x1b[A"},   {"kcud1", "\x1b[B"},   {"kcuf1", "\x1b[C"},   {"kcub1", "\x1b[D"},
        {"khome", "\x1b[H"},   {"kend", "\x1b[F"},    {"kpp", "\x1b[5~"},    {"knp", "\x1b[6~"},
        {"kich1", "\x1b[2~"},  {"kdch1", "\x1b[3~"},  {"kcbt", "\x1b[Z"},    {"kent", "\x1bOM"},
        {"kri", "\x1b[1;2A"},  {"kind", "\x1b[1;2B"}, {"kLFT", "\x1b[1;2D"}, {"kRIT", "\x1b[1;2C"},
        {"kHOM", "\x1b[1;2H"}, {"kEND", "\x1b[1;2F"}, {"kPRV", "\x1b[5;2~"}, {"kNXT", "\x1b[6;2~"},
        {"kIC", "\x1b[2;2~"},  {"kDC", "\x1b[3;2~"},  {"kUP", "\x1b[1;2A"},  {"kDN", "\x1b[1;2B"},
    };
    for (const Named& p : Plain)
        if (name == p.Name)
            return p.Bytes;
    if (name.size() > 2 && name[0] == 'k' && name[1] == 'f') {
        int n = std::atoi(name.c_str() + 2);
        if (n < 1 || n > 63)
            return "";
        // xterm's numbering where kf13 carries a modifier: ESC [ 1 ; 2 P, ESC O 2 P, ESC O 1 ; 2 P.
        bool xterm = kf13Bytes.find(';') != std::string::npos ||
                     (kf13Bytes.size() > 3 && kf13Bytes.compare(0, 2, "\x1bO") == 0);
        return xterm ? XtermNumbering(n) : DecNumbering(n);
    }
    for (const XtermKey& k : CursorKeys) {
        size_t len = std::strlen(k.Name);
        if (name.size() == len + 2 && name[0] == 'k' && name.compare(1, len, k.Name) == 0 &&
            name.back() >= '3' && name.back() <= '8')
            return XtermBytes(k, name.back() - '0', false);
    }
    return "";
}

std::vector<TerminalKeyRec> TerminalKeyTable(const std::vector<std::string>& values)
{
    const std::vector<std::string>& names = TerminalKeyCapabilities();
    std::string kf13;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == "kf13")
            kf13 = values[i];
    std::vector<TerminalKeyRec> table;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const std::string& bytes = values[i];
        TerminalEvent known{};
        // Only sequences (the decoder looks here after an Esc), and only those it has no rule for.
        if (bytes.size() < 2 || bytes[0] != '\x1b' || DecoderKnows(bytes, &known))
            continue;
        std::string xterm = XtermBytesForCapability(names[i], kf13);
        TerminalEvent key{};
        if (!xterm.empty() && DecoderKnows(xterm, &key))
            table.push_back(TerminalKeyRec{bytes, key});
    }
    return table;
}

const std::vector<TerminalKeyRec>* TerminfoKeyTable()
{
    static std::once_flag once;
    static std::vector<TerminalKeyRec> table;
    std::call_once(once, [] {
        const std::vector<std::string>& names = TerminalKeyCapabilities();
        std::vector<const char*> cnames;
        for (const std::string& n : names)
            cnames.push_back(n.c_str());
        std::vector<std::string> values(names.size());
        if (TerminfoStrings(1, cnames.data(), cnames.size(), values.data()))
            table = TerminalKeyTable(values);
    });
    return &table;
}
