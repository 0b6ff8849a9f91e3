#include "text/change_note.h"

ChangeNoteRec ChangeNote;

namespace {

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
    auto [at, fresh] = ChangeNote.Lines.try_emplace(line);
    if (fresh)
        KeepText(&at->second, text);
}

void NoteLineMade(LineRec* line)
{
    if (!Keeping())
        return;
    ChangeNote.Lines[line].Made = true;
}

void NoteLineFreed(LineRec* line, const uint8_t* text)
{
    if (!Keeping())
        return;
    if (ChangeNote.Last == line)
        ChangeNote.Last = nullptr;
    auto [at, fresh] = ChangeNote.Lines.try_emplace(line);
    NotedLineRec* noted = &at->second;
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
    if (ChangeNote.Lines.bucket_count() > 4096)
        ChangeNote.Lines = {};
    else
        ChangeNote.Lines.clear();
    if (ChangeNote.Texts.capacity() > 65536)
        ChangeNote.Texts = {};
    else
        ChangeNote.Texts.clear();
}

bool NotesTaken()
{
    return ChangeNote.LinksTouched || !ChangeNote.Lines.empty();
}
