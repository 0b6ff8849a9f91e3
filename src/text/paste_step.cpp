/*
 * Feeds a paste into the text one bounded run per call and builds the row 1 notice of what did not
 * go in. PasteStep turns a run into codes, tallies its line ends and hands it to PasteIntoText;
 * the run that ends the paste turns the tally into waiting notices. ShowPasteNotice later joins,
 * draws and clears these, so they outlast the paste they tell of.
 */
#include "text/paste_step.h"

#include "display/screen_view.h"
#include "input/mouse_driver.h"
#include "pc/machine/paste.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "text/paste_text.h"

#include <cstdio>

PasteNoticeRec PasteNotices;

namespace {

// Pasted characters taken per pass: a long paste goes in over many short passes.
constexpr size_t PasteRun = 4096;
// Characters the notice shows by number.
constexpr size_t NoticeShown = 4;

PasteTallyRec& Tally = PasteNotices.Tally;
NoCodeRec& LeftOut = PasteNotices.LeftOut;
std::string& MemoryShort = PasteNotices.MemoryShort;
std::string& Posted = PasteNotices.Posted;

void CountLines(const std::string& codes, size_t from, size_t to, uint64_t* ends)
{
    for (size_t i = from; i < to; ++i)
        if (codes[i] == '\r')
            ++*ends;
}

void EndPaste()
{
    uint64_t lines = Tally.LineEnds + (Tally.OpenLine ? 1 : 0);
    if (Tally.Dropping)
        MemoryShort = PasteMemoryNotice(Tally.EndsIn, lines - Tally.EndsIn);
    AddNoCode(&LeftOut, Tally.Missed);
    Tally = PasteTallyRec{};
}

std::string UPlus(char32_t ch)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    return buf;
}

} // namespace

void PasteStep()
{
    PasteRunRec run = PasteTake(PasteRun);
    std::string codes = PastedAsCodes(CharCodesInForce(), run.Chars, &Tally.Missed);
    uint64_t endsBefore = Tally.LineEnds;
    CountLines(codes, 0, codes.size(), &Tally.LineEnds);
    // A run whose characters all lacked a code keeps the answer of the run before.
    if (!codes.empty())
        Tally.OpenLine = codes.back() != '\r';
    if (!Tally.Dropping) {
        size_t used = 0;
        if (!PasteIntoText(codes, &used)) {
            // One tone for the paste, not one for every run; the rest of it is counted only.
            Tally.Dropping = true;
            // LineEnds already holds this whole run, so the count restarts from its value before
            // the run and adds only the line ends PasteIntoText used.
            Tally.EndsIn = endsBefore;
            CountLines(codes, 0, used, &Tally.EndsIn);
        }
    }
    if (run.EndsPaste)
        EndPaste();
}

void PostNotice(const std::string& text)
{
    Posted = text;
}

void ShowPasteNotice()
{
    AddNoCode(&LeftOut, TakeLeftOut());
    if (LeftOut.Count == 0 && MemoryShort.empty() && Posted.empty())
        return;
    // A posted notice takes the place of the memory notice; the characters left out are told after
    // either.
    std::string text = Posted.empty() ? MemoryShort : Posted;
    if (LeftOut.Count > 0) {
        std::string missed = NoCodeNotice(LeftOut);
        text = text.empty() ? missed : text + " " + missed;
    }
    LeftOut = NoCodeRec{};
    MemoryShort.clear();
    Posted.clear();
    // Over the status line, as it stands in video memory only: the next drawing of the status
    // line (the next key) puts it back.
    text = text.substr(0, CellsPerRow);
    text.resize(CellsPerRow, ' ');
    bool shown = MouseShown;
    if (shown)
        MouseHide();
    PutString(1, 1, NormalAttr, text);
    if (shown)
        MouseShow();
}

std::string NoCodeNotice(const NoCodeRec& missed)
{
    std::string text = "Left out " + std::to_string(missed.Count) +
                       (missed.Count == 1 ? " character" : " characters") + " with no code:";
    size_t shown = 0;
    for (char32_t ch : missed.First) {
        // 7 is a blank, "U+" and four digits; the last 4 cells stay free for " ...".
        if (shown == NoticeShown || text.size() + 7 > CellsPerRow - 4)
            break;
        text += " " + UPlus(ch);
        ++shown;
    }
    if (shown < missed.First.size())
        text += " ...";
    return text;
}

std::string PasteMemoryNotice(uint64_t linesIn, uint64_t linesOut)
{
    return "Out of memory: " + std::to_string(linesIn) + " lines of the paste went in, " +
           std::to_string(linesOut) + " did not.";
}
