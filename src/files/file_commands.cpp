#include "files/file_commands.h"

#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "files/file_replace.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/menu_engine.h"
#include "pc/dos_file.h"
#include "pc/title.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/block.h"
#include "text/line_store.h"
#include "text/undo_history.h"

#include <algorithm>

namespace {

constexpr char OutOfDiskSpace[] = "Out of disk space???";
// The heap kept free while a file is read: 256 bytes more than usual, so that the text read can
// still be inserted afterwards.
constexpr int64_t ReadingReserve = StandardReserve + 256;
// Room of the line that a new text starts with.
constexpr int16_t FirstLineLength = 15;
// Output is collected and handed to the disk in pieces of this size.
constexpr size_t WriteChunk = 64 * 1024;

// FileName as the user typed it; empty when FileName came from nowhere else.
std::string FileSpelling;

enum class SaveOutcome { Saved, NotWritten, Failed };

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

// The message over the start of row 1, then one key typed ahead or, when none waits, one
// input event taken and dropped. The prompt line's clearing after the command puts row 1 back.
void ShowFileError(const std::string& message)
{
    std::string row = message.substr(0, CellsPerRow);
    row.resize(CellsPerRow, ' ');
    bool shown = MouseShown;
    if (shown)
        MouseHide();
    SetCursorPos(1, 1);
    PutString(1, 1, NormalAttr, row);
    if (shown)
        MouseShow();
    KeyCode typedAhead = 0;
    if (!TakeTypedAhead(typedAhead))
        NextInput();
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
    if (FileName == NewFileName || askName) {
        ShowPrompt("Save to file: ");
        ReadPromptLine(name);
        std::string upper = name;
        UpperCase(upper);
        // An empty answer gives the text no name: it stays a new text, so that the next save
        // asks again.
        if (!askName && !name.empty() && upper != NewFileName) {
            FileName = upper;
            FileSpelling = name;
            ShowFileNameInTitle();
        }
        ClearPrompt();
        if (upper == NewFileName)
            return SaveOutcome::NotWritten;
    } else {
        name = FileNameOnDisk();
    }
    if (name.empty())
        return SaveOutcome::NotWritten;
    ShowPrompt("Writing to " + name + "...");
    bool ok = WriteRange(name, FirstLineOfText(TopLine), LastLineOfText(TopLine), 1, MaxLineLength);
    if (ok)
        TextChanged = false;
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
    FileSpelling.clear();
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
    // The text goes to a new file beside the one it replaces (the target of a link), with that
    // file's permission bits; the old file is not touched until every byte is on the disk.
    std::string path = DosTrueName(name);
    bool existed = !path.empty() && DosFileExists(path);
    std::string tempPath;
    int handle = -1;
    // A file the user may not write is not replaced either, nor a device or a FIFO (/dev/null
    // given as the name must stay the system's).
    if (!path.empty() && (!existed || (DosFileWritable(path) && DosRegularFile(path))))
        handle = CreateTemporary(path, "$$$", existed ? DosGetFileMode(path) : -1, &tempPath);
    // The new file is the old one's owner's and group's, where it may be; a change of owner
    // clears the set-id bits, so the mode is given again.
    if (handle >= 0 && existed) {
        (void)DosTakeOwnerOf(handle, path);
        (void)DosSetFileMode(handle, DosGetFileMode(path));
    }
    bool ok = WriteLines(handle, first, last, firstCol, lastCol);
    if (handle >= 0) {
        ok = ok && DosCommit(handle);
        // A file that cannot be completed at its close counts as a failed write.
        bool closed = DosClose(handle);
        ok = ok && closed;
    }
    if (!ok) {
        if (!tempPath.empty())
            (void)DosDelete(tempPath);
        ShowFileError(OutOfDiskSpace);
        return false;
    }
    switch (ReplaceFile(tempPath, path)) {
    case ReplaceResult::Replaced: return true;
    case ReplaceResult::BackupFailed:
        ShowFileError("Backup failed on " + BackupNameOf(path) + " ???");
        return false;
    case ReplaceResult::Failed: break;
    }
    ShowFileError(OutOfDiskSpace);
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
    // A save the user asked for that failed keeps the text: loading would lose it.
    if (replace && TextChanged && AskSaveChanges() && SaveNamed(false) == SaveOutcome::Failed)
        return;
    ShowPrompt(replace ? "Load file: " : "Insert file: ");
    std::string typed;
    ReadPromptLine(typed);
    if (typed.empty())
        return;
    LoadNamedFile(typed, replace);
}

void LoadNamedFile(const std::string& typed, bool replace)
{
    std::string name = typed;
    UpperCase(name);
    if (replace)
        EraseText();
    FreeScratch();
    MemReserve = ReadingReserve;
    ShowPrompt("  Wait...");
    ReadTextFile(name);
    MemReserve = StandardReserve;
    if (ScratchFirst != nullptr)
        PutScratch(CurLine, !replace);
    if (replace) {
        // A text cut short by the memory limit is not that file: it gets no name, so that no
        // save writes the part over the whole.
        FileName = ReadTextCut ? NewFileName : name;
        FileSpelling = ReadTextCut ? std::string() : typed;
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
    if (ReadTextFailed)
        ShowFileError("Read failed on " + name + " ???");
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
    std::string name = typed;
    UpperCase(name);
    // "*NEW FILE*" in any case is never a file's name.
    bool ok = name != NewFileName;
    ClearPrompt();
    ShowPrompt(" Wait...");
    ok = ok && WriteRange(typed, BlockBegin, BlockEnd, BlockBeginCol, BlockEndCol);
    if (!ok)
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
    std::string upper = FileSpelling;
    UpperCase(upper);
    return upper == FileName ? FileSpelling : FileName;
}

void ShowFileNameInTitle()
{
    SetProgramTitle(FileName == NewFileName ? "scrivel" : "scrivel - " + FileNameOnDisk());
}
