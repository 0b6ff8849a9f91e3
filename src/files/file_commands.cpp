#include "files/file_commands.h"

#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "files/file_guard.h"
#include "files/file_replace.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/menu_engine.h"
#include "pc/dos/dos_file.h"
#include "pc/machine/title.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <algorithm>

namespace {

// The heap kept free while a file is read: 256 bytes more than usual, so that the text read can
// still be inserted afterwards.
constexpr int64_t ReadingReserve = StandardReserve + 256;
// Room of the line that a new text starts with.
constexpr int16_t FirstLineLength = 15;
// Output is collected and handed to the disk in pieces of this size.
constexpr size_t WriteChunk = 64 * 1024;

// Declined: the user answered n to a question before the file was replaced.
enum class SaveOutcome { Saved, NotWritten, Declined, Failed };

void SpellFileName(const std::string& spelling)
{
    FileSpelling = spelling;
    SpelledName = FileName;
}

struct WriterRec {
    int Handle;
    bool Ok;
    std::string Buf;
};

void CloseAnyMenu()
{
    if (MenuActive)
        CloseMenus();
}

bool Flush(WriterRec& w)
{
    if (w.Ok && !w.Buf.empty())
        w.Ok = DosWrite(w.Handle, w.Buf.data(), w.Buf.size());
    w.Buf.clear();
    return w.Ok;
}

// One line from position a to b, without its trailing blanks (in memory too), and CR LF.
bool WriteLinePart(WriterRec& w, LineRec* line, int16_t a, int16_t b)
{
    TrimLine(line);
    int16_t len = line->Text[0];
    b = std::min(b, len);
    a = std::max<int16_t>(a, 1);
    if (a <= b)
        w.Buf.append(reinterpret_cast<const char*>(line->Text + a), static_cast<size_t>(b - a + 1));
    w.Buf.append("\r\n");
    return w.Buf.size() < WriteChunk || Flush(w);
}

bool WriteLines(int handle, LineRec* first, LineRec* last, int16_t firstCol, int16_t lastCol)
{
    WriterRec w{handle, handle >= 0, std::string()};
    if (!w.Ok)
        return false;
    w.Buf.reserve(WriteChunk + MaxLineLength + 2);
    // Past the end of the text the walk stops, even when last was never met.
    for (LineRec* line = first; line != nullptr; line = line->Next) {
        int16_t a = line == first ? firstCol : 1;
        int16_t b = line == last ? lastCol : MaxLineLength;
        if (!WriteLinePart(w, line, a, b) || line == last)
            break;
    }
    return Flush(w);
}

SaveOutcome SaveNamed(bool askName)
{
    CloseAnyMenu();
    std::string name;
    bool ownName = false;
    bool naming = false; // the first name of a text without one
    if (FileName == NewFileName || askName) {
        ShowPrompt("Save to file: ");
        ReadPromptLine(name);
        ClearPrompt();
        if (ShownName(name) == NewFileName)
            return SaveOutcome::NotWritten;
        // An empty answer gives the text no name: it stays a new text, so that the next save
        // asks again.
        naming = !askName && !name.empty();
    } else {
        name = FileNameOnDisk();
        ownName = true;
    }
    if (name.empty())
        return SaveOutcome::NotWritten;
    if (!NameIsOneFile(name))
        return SaveOutcome::Failed;
    if (!MayReplace(name, ownName))
        return SaveOutcome::Declined;
    bool ownFile = ownName || IsTextsFile(name);
    if (naming) {
        FileName = ShownName(name);
        SpellFileName(name);
        ShowFileNameInTitle();
    }
    ShowPrompt("Writing to " + name + "...");
    bool ok = WriteRange(name, FirstLineOfText(TopLine), LastLineOfText(TopLine), 1, MaxLineLength);
    if (ok) {
        TextChanged = false;
        NoteFileWritten(name, ownFile || naming);
    }
    ClearPrompt();
    return ok ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// The quit's save wrote nothing (no name was given) or failed: ending would lose the text, so the
// editor goes on with it, still changed, and says so until the next key.
void KeepEditingUnsaved()
{
    QuitFlag = false;
    StatusNotice = "Not saved, so not quitting: the text is still here (^K X, n quits anyway)";
}

} // namespace

void EraseText()
{
    // A new text, and a new history for it.
    ForgetHistory();
    LineRec* first = FirstLineOfText(TopLine);
    LineRec* line = first->Next;
    while (line != nullptr) {
        LineRec* next = line->Next;
        FreeLine(line);
        line = next;
    }
    LineRec* fresh = NewLine(FirstLineLength);
    if (fresh != nullptr) {
        FreeLine(first);
    } else {
        // No room even now (a large block in the scratch list): the old first line, emptied,
        // serves as the new text, since the text must always hold a line.
        fresh = first;
        uint8_t* text = ChangeText(fresh);
        std::fill(text + 1, text + 1 + fresh->Capacity, ' ');
        text[0] = 0;
        ClearBlockFlag(fresh);
    }
    LinksChanged();
    fresh->Next = nullptr;
    fresh->Prev = nullptr;
    TopLine = fresh;
    CurLine = fresh;
    CurRow = 1;
    CurCol = 1;
    FileName = NewFileName;
    SpellFileName(std::string());
    ForgetTextFile();
    ShowFileNameInTitle();
    BlockBegin = nullptr;
    BlockEnd = nullptr;
    BlockHidden = true;
    for (int i = 1; i <= 9; ++i)
        MarkedLines[i] = nullptr;
}

bool WriteRange(const std::string& name, LineRec* first, LineRec* last, int16_t firstCol,
                int16_t lastCol)
{
    if (first == nullptr || name == NewFileName)
        return false;
    // The text goes to a new file beside the one it replaces (the target of a link), private
    // while it is written; the old file is not touched until every byte is on the disk.
    std::string path = DosTrueName(name);
    bool existed = !path.empty() && DosFileExists(path);
    std::string tempPath;
    int handle = -1;
    int reason = 0;
    // A file the user may not write is not replaced either, nor a device or a FIFO (/dev/null
    // given as the name must stay the system's).
    if (path.empty())
        reason = ENODEV; // a drive this system does not have
    else if (existed && !DosRegularFile(path))
        reason = DosNotRegularFile;
    else if (existed && !DosFileWritable(path))
        reason = errno != 0 ? errno : EACCES;
    else if ((handle = CreateTemporary(path, "$$$", 0600, &tempPath)) < 0)
        reason = errno;
    bool ok = WriteLines(handle, first, last, firstCol, lastCol);
    if (handle >= 0) {
        if (!ok)
            reason = errno;
        // The new file is the old one's owner's and group's, where it may be, with its
        // permission bits (given after the owner, whose change clears the set-id bits); a new
        // file gets the bits new files get.
        if (ok && existed)
            (void)DosTakeOwnerOf(handle, path);
        if (ok)
            (void)DosSetFileMode(handle, existed ? DosGetFileMode(path) : DosNewFileMode());
        ok = ok && DosCommit(handle);
        if (!ok && reason == 0)
            reason = errno;
        // A file that cannot be completed at its close counts as a failed write.
        bool closed = DosClose(handle);
        if (ok && !closed)
            reason = errno;
        ok = ok && closed;
    }
    if (!ok) {
        if (!tempPath.empty())
            (void)DosDelete(tempPath);
        ShowWriteError(name, reason);
        return false;
    }
    switch (ReplaceFile(tempPath, path)) {
    case ReplaceResult::Replaced: return true;
    case ReplaceResult::BackupFailed:
        ShowFileError("Backup failed on " + BackupNameOf(path) + " ???");
        return false;
    case ReplaceResult::Failed: break;
    }
    ShowWriteError(name, errno);
    return false;
}

bool AskSaveChanges()
{
    ClearPrompt();
    ShowPrompt("Save changes (y/n)? ");
    bool yes = AskYesNo();
    ClearPrompt();
    return yes;
}

void SaveText(bool askName)
{
    (void)SaveNamed(askName);
}

void LoadFile(bool replace)
{
    CloseAnyMenu();
    // A save the user asked for that failed or was declined keeps the text: loading would
    // lose it.
    if (replace && TextChanged && AskSaveChanges()) {
        SaveOutcome saved = SaveNamed(false);
        if (saved == SaveOutcome::Failed || saved == SaveOutcome::Declined)
            return;
    }
    ShowPrompt(replace ? "Load file: " : "Insert file: ");
    std::string typed;
    ReadPromptLine(typed);
    if (!typed.empty())
        LoadNamedFile(typed, replace);
}

void LoadNamedFile(const std::string& typed, bool replace)
{
    std::string name = ShownName(typed);
    // The file read is the one spelled as typed, else the one spelling that differs only in
    // case; a file that is there but cannot be read is not loaded, and the text stays as it is.
    if (!NameIsOneFile(typed))
        return;
    if (int refusal = ReadRefusal(typed); refusal != 0) {
        ShowFileError("Cannot read " + name + ": " + FailureReason(refusal, false));
        return;
    }
    std::string spelling = DosPath(typed);
    if (replace)
        EraseText();
    FreeScratch();
    MemReserve = ReadingReserve;
    ShowPrompt("  Wait...");
    ReadTextFile(typed);
    MemReserve = StandardReserve;
    if (ScratchFirst != nullptr)
        PutReadScratch(CurLine, !replace);
    if (replace) {
        // A text cut short is not that file: it gets no name, so that no save writes the part
        // over the whole unasked.
        FileName = ReadTextCut ? NewFileName : name;
        SpellFileName(ReadTextCut ? std::string() : spelling.empty() ? typed : spelling);
        TextFileId = ReadTextCut ? DosFileId{} : ReadTextId;
        CutFileId = ReadTextCut ? ReadTextId : DosFileId{};
        ShowFileNameInTitle();
        // The lines were just made and lie in the cache: learn now where the text ends and
        // how many lines it has, so that going to its end need not walk it. When the file's
        // first line went into the empty text's, the block they became ends on the file's last
        // line, ReadTextLines, and at most one line follows it.
        LineRec* first = FirstLineOfText(TopLine);
        NoteLineNumber(first, 1);
        bool fromEnd = ReadTextLines > 1 && BlockBegin == first && BlockEnd != nullptr;
        if (fromEnd)
            NoteLineNumber(BlockEnd, ReadTextLines);
        (void)LastLineOfText(fromEnd ? BlockEnd : first);
    }
    SyncTopLine();
    TextChanged = !replace;
    RightClickBegins = true;
    MouseMoveTo(3, 1);
    ShowReadEnd(name);
}

void WriteBlock()
{
    if (BlockHidden)
        return;
    ShowPrompt("Write block to file: ");
    std::string typed;
    ReadPromptLine(typed);
    if (typed.empty())
        return;
    std::string name = ShownName(typed);
    // "*NEW FILE*" in any case is never a file's name.
    bool ok = name != NewFileName;
    if (ok && (!NameIsOneFile(typed) || !MayReplace(typed, false)))
        return;
    bool ownFile = ok && IsTextsFile(typed);
    ClearPrompt();
    ShowPrompt(" Wait...");
    ok = ok && WriteRange(typed, BlockBegin, BlockEnd, BlockBeginCol, BlockEndCol);
    if (ok)
        NoteFileWritten(typed, ownFile);
    else
        ShowFileError("Write block failed on " + name + " ???");
}

void EraseAll()
{
    ShowPrompt("Erase everything? Are you sure (yes/no)? ");
    std::string answer;
    ReadPromptLine(answer);
    UpperCase(answer);
    if (answer == "YES") {
        EraseText();
        FreeScratch();
    }
}

void QuitEditor()
{
    CloseAnyMenu();
    QuitFlag = true;
    if (TextChanged && AskSaveChanges() && SaveNamed(false) != SaveOutcome::Saved)
        KeepEditingUnsaved();
}

std::string FileNameOnDisk()
{
    if (FileName == NewFileName)
        return NewFileName;
    return SpelledName == FileName && !FileSpelling.empty() ? FileSpelling : FileName;
}

void ShowFileNameInTitle()
{
    SetProgramTitle(FileName == NewFileName ? "scrivel" : "scrivel - " + FileNameOnDisk());
}
