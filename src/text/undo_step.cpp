#include "text/undo_step.h"

#include "screen/tones.h"
#include "shell/editor_state.h"
#include "text/block.h"
#include "text/change_note.h"
#include "text/line_store.h"

#include <algorithm>
#include <cstring>

namespace {

// A few lines to find by number in a long list: a small table of them, and the walk ends as
// soon as every one is found (the cursor's lines lie near each other, usually near the top).
constexpr int PlaceLines = 14;
constexpr int TableSlots = 64;

struct WantedRec {
    LineRec* Line;
    int32_t Number;
};

size_t SlotOf(const LineRec* line)
{
    auto bits = reinterpret_cast<uintptr_t>(line);
    return static_cast<size_t>((bits >> 4) ^ (bits >> 10)) % TableSlots;
}

// Numbers of the count lines at wanted (-1 for null or a line not in lines).
void NumberLines(LineRec* const* wanted, int count, const std::vector<LineRec*>& lines,
                 int32_t* numbers)
{
    WantedRec table[TableSlots] = {};
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        LineRec* line = wanted[i];
        if (line == nullptr)
            continue;
        size_t slot = SlotOf(line);
        while (table[slot].Line != nullptr && table[slot].Line != line)
            slot = (slot + 1) % TableSlots;
        if (table[slot].Line == nullptr) {
            table[slot] = {line, -1};
            ++missing;
        }
    }
    for (size_t n = 0; n < lines.size() && missing > 0; ++n) {
        LineRec* line = lines[n];
        size_t slot = SlotOf(line);
        while (table[slot].Line != nullptr) {
            if (table[slot].Line == line) {
                if (table[slot].Number < 0) {
                    table[slot].Number = static_cast<int32_t>(n);
                    --missing;
                }
                break;
            }
            slot = (slot + 1) % TableSlots;
        }
    }
    for (int i = 0; i < count; ++i) {
        numbers[i] = -1;
        if (wanted[i] == nullptr)
            continue;
        size_t slot = SlotOf(wanted[i]);
        while (table[slot].Line != wanted[i])
            slot = (slot + 1) % TableSlots;
        numbers[i] = table[slot].Number;
    }
}

const NotedLineRec* Noted(LineRec* line)
{
    return NotedLine(line);
}

// A text as the history keeps it: a length byte, then the characters.
const uint8_t* OldText(LineRec* line, const NotedLineRec* noted)
{
    if (noted != nullptr && noted->Old)
        return reinterpret_cast<const uint8_t*>(ChangeNote.Texts.data()) + noted->Before;
    return line->Text;
}

int TrimmedLength(const uint8_t* text)
{
    int n = text[0];
    while (n > 0 && text[n] == ' ')
        --n;
    return n;
}

// Whether two texts differ in more than blanks at their ends.
bool Differ(const uint8_t* a, const uint8_t* b)
{
    int n = TrimmedLength(a);
    return n != TrimmedLength(b) || std::memcmp(a + 1, b + 1, static_cast<size_t>(n)) != 0;
}

void Keep(std::string* texts, const uint8_t* text)
{
    texts->append(reinterpret_cast<const char*>(text), size_t{text[0]} + 1);
}

// The hunk being gathered while the two lists are compared.
struct GatherRec {
    StepRec* Step;
    HunkRec Hunk;
    bool Open;
};

// One more line of the hunk: an old one (as it was) or a new one (as it became).
void AddLine(GatherRec* g, int32_t at, const uint8_t* text, bool old)
{
    if (!g->Open)
        g->Hunk = {at, 0, 0};
    g->Open = true;
    ++(old ? g->Hunk.OldCount : g->Hunk.NewCount);
    Keep(old ? &g->Step->OldTexts : &g->Step->NewTexts, text);
}

void AddOld(GatherRec* g, int32_t at, const uint8_t* text)
{
    AddLine(g, at, text, true);
}

void AddNew(GatherRec* g, int32_t at, const uint8_t* text)
{
    AddLine(g, at, text, false);
}

void EndHunk(GatherRec* g)
{
    if (g->Open)
        g->Step->Hunks.push_back(g->Hunk);
    g->Open = false;
}

// Only texts changed: the noted lines, in the order of the text.
void MakeTextStep(const std::vector<LineRec*>& lines, StepRec* step)
{
    std::vector<std::pair<int32_t, LineRec*>> changed;
    if (ChangeNote.Count <= PlaceLines) {
        LineRec* wanted[PlaceLines] = {};
        int32_t numbers[PlaceLines] = {};
        int count = 0;
        for (const NotedSlotRec& slot : ChangeNote.Slots) {
            if (slot.Line != nullptr)
                wanted[count++] = slot.Line;
        }
        NumberLines(wanted, count, lines, numbers);
        for (int i = 0; i < count; ++i) {
            if (numbers[i] >= 0)
                changed.emplace_back(numbers[i], wanted[i]);
        }
    } else {
        for (size_t n = 0; n < lines.size(); ++n) {
            if (Noted(lines[n]) != nullptr)
                changed.emplace_back(static_cast<int32_t>(n), lines[n]);
        }
    }
    std::sort(changed.begin(), changed.end());
    GatherRec g{step, {}, false};
    int32_t next = -1;
    for (const auto& [n, line] : changed) {
        const uint8_t* old = OldText(line, Noted(line));
        if (!Differ(old, line->Text))
            continue;
        if (n != next)
            EndHunk(&g);
        AddOld(&g, n, old);
        AddNew(&g, n, line->Text);
        next = n + 1;
    }
    EndHunk(&g);
}

bool Gone(const NotedLineRec* noted)
{
    return noted != nullptr && noted->OldGone;
}

bool Made(const NotedLineRec* noted)
{
    return noted != nullptr && noted->Made;
}

} // namespace

PlaceRec CurrentPlace()
{
    PlaceRec place{TopLine,  CurLine,       CurCol,      LeftCol,     BlockBegin,
                   BlockEnd, BlockBeginCol, BlockEndCol, BlockHidden, {}};
    std::copy(std::begin(MarkedLines), std::end(MarkedLines), place.Marked);
    return place;
}

SpotRec SpotOf(const PlaceRec& place, const std::vector<LineRec*>& lines)
{
    LineRec* wanted[PlaceLines] = {place.Top, place.Cur, place.Begin, place.End};
    std::copy(place.Marked + 1, place.Marked + 10, wanted + 4);
    int32_t numbers[PlaceLines] = {};
    NumberLines(wanted, 13, lines, numbers);
    SpotRec spot{numbers[0], numbers[1],     place.CurCol, place.LeftCol, numbers[2],
                 numbers[3], place.BeginCol, place.EndCol, place.Hidden,  {}};
    spot.Marked[0] = -1;
    std::copy(numbers + 4, numbers + 13, spot.Marked + 1);
    return spot;
}

void GoToSpot(const SpotRec& spot, const std::vector<LineRec*>& lines)
{
    auto line = [&](int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < lines.size() ? lines[static_cast<size_t>(n)]
                                                               : nullptr;
    };
    int32_t top = spot.Top >= 0 ? spot.Top : 0;
    int32_t cur = spot.Cur >= top ? spot.Cur : top;
    if (line(cur) == nullptr)
        top = cur = 0;
    TopLine = line(top);
    CurLine = line(cur);
    CurCol = spot.CurCol;
    LeftCol = spot.LeftCol;
    BlockBegin = line(spot.Begin);
    BlockEnd = line(spot.End);
    BlockBeginCol = spot.BeginCol;
    BlockEndCol = spot.EndCol;
    BlockHidden = spot.Hidden;
    for (int i = 1; i <= 9; ++i)
        MarkedLines[i] = line(spot.Marked[i]);
    ClearBlockFlags();
    SyncTopLine();
    NoteLineNumber(CurLine, cur + 1);
    CurLineNo = cur + 1;
    RedrawNeeded = true;
}

void ListLines(std::vector<LineRec*>* lines)
{
    lines->clear();
    LineRec* line = TopLine;
    while (line != nullptr && line->Prev != nullptr)
        line = line->Prev;
    for (; line != nullptr; line = line->Next)
        lines->push_back(line);
}

void MakeStep(const std::vector<LineRec*>& before, const std::vector<LineRec*>& after, bool linked,
              StepRec* step)
{
    if (!linked) {
        MakeTextStep(before, step);
        return;
    }
    // The lines at both ends that the step left alone; between them, the two lists side by
    // side: lines freed and lines made are the hunks' lines, and a line kept in both (the lines
    // keep their order) belongs to a hunk only when its text changed.
    size_t oldEnd = before.size();
    size_t newEnd = after.size();
    size_t a = 0;
    while (a < oldEnd && a < newEnd && before[a] == after[a] && Noted(before[a]) == nullptr)
        ++a;
    while (oldEnd > a && newEnd > a && before[oldEnd - 1] == after[newEnd - 1] &&
           Noted(before[oldEnd - 1]) == nullptr) {
        --oldEnd;
        --newEnd;
    }
    size_t b = a;
    GatherRec g{step, {}, false};
    while (a < oldEnd || b < newEnd) {
        const NotedLineRec* oldNoted = a < oldEnd ? Noted(before[a]) : nullptr;
        const NotedLineRec* newNoted = b < newEnd ? Noted(after[b]) : nullptr;
        auto at = static_cast<int32_t>(a);
        if (a < oldEnd && Gone(oldNoted)) {
            AddOld(&g, at, OldText(before[a], oldNoted));
            ++a;
        } else if (b < newEnd && Made(newNoted)) {
            AddNew(&g, at, after[b]->Text);
            ++b;
        } else if (a < oldEnd && b < newEnd && before[a] == after[b]) {
            const uint8_t* old = OldText(before[a], oldNoted);
            if (Differ(old, after[b]->Text)) {
                AddOld(&g, at, old);
                AddNew(&g, at, after[b]->Text);
            } else {
                EndHunk(&g);
            }
            ++a;
            ++b;
        } else {
            // The lists part in a way no command parts them (a line kept in both moved): the
            // rest of both is one hunk.
            for (; a < oldEnd; ++a)
                AddOld(&g, at, OldText(before[a], Noted(before[a])));
            for (; b < newEnd; ++b)
                AddNew(&g, at, after[b]->Text);
        }
    }
    EndHunk(&g);
}

namespace {

const uint8_t* TextAt(const std::string& texts, size_t at)
{
    return reinterpret_cast<const uint8_t*>(texts.data()) + at;
}

// Whether the heap pays for the step as ApplyStep makes it, by the line store's own reserve
// tests: in each hunk the lines that go are freed first, then the lines kept get their new
// texts, then the new lines are made.
bool HeapPays(const StepRec& step, bool undo, const std::vector<LineRec*>& lines)
{
    const std::string& texts = undo ? step.OldTexts : step.NewTexts;
    int64_t free = LargestFreeBlock();
    size_t read = 0;
    int64_t shift = 0;
    for (const HunkRec& hunk : step.Hunks) {
        int64_t at = undo ? hunk.At + shift : hunk.At;
        int32_t now = undo ? hunk.NewCount : hunk.OldCount;
        int32_t then = undo ? hunk.OldCount : hunk.NewCount;
        int32_t kept = std::min(now, then);
        shift += hunk.NewCount - hunk.OldCount;
        for (int32_t k = kept; k < now; ++k)
            free += LineRecBytes + lines[static_cast<size_t>(at + k)]->Capacity + 1;
        for (int32_t k = 0; k < then; ++k) {
            int16_t length = TextAt(texts, read)[0];
            read += static_cast<size_t>(length) + 1;
            int64_t size = RoundCapacity(length) + 1;
            if (k < kept) {
                const LineRec* line = lines[static_cast<size_t>(at + k)];
                if (size > line->Capacity + 1) {
                    if (free < MemReserve + size)
                        return false;
                    free -= size - (line->Capacity + 1);
                }
            } else {
                if (free <= MemReserve + LineRecBytes + size)
                    return false;
                free -= LineRecBytes + size;
            }
        }
    }
    return true;
}

void Link(LineRec* above, LineRec* below)
{
    above->Next = below;
    below->Prev = above;
}

} // namespace

bool ApplyStep(const StepRec& step, bool undo, std::vector<LineRec*>* lines)
{
    if (!HeapPays(step, undo, *lines)) {
        MemoryTone();
        return false;
    }
    const std::string& texts = undo ? step.OldTexts : step.NewTexts;
    const std::vector<LineRec*>& from = *lines;
    std::vector<LineRec*> to;
    to.reserve(from.size());
    std::vector<std::pair<size_t, size_t>> changed; // parts of to whose links must be made
    bool paused = ChangeNote.Paused;
    ChangeNote.Paused = true;
    LinksChanged();
    size_t read = 0;
    size_t copied = 0;
    int64_t shift = 0;
    for (const HunkRec& hunk : step.Hunks) {
        auto at = static_cast<size_t>(undo ? hunk.At + shift : hunk.At);
        int32_t now = undo ? hunk.NewCount : hunk.OldCount;
        int32_t then = undo ? hunk.OldCount : hunk.NewCount;
        int32_t kept = std::min(now, then);
        shift += hunk.NewCount - hunk.OldCount;
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(copied),
                  from.begin() + static_cast<std::ptrdiff_t>(at));
        size_t first = to.size();
        for (int32_t k = kept; k < now; ++k)
            FreeLine(from[at + static_cast<size_t>(k)]);
        for (int32_t k = 0; k < then; ++k) {
            const uint8_t* text = TextAt(texts, read);
            read += size_t{text[0]} + 1;
            LineRec* line = nullptr;
            if (k < kept) {
                line = from[at + static_cast<size_t>(k)];
                (void)SetLineText(line, text + 1, text[0]);
            } else {
                line = NewLineOf(text + 1, text[0]);
            }
            // HeapPays has made sure of the memory; a line that still failed is left out
            // rather than leave a hole in the list.
            if (line != nullptr)
                to.push_back(line);
        }
        copied = at + static_cast<size_t>(now);
        changed.emplace_back(first, to.size());
    }
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(copied), from.end());
    for (const auto& [first, end] : changed) {
        if (to.empty())
            break;
        size_t low = first > 0 ? first - 1 : 0;
        size_t high = std::min(end, to.size() - 1);
        for (size_t n = low; n < high; ++n)
            Link(to[n], to[n + 1]);
        if (first == 0)
            to.front()->Prev = nullptr;
        if (end >= to.size())
            to.back()->Next = nullptr;
    }
    ChangeNote.Paused = paused;
    lines->swap(to);
    return true;
}

size_t StepBytes(const StepRec& step)
{
    return sizeof(StepRec) + step.OldTexts.capacity() + step.NewTexts.capacity() +
           step.Hunks.capacity() * sizeof(HunkRec);
}
