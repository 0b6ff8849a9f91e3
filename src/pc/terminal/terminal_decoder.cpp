#include "pc/terminal/terminal_decoder.h"

#include "pc/headless/headless_device.h"
#include "pc/machine/cp437.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/paste.h"

#include <cstring>

namespace {

constexpr char Esc = 0x1B;
// Longer sequences than this are broken: no key or report of ours is half as long.
constexpr size_t MaxSequence = 96;
// Parameters beyond these are ignored (kitty sends at most three groups of three).
constexpr int MaxParams = 8;
// A parameter of this value or more is overlong: no key, button or cell has such a number.
constexpr int Overlong = 1000000;

// xterm modifier bits (the parameter minus 1).
constexpr int ModShift = 1;
constexpr int ModAlt = 2;
constexpr int ModCtrl = 4;
constexpr int ModMeta = 8;

// Scan codes of the keys that have no character.
enum : uint8_t {
    ScanEsc = 0x01,
    ScanBackspace = 0x0E,
    ScanTab = 0x0F,
    ScanEnter = 0x1C,
    ScanF1 = 0x3B,
    ScanHome = 0x47,
    ScanUp = 0x48,
    ScanPgUp = 0x49,
    ScanLeft = 0x4B,
    ScanRight = 0x4D,
    ScanEnd = 0x4F,
    ScanDown = 0x50,
    ScanPgDn = 0x51,
    ScanIns = 0x52,
    ScanDel = 0x53,
};

// A key without a character: its make code and the BIOS scan codes with Ctrl (0: the BIOS
// gives the plain key's code).
struct ExtendedKey {
    uint8_t Scan;
    uint8_t CtrlScan;
};
const ExtendedKey CursorKeys[] = {
    {ScanHome, 0x77}, {ScanUp, 0},   {ScanPgUp, 0x84}, {ScanLeft, 0x73}, {ScanRight, 0x74},
    {ScanEnd, 0x75},  {ScanDown, 0}, {ScanPgDn, 0x76}, {ScanIns, 0},     {ScanDel, 0},
};

uint8_t ShiftFlagsOf(int mods)
{
    uint8_t flags = 0;
    if (mods & ModShift)
        flags |= ShiftLeft;
    if (mods & ModCtrl)
        flags |= ShiftCtrl;
    if (mods & (ModAlt | ModMeta))
        flags |= ShiftAlt;
    return flags;
}

TerminalEvent KeyEvent(uint8_t scan, uint16_t biosKey, uint8_t shift)
{
    TerminalEvent e{};
    e.Kind = TerminalEventKind::Key;
    e.Scan = scan;
    e.BiosKey = biosKey;
    e.Shift = shift;
    return e;
}

void PushCursorKey(uint8_t scan, int mods, std::vector<TerminalEvent>* out)
{
    uint8_t bios = scan;
    if (mods & ModCtrl) {
        for (const ExtendedKey& k : CursorKeys)
            if (k.Scan == scan && k.CtrlScan != 0)
                bios = k.CtrlScan;
    }
    // Alt and Shift with a cursor key give the plain key's code, as the BIOS's INT 16h
    // function 00h does for the keys that have no code of their own.
    out->push_back(KeyEvent(scan, static_cast<uint16_t>(bios << 8), ShiftFlagsOf(mods)));
}

// F1..F10 (n = 1..10) with modifiers; F11 and F12 have no code for INT 16h function 00h.
void PushFunctionKey(int n, int mods, std::vector<TerminalEvent>* out)
{
    if (n < 1 || n > 10)
        return;
    uint8_t scan = static_cast<uint8_t>(ScanF1 + n - 1);
    uint8_t bios = scan;
    if (mods & (ModAlt | ModMeta))
        bios = static_cast<uint8_t>(0x68 + n - 1);
    else if (mods & ModCtrl)
        bios = static_cast<uint8_t>(0x5E + n - 1);
    else if (mods & ModShift)
        bios = static_cast<uint8_t>(0x54 + n - 1);
    out->push_back(KeyEvent(scan, static_cast<uint16_t>(bios << 8), ShiftFlagsOf(mods)));
}

// The finals that CSI and SS3 share: the cursor keys, Home, End and F1..F4. False for others.
bool DecodeCursorOrF1ToF4(char final, int mods, std::vector<TerminalEvent>* out)
{
    switch (final) {
    case 'A': PushCursorKey(ScanUp, mods, out); return true;
    case 'B': PushCursorKey(ScanDown, mods, out); return true;
    case 'C': PushCursorKey(ScanRight, mods, out); return true;
    case 'D': PushCursorKey(ScanLeft, mods, out); return true;
    case 'H': PushCursorKey(ScanHome, mods, out); return true;
    case 'F': PushCursorKey(ScanEnd, mods, out); return true;
    case 'P': PushFunctionKey(1, mods, out); return true;
    case 'Q': PushFunctionKey(2, mods, out); return true;
    case 'R': PushFunctionKey(3, mods, out); return true;
    case 'S': PushFunctionKey(4, mods, out); return true;
    default: return false;
    }
}

void PushCharacter(uint32_t code, int mods, std::vector<TerminalEvent>* out)
{
    TerminalEvent e;
    if (BiosKeyForCharacter(code, mods, &e))
        out->push_back(e);
}

// Length of the UTF-8 character that starts with b: 0 for a byte that cannot start one.
int Utf8Length(uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Decodes the UTF-8 character at s (n bytes available). Returns its length, 0 when more
// bytes are needed, -1 when the bytes are not UTF-8.
int DecodeUtf8(const uint8_t* s, size_t n, uint32_t* ch)
{
    int len = Utf8Length(s[0]);
    if (len == 0)
        return -1;
    uint32_t c = s[0] & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if (static_cast<size_t>(i) >= n)
            return 0;
        if ((s[i] & 0xC0) != 0x80)
            return -1;
        c = c << 6 | (s[i] & 0x3F);
    }
    static const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    *ch = c;
    return len;
}

// A byte with the high bit set that is no character: the meta-bit form of Alt plus the key.
void PushMetaByte(uint8_t b, std::vector<TerminalEvent>* out)
{
    PushCharacter(b & 0x7F, ModAlt, out);
}

// A character typed as Unicode (UTF-8, a kitty or modifyOtherKeys report): ASCII and keys
// with Ctrl or Alt as they are; any other character as its code in the table in force, typed as
// the BIOS gives Alt with the keypad. A character that has no code there (or only a code below
// 128, which would type as a command) is handed on as such, so that the program can say so.
void PushTyped(const TerminalDecoderRec* d, uint32_t ch, int mods, std::vector<TerminalEvent>* out)
{
    if (ch < 0x80 || (mods & ~ModShift) != 0) {
        PushCharacter(ch, mods, out);
        return;
    }
    int code = CharCode(d->Codes, ch);
    if (code >= 0x80) {
        PushCharacter(static_cast<uint32_t>(code), 0, out);
        return;
    }
    TerminalEvent e{};
    e.Kind = TerminalEventKind::NoCode;
    e.Chars.push_back(ch);
    out->push_back(e);
}

// A pasted run: UTF-8 as its characters, bytes that are not UTF-8 (and every byte from a
// terminal of 8-bit characters) as pasted bytes, CR LF and a lone LF made CR.
void AppendPasted(TerminalDecoderRec* d, const uint8_t* s, size_t n, std::u32string* chars)
{
    size_t i = 0;
    while (i < n) {
        uint8_t b = s[i];
        if (b == '\n') {
            if (!d->PasteLastCR)
                chars->push_back('\r');
            d->PasteLastCR = false;
            ++i;
            continue;
        }
        d->PasteLastCR = b == '\r';
        if (b < 0x80) {
            chars->push_back(b);
            ++i;
            continue;
        }
        uint32_t ch = 0;
        int len = d->Utf8 ? DecodeUtf8(s + i, n - i, &ch) : -1;
        if (len <= 0) {
            chars->push_back(PastedByte + b);
            ++i;
            continue;
        }
        chars->push_back(ch);
        i += static_cast<size_t>(len);
    }
}

struct Csi {
    char Private;  // '<', '?', '>', '=' or 0
    char Final;    // the final byte
    bool Intermed; // an intermediate byte (0x20..0x2F) came before the final
    int Params[MaxParams];
    int Sub[MaxParams]; // first sub-parameter after ':' (kitty's shifted key, event type)
    int Count;
};

// Parses CSI parameters from s (after ESC [). Returns the bytes taken including the final
// byte, 0 when incomplete, -1 when broken (the bytes up to the breaking one are dropped,
// whose count is in *broken).
int ParseCsi(const uint8_t* s, size_t n, Csi* csi, size_t* broken)
{
    std::memset(csi, 0, sizeof *csi);
    size_t i = 0;
    if (i < n && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '='))
        csi->Private = static_cast<char>(s[i++]);
    int current = 0;
    bool inSub = false;
    bool any = false;
    for (; i < n; ++i) {
        uint8_t b = s[i];
        if (b >= '0' && b <= '9') {
            // A number longer than any of ours stays at Overlong, whatever digits follow.
            int& slot = inSub ? csi->Sub[current] : csi->Params[current];
            slot = slot >= Overlong / 10 ? Overlong : slot * 10 + (b - '0');
            any = true;
        } else if (b == ';') {
            if (current < MaxParams - 1)
                ++current;
            inSub = false;
            any = true;
        } else if (b == ':') {
            if (inSub) // a second sub-parameter: kept apart from the first
                csi->Sub[current] = 0;
            inSub = true;
        } else if (b == '$' && csi->Private == 0 && !csi->Intermed && any) {
            // rxvt's shifted keys end in '$' (ESC [ 7 $): a final there, no intermediate.
            csi->Final = '$';
            csi->Count = current + 1;
            return static_cast<int>(i + 1);
        } else if (b >= 0x20 && b <= 0x2F) {
            csi->Intermed = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            csi->Final = static_cast<char>(b);
            csi->Count = any ? current + 1 : 0;
            return static_cast<int>(i + 1);
        } else {
            *broken = i;
            return -1;
        }
        if (i + 2 > MaxSequence) {
            *broken = i + 1;
            return -1;
        }
    }
    return 0;
}

int ParamOr(const Csi& csi, int index, int fallback)
{
    if (index >= csi.Count || csi.Params[index] == 0)
        return fallback;
    return csi.Params[index];
}

// Modifier bits from an xterm modifier parameter (1 + bits); 0 for none.
int ModsOf(int param)
{
    return param > 1 ? (param - 1) & 0x0F : 0;
}

void PushMouse(TerminalDecoderRec* d, int col, int row, uint16_t buttons,
               std::vector<TerminalEvent>* out)
{
    bool moved = col != d->MouseCol || row != d->MouseRow;
    bool changed = buttons != d->MouseButtons;
    d->MouseCol = col;
    d->MouseRow = row;
    d->MouseButtons = buttons;
    if (!moved && !changed)
        return;
    TerminalEvent e{};
    e.Kind = TerminalEventKind::Mouse;
    e.MouseCol = col;
    e.MouseRow = row;
    e.MouseButtons = buttons;
    out->push_back(e);
}

// One mouse report: button code as the SGR and X10 encodings give it (0 left, 1 middle,
// 2 right, 3 none; +32 motion; +64 wheel), 1-based cell, press or release.
// A report with a cell outside 1..MaxMouseCell or a button code above 255 is noise, not a
// place on the screen: it is dropped whole, so that it neither moves the pointer nor presses.
void MouseReport(TerminalDecoderRec* d, int code, int col, int row, bool release,
                 std::vector<TerminalEvent>* out)
{
    if (col < 1 || row < 1 || col > MaxMouseCell || row > MaxMouseCell || code < 0 || code > 255)
        return;
    if (code & 64) {
        // The wheel (buttons 4 and 5, up and down; 6 and 7 sideways, which nothing reads): a
        // step at each press, never a release.
        if (!release && (code & 3) < 2) {
            TerminalEvent e{};
            e.Kind = TerminalEventKind::Wheel;
            e.Wheel = (code & 3) == 0 ? -1 : 1;
            out->push_back(e);
        }
        return;
    }
    uint16_t buttons = d->MouseButtons;
    int button = code & 3;
    bool motion = (code & 32) != 0;
    uint16_t bit = button == 0 ? MouseLeftButton : button == 2 ? MouseRightButton : 0;
    if (!motion) {
        if (release && button == 3)
            buttons = 0; // X10 encoding: a release that does not say which button
        else if (release)
            buttons &= static_cast<uint16_t>(~bit);
        else
            buttons |= bit;
    }
    PushMouse(d, col - 1, row - 1, buttons, out);
}

// The numbered keys past F10 in the DEC terminals' numbering (ESC [ n ~), which rxvt, the
// Linux console and PuTTY keep: F13..F20 are Shift-F3..Shift-F10 (Shift-F1 and Shift-F2 are
// F11 and F12, which the PC's BIOS has no code for); Help and Do are F15 and F16. False for a
// number no key has.
bool PushNumberedKey(int n, int mods, std::vector<TerminalEvent>* out)
{
    static const int Shifted[] = {25, 26, 28, 29, 31, 32, 33, 34}; // F13..F20
    for (int i = 0; i < 8; ++i) {
        if (Shifted[i] == n) {
            PushFunctionKey(3 + i, mods | ModShift, out);
            return true;
        }
    }
    return false;
}

// The modifiers that rxvt's finals give a numbered key: ESC [ n $ is key n with Shift,
// ESC [ n ^ with Ctrl, ESC [ n @ with both; -1 for the other finals.
int RxvtFinalMods(char final)
{
    switch (final) {
    case '$': return ModShift;
    case '^': return ModCtrl;
    case '@': return ModCtrl | ModShift;
    default: return -1;
    }
}

// Key forms of terminals that are not xterm's, where their finals mean nothing else:
// - rxvt: ESC [ a..d are Shift with the arrows (ESC O a..d, Ctrl, are in DecodeSs3);
// - st outside keypad mode: ESC [ P Del, ESC [ 4 h Ins, ESC [ 4 l Shift-Ins, ESC [ L Ctrl-Ins,
//   ESC [ 2 K Shift-Del, ESC [ K Shift-End, ESC [ J Ctrl-End, ESC [ 2 J Shift-Home.
// False when csi is none of them.
bool DecodeOtherTerminalsKey(const Csi& csi, int mods, std::vector<TerminalEvent>* out)
{
    int n = ParamOr(csi, 0, 0);
    switch (csi.Final) {
    case 'a': PushCursorKey(ScanUp, mods | ModShift, out); return true;
    case 'b': PushCursorKey(ScanDown, mods | ModShift, out); return true;
    case 'c': PushCursorKey(ScanRight, mods | ModShift, out); return true;
    case 'd': PushCursorKey(ScanLeft, mods | ModShift, out); return true;
    case 'P':
        if (csi.Count != 0)
            return false; // F1 with modifiers: CSI 1 ; m P
        PushCursorKey(ScanDel, mods, out);
        return true;
    case 'h':
    case 'l':
        if (n != 4 || csi.Count != 1)
            return false;
        PushCursorKey(ScanIns, csi.Final == 'l' ? mods | ModShift : mods, out);
        return true;
    case 'L': PushCursorKey(ScanIns, mods | ModCtrl, out); return true;
    case 'K': PushCursorKey(n == 2 ? ScanDel : ScanEnd, mods | ModShift, out); return true;
    case 'J':
        PushCursorKey(n == 2 ? ScanHome : ScanEnd, mods | (n == 2 ? ModShift : ModCtrl), out);
        return true;
    default: return false;
    }
}

void DecodeCsi(TerminalDecoderRec* d, const Csi& csi, std::vector<TerminalEvent>* out)
{
    if (csi.Private == '<') {
        if ((csi.Final == 'M' || csi.Final == 'm') && csi.Count >= 3)
            MouseReport(d, csi.Params[0], csi.Params[1], csi.Params[2], csi.Final == 'm', out);
        return;
    }
    if (csi.Private == '?') {
        TerminalEvent e{};
        if (csi.Final == 'u')
            e.Kind = TerminalEventKind::KittyAnswer;
        else if (csi.Final == 'c')
            e.Kind = TerminalEventKind::DeviceAnswer;
        else
            return;
        out->push_back(e);
        return;
    }
    if (csi.Private != 0 || csi.Intermed)
        return;
    int mods = ModsOf(ParamOr(csi, 1, 1)) | d->PrefixMods;
    char final = csi.Final;
    if (RxvtFinalMods(final) >= 0) {
        mods |= RxvtFinalMods(final);
        final = '~';
    } else if (DecodeOtherTerminalsKey(csi, mods, out)) {
        return;
    }
    if (DecodeCursorOrF1ToF4(final, mods, out))
        return;
    switch (final) {
    case 'Z': PushCharacter('\t', ModShift | mods, out); return;
    case 'u': {
        // kitty: code[:shifted];mods[:event];text. Event 3 is a release; no key then.
        if (csi.Count >= 2 && csi.Sub[1] == 3)
            return;
        PushTyped(d, static_cast<uint32_t>(csi.Params[0]), mods, out);
        return;
    }
    case '~': break;
    default: return;
    }
    int n = ParamOr(csi, 0, 0);
    switch (n) {
    case 1:
    case 7: PushCursorKey(ScanHome, mods, out); return;
    case 2: PushCursorKey(ScanIns, mods, out); return;
    case 3: PushCursorKey(ScanDel, mods, out); return;
    case 4:
    case 8: PushCursorKey(ScanEnd, mods, out); return;
    case 5: PushCursorKey(ScanPgUp, mods, out); return;
    case 6: PushCursorKey(ScanPgDn, mods, out); return;
    case 11: PushFunctionKey(1, mods, out); return;
    case 12: PushFunctionKey(2, mods, out); return;
    case 13: PushFunctionKey(3, mods, out); return;
    case 14: PushFunctionKey(4, mods, out); return;
    case 15: PushFunctionKey(5, mods, out); return;
    case 17: PushFunctionKey(6, mods, out); return;
    case 18: PushFunctionKey(7, mods, out); return;
    case 19: PushFunctionKey(8, mods, out); return;
    case 20: PushFunctionKey(9, mods, out); return;
    case 21: PushFunctionKey(10, mods, out); return;
    case 27: // modifyOtherKeys: CSI 27 ; mods ; code ~
        if (csi.Count >= 3)
            PushTyped(d, static_cast<uint32_t>(csi.Params[2]), mods, out);
        return;
    case 200:
        d->InPaste = true;
        d->PasteLastCR = false;
        return;
    default: PushNumberedKey(n, mods, out); return;
    }
}

// SS3 keys: ESC O [parameters] final; rxvt's ESC O a..d are Ctrl with the arrows.
void DecodeSs3(char final, int mods, std::vector<TerminalEvent>* out)
{
    if (DecodeCursorOrF1ToF4(final, mods, out))
        return;
    switch (final) {
    case 'M': PushCharacter('\r', mods, out); return; // keypad Enter
    case 'a': PushCursorKey(ScanUp, mods | ModCtrl, out); return;
    case 'b': PushCursorKey(ScanDown, mods | ModCtrl, out); return;
    case 'c': PushCursorKey(ScanRight, mods | ModCtrl, out); return;
    case 'd': PushCursorKey(ScanLeft, mods | ModCtrl, out); return;
    default: return;
    }
}

// ESC O and what follows: the modifier as konsole gives it (ESC O 2 P) or as VTE and xfce do
// (ESC O 1 ; 2 P, the last parameter). Returns the bytes taken, 0 when unfinished, with the
// final and the modifiers; a sequence broken by a byte that belongs to none is dropped up to
// that byte (*final 0), so none of it is typed.
size_t ParseSs3(const TerminalDecoderRec* d, const uint8_t* s, size_t n, char* final, int* mods)
{
    size_t i = 2;
    int param = 0;
    while (i < n && i < 12 && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
        param = s[i] == ';' ? 0 : param * 10 + (s[i] - '0');
        ++i;
    }
    if (i >= n)
        return 0;
    if (s[i] >= 0x40 && s[i] <= 0x7E) {
        *final = static_cast<char>(s[i]);
        *mods = ModsOf(param) | d->PrefixMods;
        return i + 1;
    }
    *final = 0;
    return i;
}

constexpr const char PasteEnd[] = "\x1b[201~";
constexpr size_t PasteEndLen = sizeof PasteEnd - 1;

// Inside a paste: everything up to CSI 201 ~ is text. Returns the bytes taken; holds back
// a tail that may begin the end marker or a character, also when flushing: the Esc wait
// does not end a paste.
size_t DecodePaste(TerminalDecoderRec* d, const uint8_t* s, size_t n,
                   std::vector<TerminalEvent>* out)
{
    const uint8_t* end = nullptr;
    for (size_t i = 0; i + PasteEndLen <= n; ++i) {
        if (s[i] == Esc && std::memcmp(s + i, PasteEnd, PasteEndLen) == 0) {
            end = s + i;
            break;
        }
    }
    size_t take = end != nullptr ? static_cast<size_t>(end - s) : n;
    if (end == nullptr) {
        // Hold back a possible start of the end marker.
        for (size_t k = 1; k < PasteEndLen && k <= n; ++k) {
            if (std::memcmp(s + n - k, PasteEnd, k) == 0) {
                take = n - k;
                break;
            }
        }
        // And an unfinished UTF-8 character.
        if (d->Utf8) {
            for (size_t back = 1; back <= 3 && back <= take; ++back) {
                uint8_t b = s[take - back];
                if ((b & 0xC0) == 0x80)
                    continue;
                int len = Utf8Length(b);
                if (len > static_cast<int>(back))
                    take -= back;
                break;
            }
        }
    }
    TerminalEvent e{};
    e.Kind = TerminalEventKind::Paste;
    AppendPasted(d, s, take, &e.Chars);
    e.PasteEnded = end != nullptr;
    if (e.PasteEnded) {
        d->InPaste = false;
        take += PasteEndLen;
    }
    if (!e.Chars.empty() || e.PasteEnded)
        out->push_back(e);
    return take;
}

// What the procedures below return when the bytes are none of the forms they know.
constexpr size_t NoKeyForm = static_cast<size_t>(-1);

size_t DecodeOne(TerminalDecoderRec* d, const uint8_t* s, size_t n, bool flush,
                 std::vector<TerminalEvent>* out);

// A key of the terminal's own terminfo entry at s (ExtraKeys): the bytes taken, 0 while the
// bytes so far begin one (unless flushing), NoKeyForm when none fits.
size_t DecodeExtraKey(TerminalDecoderRec* d, const uint8_t* s, size_t n, bool flush,
                      std::vector<TerminalEvent>* out)
{
    const std::vector<TerminalKeyRec>* keys = d->ExtraKeys != nullptr ? d->ExtraKeys() : nullptr;
    if (keys == nullptr)
        return NoKeyForm;
    bool begun = false;
    for (const TerminalKeyRec& k : *keys) {
        size_t len = k.Bytes.size();
        if (n >= len && std::memcmp(s, k.Bytes.data(), len) == 0) {
            out->push_back(k.Key);
            return len;
        }
        begun = begun || (n < len && std::memcmp(s, k.Bytes.data(), n) == 0);
    }
    return begun && !flush ? 0 : NoKeyForm;
}

// Esc before a key: ESC ESC and a key sequence is that key with Alt (iTerm2's Alt-arrows,
// ESC ESC [ A); ESC Tab is Shift-Tab (the Linux console's back-tab). The bytes taken, 0 while
// unfinished (unless flushing), NoKeyForm for a plain Esc before whatever follows.
size_t DecodeEscPrefixedKey(TerminalDecoderRec* d, const uint8_t* s, size_t n, bool flush,
                            std::vector<TerminalEvent>* out)
{
    if (s[1] == '\t') {
        PushCharacter('\t', ModShift, out);
        return 2;
    }
    if (n < 3)
        return flush ? NoKeyForm : 0;
    if (s[2] != '[' && s[2] != 'O')
        return NoKeyForm;
    std::vector<TerminalEvent> inner;
    int saved = d->PrefixMods;
    d->PrefixMods = ModAlt;
    size_t took = DecodeOne(d, s + 1, n - 1, flush, &inner);
    d->PrefixMods = saved;
    if (took == 0)
        return 0;
    for (const TerminalEvent& e : inner)
        out->push_back(e);
    return took + 1;
}

// An Esc and what follows it at s: a key sequence, a mouse report, Alt with a key, or a lone
// Esc. Returns the bytes taken, 0 when unfinished (only when not flushing).
size_t DecodeEscape(TerminalDecoderRec* d, const uint8_t* s, size_t n, bool flush,
                    std::vector<TerminalEvent>* out)
{
    if (n < 2) {
        if (!flush)
            return 0;
        PushCharacter(Esc, 0, out);
        return 1;
    }
    uint8_t next = s[1];
    if (next == '[') {
        if (n >= 3 && s[2] == 'M') { // X10 mouse: three bytes of 32 + value
            if (n < 6) {
                if (!flush)
                    return 0;
            } else {
                MouseReport(d, (s[3] - 32) & 0xFF, s[4] - 32, s[5] - 32, (s[3] & 3) == 3, out);
                return 6;
            }
        } else if (n >= 3 && s[2] == '[') { // Linux console F1..F5: ESC [ [ A..E
            if (n >= 4) {
                if (s[3] >= 'A' && s[3] <= 'E') {
                    PushFunctionKey(s[3] - 'A' + 1, 0, out);
                    return 4;
                }
                return 3;
            }
            if (!flush)
                return 0;
        } else {
            Csi csi;
            size_t broken = 0;
            int len = ParseCsi(s + 2, n - 2, &csi, &broken);
            if (len > 0) {
                DecodeCsi(d, csi, out);
                return static_cast<size_t>(len) + 2;
            }
            if (len < 0)
                return broken + 2;
            if (!flush)
                return 0;
        }
        // Flushing an unfinished sequence: a lone Esc, then the rest as typed.
        PushCharacter(Esc, 0, out);
        return 1;
    }
    if (next == 'O') {
        char final = 0;
        int mods = 0;
        size_t took = ParseSs3(d, s, n, &final, &mods);
        if (took > 0) {
            if (final != 0)
                DecodeSs3(final, mods, out);
            return took;
        }
        if (!flush)
            return 0;
        PushCharacter(Esc, 0, out);
        return 1;
    }
    if (next == Esc || next == '\t') {
        size_t took = DecodeEscPrefixedKey(d, s, n, flush, out);
        if (took != NoKeyForm)
            return took;
        PushCharacter(Esc, 0, out);
        return 1;
    }
    TerminalEvent alt;
    // Esc DEL and Esc BS: Alt-Backspace, as terminals send it.
    if ((next == 0x7F || next == 0x08) && BiosKeyForCharacter(next, ModAlt, &alt)) {
        out->push_back(alt);
        return 2;
    }
    if (next < 0x80 && next != 0x7F && next >= 0x20 && BiosKeyForCharacter(next, ModAlt, &alt) &&
        (alt.BiosKey & 0xFF) == 0) {
        out->push_back(alt);
        return 2;
    }
    // Esc followed by a key that has no Alt form: both keys as typed.
    PushCharacter(Esc, 0, out);
    return 1;
}

// Decodes one item at s. Returns the bytes taken, 0 when the bytes so far are unfinished
// (only when not flushing).
size_t DecodeOne(TerminalDecoderRec* d, const uint8_t* s, size_t n, bool flush,
                 std::vector<TerminalEvent>* out)
{
    if (d->InPaste)
        return DecodePaste(d, s, n, out);
    uint8_t b = s[0];
    if (b != Esc) {
        if (b < 0x80) {
            PushCharacter(b, 0, out);
            return 1;
        }
        if (!d->Utf8) {
            PushMetaByte(b, out);
            return 1;
        }
        uint32_t ch = 0;
        int len = DecodeUtf8(s, n, &ch);
        if (len == 0 && !flush)
            return 0;
        if (len <= 0) {
            PushMetaByte(b, out);
            return 1;
        }
        PushTyped(d, ch, 0, out);
        return static_cast<size_t>(len);
    }
    size_t before = out->size();
    size_t took = DecodeEscape(d, s, n, flush, out);
    // A sequence that gave nothing may be a key of the terminal's own entry.
    if (took > 0 && out->size() == before && !d->InPaste) {
        size_t own = DecodeExtraKey(d, s, n, flush, out);
        if (own != NoKeyForm)
            return own;
    }
    return took;
}

void Decode(TerminalDecoderRec* d, bool flush, std::vector<TerminalEvent>* out)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(d->Held.data());
    size_t n = d->Held.size();
    size_t pos = 0;
    while (pos < n) {
        size_t took = DecodeOne(d, s + pos, n - pos, flush, out);
        if (took == 0)
            break;
        pos += took;
    }
    d->Held.erase(0, pos);
}

} // namespace

bool BiosKeyForCharacter(uint32_t code, int mods, TerminalEvent* key)
{
    uint8_t flags = ShiftFlagsOf(mods);
    bool ctrl = (mods & ModCtrl) != 0;
    bool alt = (mods & (ModAlt | ModMeta)) != 0;
    bool shift = (mods & ModShift) != 0;
    // Keys with a scan code of their own.
    switch (code) {
    case 27: *key = KeyEvent(ScanEsc, 0x011B, flags); return true;
    case 13: *key = KeyEvent(ScanEnter, ctrl ? 0x1C0A : 0x1C0D, flags); return !alt;
    case 9: *key = KeyEvent(ScanTab, shift ? 0x0F00 : 0x0F09, flags); return !alt && !ctrl;
    case 8:
    case 127:
        // Alt-Backspace gives the BIOS word 0E00h.
        *key = KeyEvent(ScanBackspace, alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08, flags);
        return true;
    case 0: // Ctrl-@ / Ctrl-Space: the BIOS gives scan 03h, character 0
        *key = KeyEvent(0x03, 0x0300, ShiftCtrl);
        return true;
    case 10: // Ctrl-J or Ctrl-Enter
        *key = KeyEvent(0x24, 0x240A, ShiftCtrl);
        return true;
    default: break;
    }
    if (code >= 1 && code <= 31) {
        // Control codes from the terminal: Ctrl with the key that makes them.
        static const char CtrlKeys[] = "@abcdefghijklmnopqrstuvwxyz[\\]^_";
        uint8_t scan =
            static_cast<uint8_t>(AsciiBiosKey(static_cast<uint8_t>(CtrlKeys[code])) >> 8);
        if (code == 30)
            scan = 0x07; // the 6 key
        else if (code == 31)
            scan = 0x0C; // the - key
        if (alt)
            return false;
        *key = KeyEvent(scan, static_cast<uint16_t>(scan << 8 | code), ShiftCtrl);
        return true;
    }
    if (code >= 32 && code <= 126) {
        uint8_t ch = static_cast<uint8_t>(code);
        uint16_t bios = AsciiBiosKey(ch);
        uint8_t scan = static_cast<uint8_t>(bios >> 8);
        if (alt) {
            // Alt with a letter gives the letter's scan code; Alt with a digit, - or = the
            // codes 78h..83h; other Alt keys give nothing.
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<uint8_t>(ch + 32);
            if (ch >= 'a' && ch <= 'z') {
                scan = static_cast<uint8_t>(AsciiBiosKey(ch) >> 8);
                *key = KeyEvent(scan, static_cast<uint16_t>(scan << 8), flags);
                return true;
            }
            const char* digits = "1234567890-=";
            const char* at = ch != 0 ? std::strchr(digits, ch) : nullptr;
            if (at == nullptr)
                return false;
            uint8_t biosScan = static_cast<uint8_t>(0x78 + (at - digits));
            *key = KeyEvent(scan, static_cast<uint16_t>(biosScan << 8), flags);
            return true;
        }
        if (ctrl) {
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<uint8_t>(ch + 32);
            if (ch >= 'a' && ch <= 'z') {
                scan = static_cast<uint8_t>(AsciiBiosKey(ch) >> 8);
                *key = KeyEvent(scan, static_cast<uint16_t>(scan << 8 | (ch - 96)), flags);
                return true;
            }
            int cc = -1;
            switch (ch) {
            case '@':
            case '2':
            case ' ': cc = 0; break;
            case '[': cc = 27; break;
            case '\\': cc = 28; break;
            case ']': cc = 29; break;
            case '^':
            case '6': cc = 30; break;
            case '_':
            case '-': cc = 31; break;
            default: return false;
            }
            return BiosKeyForCharacter(static_cast<uint32_t>(cc), 0, key);
        }
        if (scan == 0 && ch != ' ')
            return false;
        bool shifted = (ch >= 'A' && ch <= 'Z') || std::strchr("~!@#$%^&*()_+{}|:\"<>?", ch);
        *key = KeyEvent(scan, bios, shifted || shift ? ShiftLeft : 0);
        return true;
    }
    if (code >= 128 && code <= 255 && mods == 0) {
        // Code page 437 characters type as the BIOS gives Alt with the keypad: scan 0.
        *key = KeyEvent(0, static_cast<uint16_t>(code), 0);
        return true;
    }
    if (code > 255 && !ctrl && !alt) {
        // A character from a kitty or modifyOtherKeys report: its code page 437 code.
        int cp = UnicodeToCp437(code);
        if (cp >= 128)
            return BiosKeyForCharacter(static_cast<uint32_t>(cp), 0, key);
    }
    return false;
}

void ResetTerminalDecoder(TerminalDecoderRec* d, bool utf8)
{
    *d = TerminalDecoderRec{};
    d->Utf8 = utf8;
}

void DecodeTerminalBytes(TerminalDecoderRec* d, const char* bytes, size_t n,
                         std::vector<TerminalEvent>* out)
{
    d->Held.append(bytes, n);
    Decode(d, false, out);
}

bool TerminalDecoderWaiting(const TerminalDecoderRec* d)
{
    return !d->Held.empty() && !d->InPaste;
}

void FlushTerminalDecoder(TerminalDecoderRec* d, std::vector<TerminalEvent>* out)
{
    Decode(d, true, out);
}

void EndTerminalPaste(TerminalDecoderRec* d, std::vector<TerminalEvent>* out)
{
    if (!d->InPaste)
        return;
    TerminalEvent e{};
    e.Kind = TerminalEventKind::Paste;
    AppendPasted(d, reinterpret_cast<const uint8_t*>(d->Held.data()), d->Held.size(), &e.Chars);
    e.PasteEnded = true;
    d->Held.clear();
    d->InPaste = false;
    out->push_back(e);
}
