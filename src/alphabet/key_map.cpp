#include "alphabet/key_map.h"

#include "alphabet/key_sequences.h"
#include "alphabet/keyboard_display.h"
#include "alphabet/program_dir.h"
#include "display/screen_view.h"
#include "pc/dos/dos_file.h"
#include "screen/tones.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr uint8_t CtrlZ = 26;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t Blank = 32;
// The largest magnitude a key-map number may have (a 16-bit signed integer).
constexpr int32_t MaxMapNumber = 32768;

// The key-map file, read a buffer at a time so that its size costs no memory.
struct MapReaderRec {
    int Handle;
    uint8_t Buf[4096];
    long Pos;
    long Len;
    bool Ended; // physical end reached, or a read failed
};

MapReaderRec MapReader;

// The next byte without taking it; -1 at the end of the file.
int PeekMapByte(MapReaderRec* r)
{
    if (r->Pos >= r->Len) {
        if (r->Ended)
            return -1;
        long n = DosRead(r->Handle, r->Buf, sizeof r->Buf);
        if (n <= 0) {
            r->Ended = true;
            return -1;
        }
        r->Pos = 0;
        r->Len = n;
    }
    return r->Buf[r->Pos];
}

int NextMapByte(MapReaderRec* r)
{
    int c = PeekMapByte(r);
    if (c >= 0)
        ++r->Pos;
    return c;
}

// A line ends at a CR, or at an LF that no CR comes before: a key map written on Linux reads
// as it does from a DOS disk.
bool IsLineEnd(int c)
{
    return c == CarriageReturn || c == LineFeed;
}

// Takes the rest of a line end whose first byte was c: an LF right after a CR belongs to it.
void TakeLineFeed(MapReaderRec* r, int c)
{
    if (c == CarriageReturn && PeekMapByte(r) == LineFeed)
        ++r->Pos;
}

// Skips up to and including the end of the current line.
void SkipRestOfLine(MapReaderRec* r)
{
    for (;;) {
        int c = NextMapByte(r);
        if (c < 0)
            return;
        if (IsLineEnd(c)) {
            TakeLineFeed(r, c);
            return;
        }
    }
}

// Line 1 must be exactly the file's name; an over-long line is rejected without reading it all.
bool ReadHeaderLine(MapReaderRec* r)
{
    const std::string expected = KeyMapName;
    std::string line;
    if (PeekMapByte(r) == CtrlZ)
        return false;
    for (;;) {
        int c = NextMapByte(r);
        if (c < 0)
            break;
        if (IsLineEnd(c)) {
            TakeLineFeed(r, c);
            break;
        }
        line.push_back(static_cast<char>(c));
        if (line.size() > expected.size())
            return false;
    }
    return line == expected;
}

enum class NumberKind { Missing, Malformed, Good };

// The run of bytes that a number was read from: whether it began right after column 1, and its
// first bytes.
struct MapRunRec {
    bool AtColumn2;
    size_t Length;
    char Bytes[MaxSequenceKeys];
};

// The run of bytes above 32 that follows the blanks after column 1, read as a signed integer:
// an optional sign, then decimal digits or "$" and hexadecimal digits. The run ends at the first
// byte of code 32 or less (the line end included), which is left unread.
NumberKind ReadMapNumber(MapReaderRec* r, int32_t* n, MapRunRec* run)
{
    run->AtColumn2 = true;
    run->Length = 0;
    for (;;) {
        int c = PeekMapByte(r);
        if (c < 0 || IsLineEnd(c))
            return NumberKind::Missing;
        if (c > Blank)
            break;
        ++r->Pos;
        run->AtColumn2 = false;
    }
    bool negative = false, hex = false, good = true;
    int digits = 0, taken = 0;
    int32_t value = 0;
    for (int c = PeekMapByte(r); c > Blank; c = PeekMapByte(r)) {
        ++r->Pos;
        if (run->Length < MaxSequenceKeys)
            run->Bytes[run->Length] = static_cast<char>(c);
        ++run->Length;
        int digit = -1;
        if ((c == '+' || c == '-') && taken == 0)
            negative = c == '-';
        else if (c == '$' && digits == 0 && !hex && taken <= 1)
            hex = true;
        else if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            good = false;
        ++taken;
        if (digit >= 0) {
            ++digits;
            value = value * (hex ? 16 : 10) + digit;
            if (value > MaxMapNumber) // a long run of digits: stays out of range
                value = MaxMapNumber + 1;
        }
    }
    if (!good || digits == 0)
        return NumberKind::Malformed;
    if (value > (negative ? MaxMapNumber : MaxMapNumber - 1))
        return NumberKind::Malformed;
    *n = negative ? -value : value;
    return NumberKind::Good;
}

// The code of an entry's number n and its class: a letter for n > 0, another character for
// n <= 0 (code -n); the class is given to the code.
uint8_t ClassifyCode(int32_t n)
{
    char cls = LetterClass;
    if (n <= 0) {
        cls = OtherClass;
        n = -n;
    }
    uint8_t c = static_cast<uint8_t>(n & 0xFF);
    WordBreak[c] = cls != LetterClass;
    CharClass[c] = cls;
    return c;
}

// Key k types n.
void ApplyEntry(uint8_t k, int32_t n)
{
    MappedAlphabet[k - 31] = ClassifyCode(n);
}

// A sequence entry: key k in column 1 and the keys of the run right after it, then blanks and
// the number. A run that is itself a number is an ordinary entry ("a224"), so this is read only
// where the run is not one. False when the line is not a sequence entry either, or the table is
// full: the line is malformed.
bool ReadSequenceEntry(MapReaderRec* r, uint8_t k, const MapRunRec& run)
{
    if (!run.AtColumn2 || k < 32 || run.Length + 1 > MaxSequenceKeys)
        return false;
    int32_t n = 0;
    MapRunRec number{};
    if (ReadMapNumber(r, &n, &number) != NumberKind::Good)
        return false;
    std::string keys(1, static_cast<char>(k));
    keys.append(run.Bytes, run.Length);
    uint8_t code = 0;
    if (KeySequenceCount() >= MaxKeySequences && !FindKeySequence(keys, &code))
        return false;
    return AddKeySequence(keys, ClassifyCode(n));
}

// Reads the entries after line 1; false when a number is malformed (the entries before it stay).
bool ReadEntries(MapReaderRec* r)
{
    for (;;) {
        int k = NextMapByte(r);
        if (k < 0 || k == CtrlZ)
            return true;
        if (IsLineEnd(k)) { // an empty line names no key
            TakeLineFeed(r, k);
            continue;
        }
        int32_t n = 0;
        MapRunRec run{};
        NumberKind kind = ReadMapNumber(r, &n, &run);
        if (kind == NumberKind::Malformed) {
            if (!ReadSequenceEntry(r, static_cast<uint8_t>(k), run))
                return false;
            SkipRestOfLine(r);
            continue;
        }
        // A control character in column 1, or a key without a number, names no slot.
        if (kind == NumberKind::Good && k >= 32)
            ApplyEntry(static_cast<uint8_t>(k), n);
        SkipRestOfLine(r);
    }
}

// Reads the key-map file into MappedAlphabet, CharClass and WordBreak; false when it is missing
// or bad.
bool ReadKeyMapFile()
{
    std::string path = KeyMapPath();
    if (path.empty())
        return false;
    MapReaderRec* r = &MapReader;
    r->Handle = DosOpenRead(path);
    if (r->Handle < 0)
        return false;
    r->Pos = 0;
    r->Len = 0;
    r->Ended = false;
    bool good = ReadHeaderLine(r) && ReadEntries(r);
    (void)DosClose(r->Handle);
    r->Handle = -1;
    return good;
}

void InitClasses()
{
    for (int c = 0; c < 256; ++c) {
        bool word = IsWordChar(static_cast<uint8_t>(c));
        CharClass[c] = word ? LetterClass : OtherClass;
        WordBreak[c] = !word;
    }
    CharClass[Blank] = BlankClass;
    WordBreak[Blank] = true;
}

void InitAlphabets()
{
    ClearKeySequences();
    PlainAlphabet[0] = 0;
    for (int slot = 1; slot <= AlphabetSlots; ++slot)
        PlainAlphabet[slot] = static_cast<uint8_t>(slot + 31);
    for (int slot = 0; slot <= AlphabetSlots; ++slot)
        MappedAlphabet[slot] = PlainAlphabet[slot];
}

// The key character in the other shift state, by the keyboard rows; itself when it has none.
uint8_t KeyInOtherShift(uint8_t key)
{
    for (const std::string& row : KeyboardRows)
        for (int p = 1; p <= 28; ++p) {
            uint8_t u = static_cast<uint8_t>(row[p - 1]);
            uint8_t s = static_cast<uint8_t>(row[p - 1 + ShiftedOffset]);
            if (u != Blank && key == u)
                return s;
            if (s != Blank && key == s)
                return u;
        }
    return key;
}

void BuildShiftSwap()
{
    for (int c = 0; c < 256; ++c)
        ShiftSwap[c] = static_cast<uint8_t>(c);
    for (const std::string& row : KeyboardRows)
        for (int p = 1; p <= 28; ++p) {
            uint8_t u = static_cast<uint8_t>(row[p - 1]);
            uint8_t s = static_cast<uint8_t>(row[p - 1 + ShiftedOffset]);
            ShiftSwap[u] = s;
            ShiftSwap[s] = u;
        }
    ActiveAlphabet = MappedAlphabet;
    for (const std::string& row : KeyboardRows) {
        std::string t = TranslateString(row);
        for (int p = 1; p <= 28; ++p) {
            uint8_t u = static_cast<uint8_t>(row[p - 1]);
            uint8_t s = static_cast<uint8_t>(row[p - 1 + ShiftedOffset]);
            uint8_t tu = static_cast<uint8_t>(t[p - 1]);
            uint8_t ts = static_cast<uint8_t>(t[p - 1 + ShiftedOffset]);
            if (tu != u && ts != s) {
                ShiftSwap[tu] = ts;
                ShiftSwap[ts] = tu;
            }
        }
    }
    // Sequences that differ only in the shift of their last key pair their codes as well, where
    // both are codes of the special alphabet (above 127): no pair of the plain keys changes.
    ForEachKeySequence([](const std::string& keys, uint8_t code) {
        std::string other = keys;
        other.back() = static_cast<char>(KeyInOtherShift(static_cast<uint8_t>(keys.back())));
        uint8_t otherCode = 0;
        if (other != keys && FindKeySequence(other, &otherCode) && code > 127 && otherCode > 127)
            ShiftSwap[code] = otherCode;
    });
}

} // namespace

uint8_t PlainAlphabet[AlphabetSlots + 1] = {};
uint8_t MappedAlphabet[AlphabetSlots + 1] = {};
uint8_t* ActiveAlphabet = PlainAlphabet;
char CharClass[256] = {};
bool WordBreak[256] = {};
uint8_t ShiftSwap[256] = {};
const char KeyMapName[] = "SCRIVEL.MAP";

std::string KeyMapPath()
{
    const char* chosen = std::getenv("SCRIVEL_MAP");
    if (chosen == nullptr || *chosen == '\0')
        return BesideProgram(KeyMapName, "");
    return BesideProgram(chosen, ".MAP");
}

// clang-format off
const std::string KeyboardRows[KeyboardRowCount] = {
    " ` 1 2 3 4 5 6 7 8 9 0 - = \\      ~ ! @ # $ % ^ & * ( ) _ + | ",
    "    q w e r t y u i o p [ ]          Q W E R T Y U I O P { }  ",
    "     a s d f g h j k l ; '            A S D F G H J K L : \"   ",
    "      z x c v b n m , . /              Z X C V B N M < > ?    ",
};
// clang-format on

namespace {

// A key map named by SCRIVEL_MAP that cannot be opened is named on row 1, with its path, until
// the next key: the user chose it and would otherwise type plain letters without knowing why.
// A missing SCRIVEL.MAP has the tone alone.
void NoteChosenMapMissing()
{
    const char* chosen = std::getenv("SCRIVEL_MAP");
    std::string path = KeyMapPath();
    if (chosen == nullptr || *chosen == '\0' || path.empty())
        return;
    int handle = DosOpenRead(path);
    if (handle >= 0) {
        (void)DosClose(handle); // there, but not a good key map: the tone says so
        return;
    }
    // A long path keeps its end, where the name is.
    const std::string words = "Key map not found: ";
    size_t room = static_cast<size_t>(CellsPerRow) - words.size();
    if (path.size() > room)
        path = "..." + path.substr(path.size() - (room - 3));
    StatusNotice = words + path;
    DrawStatus();
}

} // namespace

void LoadKeyMap()
{
    InitClasses();
    InitAlphabets();
    if (!ReadKeyMapFile()) {
        NoteChosenMapMissing();
        ErrorTone();
    }
    BuildShiftSwap();
    ActiveAlphabet = PlainAlphabet;
}

uint8_t TranslateChar(uint8_t c)
{
    if (c < 32)
        return c;
    return ActiveAlphabet[c - 31];
}

std::string TranslateString(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(TranslateChar(static_cast<uint8_t>(c)));
    return out;
}

void ToggleAlphabet()
{
    ActiveAlphabet = ActiveAlphabet == PlainAlphabet ? MappedAlphabet : PlainAlphabet;
    if (KeyboardShown)
        DrawKeyboard();
}

void SwapShiftAtCursor()
{
    TextChanged = true;
    if (CurCol >= 1 && CurCol <= CurLine->Text[0])
        ChangeText(CurLine)[CurCol] = ShiftSwap[CurLine->Text[CurCol]];
}
