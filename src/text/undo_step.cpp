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

struct WantedRec {
    LineRec* Line;
    int32_t Number;
};

size_t SlotOf(const LineRec* line, size_t slots)
{
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line) >> 4);
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15u) >> 32) & (slots - 1);
}

// Where the numbering walks start, outward both ways (NumberNear).
size_t Near = 0;

// The cursor's and the marks' numbers as they were last found, tried before any walk: between
// two steps the text does not change, and a step that changes the text's length moves the
// lines after its change by Shift.
constexpr size_t MostGuesses = 16;
WantedRec Guesses[MostGuesses] = {};
size_t GuessCount = 0;
int64_t Shift = 0;

void KeepGuesses(LineRec* const* wanted, const int32_t* numbers, size_t count)
{
    GuessCount = 0;
    Shift = 0;
    for (size_t i = 0; i < count && GuessCount < MostGuesses; ++i) {
        if (wanted[i] != nullptr && numbers[i] >= 0)
            Guesses[GuessCount++] = {wanted[i], numbers[i]};
    }
}

// Numbers of the count lines at wanted (-1 for null or a line not in lines).
void NumberLines(LineRec* const* wanted, size_t count, const std::vector<LineRec*>& lines,
                 int32_t* numbers)
{
    size_t slots = 64;
    while (slots < count * 4)
        slots *= 2;
    // The table lives on from call to call, every slot free between calls (a step numbers its
    // cursor's lines twice: no allocation for that).
    static std::vector<WantedRec> table;
    if (table.size() < slots)
        table.assign(slots, WantedRec{nullptr, -1});
    auto find = [&](const LineRec* line) {
        size_t at = SlotOf(line, slots);
        while (table[at].Line != nullptr && table[at].Line != line)
            at = (at + 1) & (slots - 1);
        return &table[at];
    };
    size_t missing = 0;
    for (size_t i = 0; i < count; ++i) {
        WantedRec* slot = wanted[i] != nullptr ? find(wanted[i]) : nullptr;
        if (slot != nullptr && slot->Line == nullptr) {
            slot->Line = wanted[i];
            ++missing;
        }
    }
    for (size_t g = 0; g < GuessCount && missing > 0; ++g) {
        WantedRec* slot = find(Guesses[g].Line);
        if (slot->Line == nullptr || slot->Number >= 0)
            continue;
        for (int64_t n : {int64_t{Guesses[g].Number}, Guesses[g].Number + Shift}) {
            if (n >= 0 && static_cast<size_t>(n) < lines.size() &&
                lines[static_cast<size_t>(n)] == slot->Line) {
                slot->Number = static_cast<int32_t>(n);
                --missing;
                break;
            }
        }
    }
    auto look = [&](size_t n) {
        WantedRec* slot = find(lines[n]);
        if (slot->Line != nullptr && slot->Number < 0) {
            slot->Number = static_cast<int32_t>(n);
            --missing;
        }
    };
    size_t start = lines.empty() ? 0 : std::min(Near, lines.size() - 1);
    for (size_t k = 0; missing > 0; ++k) {
        bool ahead = start + k < lines.size();
        bool back = k > 0 && k <= start;
        if (!ahead && !back)
            break;
        if (ahead)
            look(start + k);
        if (back)
            look(start - k);
    }
    for (size_t i = 0; i < count; ++i)
        numbers[i] = wanted[i] != nullptr ? find(wanted[i])->Number : -1;
    // Every slot taken is free again; the places first, since freeing one would cut the
    // probe chains of the others.
    static std::vector<WantedRec*> taken;
    taken.clear();
    for (size_t i = 0; i < count; ++i) {
        if (wanted[i] != nullptr)
            taken.push_back(find(wanted[i]));
    }
    for (WantedRec* slot : taken)
        *slot = WantedRec{nullptr, -1};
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

// The hunk being gathered while the two lists are compared. While the old texts come in the
// order the notes kept them (a replace-all, a reformat from the top down), none is copied: the
// step takes the notes' texts whole when it is made (EndGather), or the part of them so far
// when the order breaks.
struct GatherRec {
    StepRec* Step;
    HunkRec Hunk;
    bool Open;
    bool Mirror = true;  // every old text so far is the next one of the notes' texts
    size_t Mirrored = 0; // the bytes of the notes' texts they took
};

void OpenHunk(GatherRec* g, int32_t at)
{
    if (!g->Open)
        g->Hunk = {at, 0, 0};
    g->Open = true;
}

// One more old line of the hunk, as it was.
void AddOld(GatherRec* g, int32_t at, const uint8_t* text)
{
    OpenHunk(g, at);
    ++g->Hunk.OldCount;
    const std::string& notes = ChangeNote.Texts;
    if (g->Mirror) {
        if (reinterpret_cast<const char*>(text) == notes.data() + g->Mirrored) {
            g->Mirrored += size_t{text[0]} + 1;
            return;
        }
        // The old texts leave the notes' order: the step gets room for all it may keep.
        g->Mirror = false;
        g->Step->OldTexts.reserve(notes.size());
        g->Step->OldTexts.assign(notes.data(), g->Mirrored);
    }
    Keep(&g->Step->OldTexts, text);
}

// The old texts still in the notes' order go to the step: all of the notes' texts, taken
// whole, or the first part of them.
void EndGather(GatherRec* g)
{
    if (!g->Mirror)
        return;
    std::string& notes = ChangeNote.Texts;
    if (g->Mirrored == notes.size())
        g->Step->OldTexts.swap(notes);
    else
        g->Step->OldTexts.assign(notes.data(), g->Mirrored);
    g->Mirror = false;
}

// One more new line of the hunk: its text is in the text until the step is undone.
void AddNew(GatherRec* g, int32_t at)
{
    OpenHunk(g, at);
    ++g->Hunk.NewCount;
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
        size_t count = 0;
        for (const NotedSlotRec& slot : ChangeNote.Slots) {
            if (slot.Line != nullptr)
                wanted[count++] = slot.Line;
        }
        NumberLines(wanted, count, lines, numbers);
        for (size_t i = 0; i < count; ++i) {
            if (numbers[i] >= 0)
                changed.emplace_back(numbers[i], wanted[i]);
        }
    } else {
        // No link changed: every line of the list is alive, and its record says whether it
        // has a note.
        for (size_t n = 0; n < lines.size(); ++n) {
            if (NotedLive(lines[n]) != nullptr)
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
        AddNew(&g, n);
        next = n + 1;
    }
    EndHunk(&g);
    EndGather(&g);
}

bool Gone(const NotedLineRec* noted)
{
    return noted != nullptr && noted->OldGone;
}

} // namespace

void NumberNear(int32_t number)
{
    Near = number > 0 ? static_cast<size_t>(number) : 0;
}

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
    KeepGuesses(wanted, numbers, 13);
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
    LineRec* placed[PlaceLines] = {TopLine, CurLine, BlockBegin, BlockEnd};
    std::copy(MarkedLines + 1, MarkedLines + 10, placed + 4);
    int32_t numbers[PlaceLines] = {top,
                                   cur,
                                   spot.Begin,
                                   spot.End,
                                   spot.Marked[1],
                                   spot.Marked[2],
                                   spot.Marked[3],
                                   spot.Marked[4],
                                   spot.Marked[5],
                                   spot.Marked[6],
                                   spot.Marked[7],
                                   spot.Marked[8],
                                   spot.Marked[9]};
    KeepGuesses(placed, numbers, 13);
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

namespace {

// The step's changed lines, before[oldAt, oldEnd) as the step found them and after[newAt,
// newEnd) as it left them, side by side: lines freed and lines made are the hunks' lines, and
// a line kept in both (the lines keep their order) belongs to a hunk only when its text
// changed. Hunks count their lines as before does.
void CompareParts(const std::vector<LineRec*>& before, size_t a, size_t oldEnd,
                  const std::vector<LineRec*>& after, size_t b, size_t newEnd, StepRec* step)
{
    GatherRec g{step, {}, false};
    while (a < oldEnd || b < newEnd) {
        // The lines of after are alive; a line of before is the same record in after only when
        // the step did not make that record (an address freed and made again holds a new line).
        bool newMade = b < newEnd && MadeInStep(after[b]);
        bool kept = a < oldEnd && b < newEnd && before[a] == after[b] && !newMade;
        const NotedLineRec* oldNoted = nullptr;
        if (kept)
            oldNoted = NotedLive(before[a]);
        else if (a < oldEnd)
            oldNoted = Noted(before[a]);
        auto at = static_cast<int32_t>(a);
        if (a < oldEnd && Gone(oldNoted)) {
            AddOld(&g, at, OldText(before[a], oldNoted));
            ++a;
        } else if (newMade) {
            AddNew(&g, at);
            ++b;
        } else if (kept) {
            const uint8_t* old = OldText(before[a], oldNoted);
            if (Differ(old, after[b]->Text)) {
                AddOld(&g, at, old);
                AddNew(&g, at);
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
                AddNew(&g, at);
        }
    }
    EndHunk(&g);
    EndGather(&g);
}

// Old lines noted, and ends of runs of lines made, beyond which the part of the text a step
// changed is found by walking the whole text.
constexpr size_t MostRegionLines = 128;

// The part of the text the step changed, found from its notes alone: lines[*first, *end) as
// the step found them became *part. Its ends are the noted lines of the text as it was and the
// nearest old lines on either side of each run of lines made, found by number; the new part is
// walked from the line before it to the line after it. False when the notes are too many or
// do not tell (a line moved without a note): the caller then compares the whole text.
bool ChangedPart(const std::vector<LineRec*>& lines, size_t* first, size_t* end,
                 std::vector<LineRec*>* part)
{
    std::vector<LineRec*> wanted;
    size_t made = 0;
    size_t gone = 0;
    bool fromStart = false;
    bool toEnd = false;
    if (ChangeNote.Count + ChangeNote.Gone.size() > MostRegionLines)
        return false;
    for (const NotedSlotRec& slot : ChangeNote.Slots) {
        if (slot.Line == nullptr)
            continue;
        wanted.push_back(slot.Line);
        gone += slot.Noted.OldGone ? 1 : 0;
    }
    for (const NotedSlotRec& slot : ChangeNote.Gone) {
        wanted.push_back(slot.Line);
        ++gone;
    }
    static std::vector<LineRec*> madeLines;
    LiveMadeLines(&madeLines);
    for (LineRec* line : madeLines) {
        ++made;
        // A run of lines made (a block copied in, a file inserted) is walked once, from its
        // first line: its ends are the old lines around it.
        LineRec* above = line->Prev;
        if (above != nullptr && MadeInStep(above))
            continue;
        LineRec* below = line->Next;
        while (below != nullptr && MadeInStep(below))
            below = below->Next;
        if (above != nullptr)
            wanted.push_back(above);
        else
            fromStart = true;
        if (below != nullptr)
            wanted.push_back(below);
        else
            toEnd = true;
        if (wanted.size() > MostRegionLines)
            return false;
    }
    std::vector<int32_t> numbers(wanted.size());
    NumberLines(wanted.data(), wanted.size(), lines, numbers.data());
    size_t low = lines.size();
    size_t high = 0;
    for (int32_t n : numbers) {
        if (n < 0)
            return false;
        low = std::min(low, static_cast<size_t>(n));
        high = std::max(high, static_cast<size_t>(n) + 1);
    }
    *first = fromStart ? 0 : low;
    *end = toEnd ? lines.size() : high;
    if (*first > *end || (*first == 0 && *end == lines.size()))
        return false;
    size_t expected = *end - *first - gone + made;
    LineRec* stop = *end < lines.size() ? lines[*end] : nullptr;
    part->clear();
    if (*first > 0) {
        for (LineRec* line = lines[*first - 1]->Next; line != stop; line = line->Next) {
            if (line == nullptr || part->size() == expected)
                return false;
            part->push_back(line);
        }
    } else {
        for (LineRec* line = stop->Prev; line != nullptr; line = line->Prev) {
            if (part->size() == expected)
                return false;
            part->push_back(line);
        }
        std::reverse(part->begin(), part->end());
    }
    return part->size() == expected;
}

} // namespace

void MakeStep(std::vector<LineRec*>* lines, bool linked, StepRec* step)
{
    if (!linked) {
        MakeTextStep(*lines, step);
        return;
    }
    size_t first = 0;
    size_t end = 0;
    std::vector<LineRec*> part;
    if (ChangedPart(*lines, &first, &end, &part)) {
        CompareParts(*lines, first, end, part, 0, part.size(), step);
        Shift = static_cast<int64_t>(part.size()) - static_cast<int64_t>(end - first);
        auto at = lines->begin() + static_cast<std::ptrdiff_t>(first);
        if (part.size() == end - first) {
            std::copy(part.begin(), part.end(), at);
        } else {
            lines->erase(at, lines->begin() + static_cast<std::ptrdiff_t>(end));
            lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(first), part.begin(),
                          part.end());
        }
        return;
    }
    // The whole text, but for the lines at both ends that the step left alone.
    // The list swapped into lines below gives its room to the next walk: a long text's list is
    // not made in fresh memory for every step.
    static std::vector<LineRec*> after;
    ListLines(&after);
    const std::vector<LineRec*>& before = *lines;
    size_t oldEnd = before.size();
    size_t newEnd = after.size();
    size_t a = 0;
    // A line in both lists at the same place, which the step did not make, is alive: its record
    // says whether it has a note.
    auto untouched = [](LineRec* was, LineRec* is) {
        return was == is && !MadeInStep(is) && NotedLive(is) == nullptr;
    };
    while (a < oldEnd && a < newEnd && untouched(before[a], after[a]))
        ++a;
    while (oldEnd > a && newEnd > a && untouched(before[oldEnd - 1], after[newEnd - 1])) {
        --oldEnd;
        --newEnd;
    }
    CompareParts(before, a, oldEnd, after, a, newEnd, step);
    Shift = static_cast<int64_t>(after.size()) - static_cast<int64_t>(before.size());
    lines->swap(after);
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

// The step's new texts, from lines, the text as the step left it.
void KeepNewTexts(StepRec& step, const std::vector<LineRec*>& lines)
{
    int64_t shift = 0;
    for (const HunkRec& hunk : step.Hunks) {
        auto at = static_cast<size_t>(hunk.At + shift);
        for (int32_t k = 0; k < hunk.NewCount; ++k)
            Keep(&step.NewTexts, lines[at + static_cast<size_t>(k)]->Text);
        shift += hunk.NewCount - hunk.OldCount;
    }
    step.NewKept = true;
}

bool ApplyStep(StepRec& step, bool undo, std::vector<LineRec*>* lines)
{
    if (!step.NewKept) {
        if (!undo)
            return false; // a redo comes only after the undo that kept them
        KeepNewTexts(step, *lines);
    }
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
