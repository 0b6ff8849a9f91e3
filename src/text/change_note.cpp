#include "text/change_note.h"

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

// The record of line, made (empty) when there was none; *fresh says which.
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
    bool fresh = false;
    NotedLineRec* noted = AddLine(line, &fresh);
    if (fresh)
        KeepText(noted, text);
}

void NoteLineMade(LineRec* line)
{
    if (!Keeping())
        return;
    bool fresh = false;
    AddLine(line, &fresh)->Made = true;
}

void NoteLineFreed(LineRec* line, const uint8_t* text)
{
    if (!Keeping())
        return;
    if (ChangeNote.Last == line)
        ChangeNote.Last = nullptr;
    bool fresh = false;
    NotedLineRec* noted = AddLine(line, &fresh);
    if (fresh) {
        KeepText(noted, text);
        noted->OldGone = true;
    } else if (noted->Made) {
        noted->Made = false;
    } else if (noted->Old) {
        noted->OldGone = true;
    }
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

void CloseNotes()
{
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
    return ChangeNote.LinksTouched || ChangeNote.Count > 0;
}

const NotedLineRec* NotedLine(const LineRec* line)
{
    if (ChangeNote.Count == 0)
        return nullptr;
    const NotedSlotRec* slot =
        FindSlot(ChangeNote.Slots, line); // the table is never full: the walk ends
    return slot->Line != nullptr ? &slot->Noted : nullptr;
}
