// The terminal decoder fuzz target: the same bytes fed whole and in pieces of any size must give
// the same events, since a read from the terminal may end anywhere; held bytes stay bounded.
#include "fuzz/fuzz_targets.h"
#include "pc/terminal/terminal_decoder.h"

#include <string>
#include <vector>

namespace {

// Bytes a decoder may hold while it waits: anything longer is a sequence nobody finishes.
constexpr size_t MostHeld = 1024;

// Paste runs end where a read ended; what counts is the pasted text up to each end of a paste.
std::vector<TerminalEvent> JoinPasteRuns(const std::vector<TerminalEvent>& events)
{
    std::vector<TerminalEvent> joined;
    for (const TerminalEvent& e : events) {
        if (e.Kind == TerminalEventKind::Paste && !joined.empty() &&
            joined.back().Kind == TerminalEventKind::Paste && !joined.back().PasteEnded) {
            joined.back().Chars += e.Chars;
            joined.back().PasteEnded = e.PasteEnded;
        } else {
            joined.push_back(e);
        }
    }
    return joined;
}

bool SameEvent(const TerminalEvent& a, const TerminalEvent& b)
{
    if (a.Kind != b.Kind)
        return false;
    switch (a.Kind) {
    case TerminalEventKind::Key:
        return a.Scan == b.Scan && a.BiosKey == b.BiosKey && a.Shift == b.Shift;
    case TerminalEventKind::Mouse:
        return a.MouseCol == b.MouseCol && a.MouseRow == b.MouseRow &&
               a.MouseButtons == b.MouseButtons;
    case TerminalEventKind::Paste: return a.Chars == b.Chars && a.PasteEnded == b.PasteEnded;
    case TerminalEventKind::NoCode: return a.Chars == b.Chars;
    default: return true;
    }
}

std::string Describe(const TerminalEvent& e)
{
    return "kind " + std::to_string(static_cast<int>(e.Kind)) + " key " +
           std::to_string(e.BiosKey) + " cell " + std::to_string(e.MouseCol) + "," +
           std::to_string(e.MouseRow) + " text " + std::to_string(e.Chars.size()) + " characters";
}

void CheckEvents(const std::vector<TerminalEvent>& events)
{
    for (const TerminalEvent& e : events) {
        if (e.Kind == TerminalEventKind::Mouse &&
            (e.MouseCol < 0 || e.MouseRow < 0 || e.MouseCol >= MaxMouseCell ||
             e.MouseRow >= MaxMouseCell))
            FuzzFinding("a mouse report outside the screen: " + Describe(e));
        if (e.Kind == TerminalEventKind::Key && e.BiosKey == 0)
            FuzzFinding("a key event with no key");
    }
}

} // namespace

int FuzzTerminalDecoder(const uint8_t* data, size_t size)
{
    SetFuzzInput("terminal", data, size);
    if (size < 2)
        return 0;
    bool utf8 = (data[0] & 1) != 0;
    uint32_t seed = data[1];
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size_t n = size - 2;

    TerminalDecoderRec whole;
    ResetTerminalDecoder(&whole, utf8);
    std::vector<TerminalEvent> wholeEvents;
    DecodeTerminalBytes(&whole, bytes, n, &wholeEvents);
    FlushTerminalDecoder(&whole, &wholeEvents);

    TerminalDecoderRec pieces;
    ResetTerminalDecoder(&pieces, utf8);
    std::vector<TerminalEvent> pieceEvents;
    for (size_t at = 0; at < n;) {
        seed = seed * 1103515245u + 12345u;
        size_t len = 1 + (seed >> 16) % 9;
        if (len > n - at)
            len = n - at;
        DecodeTerminalBytes(&pieces, bytes + at, len, &pieceEvents);
        if (pieces.Held.size() > MostHeld)
            FuzzFinding("the decoder holds " + std::to_string(pieces.Held.size()) + " bytes");
        at += len;
    }
    FlushTerminalDecoder(&pieces, &pieceEvents);

    CheckEvents(wholeEvents);
    CheckEvents(pieceEvents);
    std::vector<TerminalEvent> a = JoinPasteRuns(wholeEvents);
    std::vector<TerminalEvent> b = JoinPasteRuns(pieceEvents);
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        if (!SameEvent(a[i], b[i]))
            FuzzFinding("event " + std::to_string(i + 1) +
                        " differs when the bytes come in pieces: " + Describe(a[i]) + " / " +
                        Describe(b[i]));
    }
    if (a.size() != b.size())
        FuzzFinding(std::to_string(a.size()) + " events whole, " + std::to_string(b.size()) +
                    " in pieces");
    return 0;
}
