#include "pc/machine/char_codes.h"

#include "pc/machine/cp437.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

constexpr int LineEndCode = 13;
constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t CtrlZ = 0x1A;

CharCodesRec MakeCp437()
{
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    CharCodesRec codes;
    BuildCharCodes(table, &codes);
    return codes;
}

// The main thread's table, and the copy it last published for the others.
CharCodesRec InForce = MakeCp437();
std::mutex PublishedMutex;
CharCodesRec Published = InForce; // guarded by PublishedMutex
std::atomic<uint32_t> PublishedStamp{0};

} // namespace

void BuildCharCodes(const char32_t table[256], CharCodesRec* codes)
{
    // Each character once. A code whose character is not code page 437's own was named by the
    // font's table and wins over the code page 437 code left with the same character; a
    // look-alike comes last.
    struct Entry {
        char32_t Ch;
        int Rank; // 0 named by the font's table, 1 code page 437's own, 2 a look-alike
        uint8_t Code;
    };
    static_assert(256 + Cp437AliasCount <= CharCodesMax);
    Entry entries[256 + Cp437AliasCount];
    int n = 0;
    for (int c = 1; c < 256; ++c) {
        char32_t ch = table[c];
        if (c == LineEndCode || ch == 0 || (ch >= 0x20 && ch < 0x7F))
            continue;
        entries[n++] = {ch, ch != Cp437Unicode[c] ? 0 : 1, static_cast<uint8_t>(c)};
    }
    for (const Cp437Alias& a : Cp437Aliases)
        if (table[a.Code] == Cp437Unicode[a.Code])
            entries[n++] = {a.Ch, 2, a.Code};
    std::sort(entries, entries + n, [](const Entry& a, const Entry& b) {
        return a.Ch != b.Ch ? a.Ch < b.Ch : a.Rank != b.Rank ? a.Rank < b.Rank : a.Code < b.Code;
    });
    codes->Count = 0;
    for (int i = 0; i < n; ++i) {
        if (codes->Count > 0 && codes->Char[codes->Count - 1] == entries[i].Ch)
            continue;
        codes->Char[codes->Count] = entries[i].Ch;
        codes->Code[codes->Count] = entries[i].Code;
        ++codes->Count;
    }
}

int CharCode(const CharCodesRec& codes, char32_t ch)
{
    if (ch >= 0x20 && ch < 0x7F)
        return static_cast<int>(ch);
    const char32_t* end = codes.Char + codes.Count;
    const char32_t* at = std::lower_bound(codes.Char, end, ch);
    if (at != end && *at == ch)
        return codes.Code[at - codes.Char];
    return -1;
}

const CharCodesRec& Cp437Codes()
{
    static const CharCodesRec codes = MakeCp437();
    return codes;
}

const CharCodesRec& CharCodesInForce()
{
    return InForce;
}

void PublishCharCodes(const char32_t table[256], uint32_t stamp)
{
    BuildCharCodes(table, &InForce);
    InForce.Stamp = stamp;
    std::lock_guard<std::mutex> lock(PublishedMutex);
    Published = InForce;
    PublishedStamp.store(stamp, std::memory_order_release);
}

bool CharCodesCopy(CharCodesRec* copy)
{
    if (PublishedStamp.load(std::memory_order_acquire) == copy->Stamp)
        return false;
    std::lock_guard<std::mutex> lock(PublishedMutex);
    *copy = Published;
    return true;
}

void NoteNoCode(NoCodeRec* missed, char32_t ch)
{
    ++missed->Count;
    if (missed->First.size() < NoCodeKept && missed->First.find(ch) == std::u32string::npos)
        missed->First.push_back(ch);
}

void AddNoCode(NoCodeRec* missed, const NoCodeRec& more)
{
    missed->Count += more.Count;
    for (char32_t ch : more.First)
        if (missed->First.size() < NoCodeKept && missed->First.find(ch) == std::u32string::npos)
            missed->First.push_back(ch);
}

std::string PastedAsCodes(const CharCodesRec& codes, const std::u32string& chars, NoCodeRec* missed)
{
    std::string out;
    out.reserve(chars.size());
    for (char32_t ch : chars) {
        int code = ch >= PastedByte && ch <= PastedByte + 0xFF ? static_cast<int>(ch - PastedByte)
                   : ch == CtrlZ                               ? -1
                   : ch < 0x80                                 ? static_cast<int>(ch)
                                                               : CharCode(codes, ch);
        if (code < 0)
            NoteNoCode(missed, ch);
        else
            out.push_back(static_cast<char>(code));
    }
    return out;
}

std::string CodesAsUtf8(const std::string& codes, const char32_t table[256])
{
    std::string out;
    out.reserve(codes.size());
    for (char c : codes) {
        char32_t ch = table[static_cast<uint8_t>(c)];
        char bytes[4];
        out.append(bytes, static_cast<size_t>(
                              EncodeUtf8(ShowableCharacter(ch) ? ch : Replacement, bytes)));
    }
    return out;
}
