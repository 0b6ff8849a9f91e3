#include "text/change_note.h"

#include "text/line_rec.h"

#include <algorithm>

ChangeNoteRec ChangeNote;

namespace {

constexpr size_t FewestSlots = 64;

size_t SlotOf(const LineRec* line, size_t slots)
{
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line) >> 4);
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15u) >> 32) & (slots - 1);
}

NotedSlotRec* FindSlot(std::vector<NotedSlotRec>& slots, const LineRec* line)
{
    size_t at = SlotOf(line, slots.size());
    while (slots[at].Line != nullptr && slots[at].Line != line)
        at = (at + 1) & (slots.size() - 1);
    return &slots[at];
}

// The record of line, a live line, made (empty) when there was none; *fresh says which. The
// line's own record then says it has one.
NotedLineRec* AddLine(LineRec* line, bool* fresh)
{
    std::vector<NotedSlotRec>& slots = ChangeNote.Slots;
    if (slots.empty())
        slots.assign(FewestSlots, NotedSlotRec{});
    if ((ChangeNote.Count + 1) * 2 > slots.size()) {
        std::vector<NotedSlotRec> bigger(slots.size() * 2, NotedSlotRec{});
        for (const NotedSlotRec& slot : slots) {
            if (slot.Line != nullptr)
                *FindSlot(bigger, slot.Line) = slot;
        }
        slots.swap(bigger);
    }
    NotedSlotRec* slot = FindSlot(slots, line);
    *fresh = slot->Line == nullptr;
    if (*fresh) {
        *slot = {line, {}};
        ++ChangeNote.Count;
        line->Flags |= NotedFlag;
    }
    return &slot->Noted;
}

// True when the note is to be kept; the first note of a step tells the history first.
bool Keeping()
{
    if (ChangeNote.Paused)
        return false;
    if (!ChangeNote.Open) {
        ChangeNote.ChangedOutside = true;
        return false;
    }
    if (!NotesTaken() && ChangeNote.FirstNote != nullptr)
        ChangeNote.FirstNote();
    return true;
}

void KeepText(NotedLineRec* noted, const uint8_t* text)
{
    noted->Old = true;
    noted->Before = static_cast<uint32_t>(ChangeNote.Texts.size());
    ChangeNote.Texts.append(reinterpret_cast<const char*>(text), size_t{text[0]} + 1);
}

} // namespace

void NoteLineChangingSlow(LineRec* line, const uint8_t* text)
{
    if (!Keeping())
        return;
    ChangeNote.Last = line;
    if (MadeInStep(line))
        return; // a line the step made has no old text to keep
    bool fresh = false;
    NotedLineRec* noted = AddLine(line, &fresh);
    if (fresh)
        KeepText(noted, text);
}

void NoteLineMade(LineRec* line)
{
    if (!Keeping())
        return;
    line->Flags |= MadeFlag;
    ChangeNote.Made.push_back(line);
}

namespace {

// The list of lines gone found by address: from where the last one was found, else through an
// index of the whole list, made when first needed.
size_t GoneHint = 0;
std::vector<uint32_t> GoneIndex; // places in ChangeNote.Gone, plus 1 (0: free)
size_t GoneIndexed = 0;          // the length of the list the index was made for

const NotedSlotRec* FindGone(const LineRec* line)
{
    const std::vector<NotedSlotRec>& gone = ChangeNote.Gone;
    if (gone.empty())
        return nullptr;
    for (size_t at : {GoneHint, GoneHint + 1, GoneHint - 1}) {
        if (at < gone.size() && gone[at].Line == line) {
            GoneHint = at;
            return &gone[at];
        }
    }
    if (GoneIndexed != gone.size()) {
        size_t slots = FewestSlots;
        while (slots < gone.size() * 2)
            slots *= 2;
        GoneIndex.assign(slots, 0);
        for (size_t i = 0; i < gone.size(); ++i) {
            size_t at = SlotOf(gone[i].Line, slots);
            while (GoneIndex[at] != 0)
                at = (at + 1) & (slots - 1);
            GoneIndex[at] = static_cast<uint32_t>(i + 1);
        }
        GoneIndexed = gone.size();
    }
    size_t slots = GoneIndex.size();
    for (size_t at = SlotOf(line, slots); GoneIndex[at] != 0; at = (at + 1) & (slots - 1)) {
        size_t i = GoneIndex[at] - 1;
        if (gone[i].Line == line) {
            GoneHint = i;
            return &gone[i];
        }
    }
    return nullptr;
}

} // namespace

void NoteLineFreed(LineRec* line, const uint8_t* text)
{
    if (ChangeNote.Last == line)
        ChangeNote.Last = nullptr;
    // A line the step made goes again: nothing of it stays in the step. Its entry in the list of
    // made lines is taken back when the step closes (its record may serve another line by then).
    if (MadeInStep(line)) {
        line->Flags &= static_cast<uint16_t>(~MadeFlag);
        ChangeNote.MadeFreed.push_back(line);
        return;
    }
    // So does the mark of a line with a note: its slot says the line is gone, whatever the
    // step does now, so that nothing reads the record once it serves another line.
    if ((line->Flags & NotedFlag) != 0) {
        FindSlot(ChangeNote.Slots, line)->Noted.OldGone = true;
        line->Flags &= static_cast<uint16_t>(~NotedFlag);
        return;
    }
    if (!Keeping())
        return;
    NotedSlotRec gone{line, {}};
    KeepText(&gone.Noted, text);
    gone.Noted.OldGone = true;
    ChangeNote.Gone.push_back(gone);
}

void NoteLinksChanging()
{
    if (!Keeping())
        return;
    ChangeNote.LinksTouched = true;
}

void OpenNotes()
{
    CloseNotes();
    ChangeNote.Open = true;
}

void LiveMadeLines(std::vector<LineRec*>* lines)
{
    lines->clear();
    const std::vector<LineRec*>& made = ChangeNote.Made;
    if (ChangeNote.MadeFreed.empty()) {
        // No line the step made went again: every entry is a live line, each made once.
        lines->assign(made.begin(), made.end());
        return;
    }
    // An address made and freed again in turn: it holds a line the step made when it was made
    // once more than freed. No record is looked at before that is known. Usually a few made
    // lines go again (the first line of a file read in joins the cursor's): the addresses freed
    // are sorted and searched.
    static std::vector<LineRec*> freed, contested;
    freed.assign(ChangeNote.MadeFreed.begin(), ChangeNote.MadeFreed.end());
    std::sort(freed.begin(), freed.end());
    contested.clear();
    for (LineRec* line : made) {
        if (std::binary_search(freed.begin(), freed.end(), line))
            contested.push_back(line);
        else
            lines->push_back(line);
    }
    std::sort(contested.begin(), contested.end());
    for (auto it = contested.begin(); it != contested.end();) {
        auto next = std::upper_bound(it, contested.end(), *it);
        auto frees = std::equal_range(freed.begin(), freed.end(), *it);
        if (next - it > frees.second - frees.first)
            lines->push_back(*it);
        it = next;
    }
}

void CloseNotes()
{
    // The records' own marks go with the notes: the made lines still alive, and the noted lines
    // still alive (a freed line's slot is of a record that may serve another line now).
    if (!ChangeNote.Made.empty()) {
        std::vector<LineRec*> live;
        LiveMadeLines(&live);
        for (LineRec* line : live)
            line->Flags &= static_cast<uint16_t>(~MadeFlag);
    }
    if (ChangeNote.Count > 0) {
        for (const NotedSlotRec& slot : ChangeNote.Slots) {
            if (slot.Line != nullptr && !slot.Noted.OldGone)
                slot.Line->Flags &= static_cast<uint16_t>(~NotedFlag);
        }
    }
    ForgetNotes();
}

void ForgetNotes()
{
    ChangeNote.Made.clear();
    ChangeNote.MadeFreed.clear();
    ChangeNote.Gone.clear();
    if (ChangeNote.Gone.capacity() > 65536)
        ChangeNote.Gone = {};
    GoneIndexed = 0;
    GoneHint = 0;
    if (GoneIndex.size() > 4096)
        GoneIndex = {};
    if (ChangeNote.Made.capacity() > 65536)
        ChangeNote.Made = {};
    if (ChangeNote.MadeFreed.capacity() > 65536)
        ChangeNote.MadeFreed = {};
    ChangeNote.Open = false;
    ChangeNote.LinksTouched = false;
    ChangeNote.Last = nullptr;
    // A large step leaves large tables behind: they go, so that every later step does not
    // clear them again.
    if (ChangeNote.Slots.size() > 4096)
        ChangeNote.Slots = {};
    else if (ChangeNote.Count > 0)
        std::fill(ChangeNote.Slots.begin(), ChangeNote.Slots.end(), NotedSlotRec{});
    ChangeNote.Count = 0;
    if (ChangeNote.Texts.capacity() > 65536)
        ChangeNote.Texts = {};
    else
        ChangeNote.Texts.clear();
}

bool NotesTaken()
{
    return ChangeNote.LinksTouched || ChangeNote.Count > 0 || !ChangeNote.Made.empty() ||
           !ChangeNote.Gone.empty();
}

const NotedLineRec* NotedLine(const LineRec* line)
{
    if (ChangeNote.Count > 0) {
        const NotedSlotRec* slot =
            FindSlot(ChangeNote.Slots, line); // the table is never full: the walk ends
        if (slot->Line != nullptr)
            return &slot->Noted;
    }
    const NotedSlotRec* gone = FindGone(line);
    return gone != nullptr ? &gone->Noted : nullptr;
}
