#include "pc/machine/paste.h"

#include "pc/machine/clock.h"
#include "pc/machine/cp437.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

// Characters are kept as UTF-8, a quarter of what they take as they come; a pasted byte that
// is no character as the two bytes EscapeByte, byte (EscapeByte never begins a UTF-8 character).
constexpr unsigned char EscapeByte = 0xF8;

std::mutex PasteMutex;
// Guarded by PasteMutex:
std::string Waiting;       // from Front on
size_t Front = 0;          // bytes of Waiting already taken
size_t CharsWaiting = 0;   // characters from Front on
uint64_t CharsIn = 0;      // characters appended since the reset
uint64_t CharsOut = 0;     // characters taken since the reset
std::deque<uint64_t> Ends; // CharsIn at the end of each paste not yet taken whole
int EndedCount = 0;
NoCodeRec LeftOut;

void Encode(char32_t ch, std::string* out)
{
    if (ch >= PastedByte) {
        out->push_back(static_cast<char>(EscapeByte));
        out->push_back(static_cast<char>(ch - PastedByte));
        return;
    }
    char bytes[4];
    out->append(bytes, static_cast<size_t>(EncodeUtf8(ch, bytes)));
}

// The character at Waiting[*pos], as Encode wrote it; *pos moves past it.
char32_t Decode(size_t* pos)
{
    auto b = static_cast<unsigned char>(Waiting[*pos]);
    if (b == EscapeByte) {
        char32_t ch = PastedByte + static_cast<unsigned char>(Waiting[*pos + 1]);
        *pos += 2;
        return ch;
    }
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t ch = len == 1 ? b : b & (0x7F >> len);
    for (int i = 1; i < len; ++i)
        ch = ch << 6 | (static_cast<unsigned char>(Waiting[*pos + static_cast<size_t>(i)]) & 0x3F);
    *pos += static_cast<size_t>(len);
    return ch;
}

} // namespace

void PasteAppend(const std::u32string& chars, bool ended)
{
    {
        std::lock_guard<std::mutex> lock(PasteMutex);
        for (char32_t ch : chars)
            Encode(ch, &Waiting);
        CharsWaiting += chars.size();
        CharsIn += chars.size();
        if (ended) {
            Ends.push_back(CharsIn);
            ++EndedCount;
        }
    }
    RaiseInputInterrupt();
}

void PasteAppendCodes(const std::string& codes, bool ended)
{
    std::u32string chars;
    chars.reserve(codes.size());
    for (char c : codes) {
        auto b = static_cast<unsigned char>(c);
        chars.push_back(b < 0x80 ? char32_t{b} : PastedByte + b);
    }
    PasteAppend(chars, ended);
}

void PasteAppendUtf8(const std::string& utf8, bool ended)
{
    static const char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u32string chars;
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int len = lead < 0x80       ? 1
                  : lead >> 5 == 6  ? 2
                  : lead >> 4 == 14 ? 3
                  : lead >> 3 == 30 ? 4
                                    : 0;
        char32_t ch = len <= 1 ? lead : lead & (0xFFu >> (len + 1));
        int got = 1;
        for (; got < len && i + static_cast<size_t>(got) < utf8.size(); ++got) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(got)]);
            if ((next & 0xC0) != 0x80)
                break;
            ch = ch << 6 | (next & 0x3F);
        }
        if (len == 0 || got < len || ch < Least[len] || ch > 0x10FFFF ||
            (ch >= 0xD800 && ch < 0xE000)) {
            chars.push_back(PastedByte + lead);
            ++i;
            continue;
        }
        i += static_cast<size_t>(len);
        if (ch == '\n' && !chars.empty() && chars.back() == '\r')
            continue; // CR LF: the CR stands for both
        chars.push_back(ch == '\n' ? U'\r' : ch);
    }
    PasteAppend(chars, ended);
}

size_t PasteAvailable()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    return CharsWaiting + Ends.size();
}

int PastesEnded()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    return EndedCount;
}

PasteRunRec PasteTake(size_t max)
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    PasteRunRec run;
    uint64_t limit = CharsOut + std::min<uint64_t>(max, CharsWaiting);
    if (!Ends.empty() && Ends.front() < limit)
        limit = Ends.front();
    while (CharsOut < limit) {
        run.Chars.push_back(Decode(&Front));
        ++CharsOut;
        --CharsWaiting;
    }
    if (!Ends.empty() && Ends.front() == CharsOut) {
        Ends.pop_front();
        run.EndsPaste = true;
    }
    // The bytes taken go once they are half of what is kept, so that a long paste taken in
    // many runs is not moved along for each of them.
    if (Front == Waiting.size()) {
        Waiting.clear();
        Front = 0;
    } else if (Front > Waiting.size() / 2) {
        Waiting.erase(0, Front);
        Front = 0;
    }
    return run;
}

void PasteReset()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    Waiting.clear();
    Front = 0;
    CharsWaiting = 0;
    CharsIn = 0;
    CharsOut = 0;
    Ends.clear();
    EndedCount = 0;
    LeftOut = NoCodeRec{};
}

void NoteLeftOut(char32_t ch)
{
    {
        std::lock_guard<std::mutex> lock(PasteMutex);
        NoteNoCode(&LeftOut, ch);
    }
    RaiseInputInterrupt();
}

void NoteLeftOut(const NoCodeRec& missed)
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    AddNoCode(&LeftOut, missed);
}

NoCodeRec TakeLeftOut()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    NoCodeRec taken = LeftOut;
    LeftOut = NoCodeRec{};
    return taken;
}
