/*
 * Compares the identity of a file on the disk with the two identities held in FileGuardState, and
 * asks or tells the user when they disagree. MayReplace comes before a write and NoteFileWritten
 * after it, so that the next save is measured against the file just written. ForgetTextFile
 * empties both identities. The failure messages end in ShowFileError, which blocks until input
 * comes.
 */
#include "files/file_guard.h"

#include "display/prompt_line.h"
#include "display/screen_view.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/key_reader.h"
#include "text/line_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

// TextFileId and CutFileId are references into this record, so assigning to either changes it.
FileGuardRec FileGuardState;

namespace {

constexpr char OutOfDiskSpace[] = "Out of disk space???";

// The question on the prompt line, then y or n.
bool AskBeforeReplacing(const std::string& question)
{
    ClearPrompt();
    ShowPrompt(question);
    bool yes = AskYesNo();
    ClearPrompt();
    return yes;
}

} // namespace

void ForgetTextFile()
{
    TextFileId = DosFileId{};
    CutFileId = DosFileId{};
}

void ShowFileError(const std::string& message)
{
    std::string row = message.substr(0, CellsPerRow);
    // Blanks up to the full width cover whatever row 1 showed before; a longer message was cut
    // above.
    row.resize(CellsPerRow, ' ');
    bool shown = MouseShown;
    if (shown)
        MouseHide();
    SetCursorPos(1, 1);
    PutString(1, 1, NormalAttr, row);
    if (shown)
        MouseShow();
    (void)WaitKey(KeyWait::Answer);
}

std::string ShownName(const std::string& name)
{
    std::string shown = name;
    UpperCase(shown);
    return shown;
}

bool NameIsOneFile(const std::string& name)
{
    std::vector<std::string> spellings;
    if (!DosNameAmbiguous(name, &spellings))
        return true;
    std::string list;
    // Two spellings give "A or B", three give "A, B or C".
    for (size_t i = 0; i < spellings.size(); ++i)
        list += (i == 0 ? "" : i + 1 == spellings.size() ? " or " : ", ") + spellings[i];
    ShowFileError("Which file? " + list + ": type the name as it is spelled");
    return false;
}

int ReadRefusal(const std::string& name)
{
    int handle = DosOpenRead(name);
    if (handle >= 0) {
        (void)DosClose(handle);
        return 0;
    }
    // A missing file is no refusal, so a name for a new file passes; errno is still the one left
    // by the failed open.
    return errno == ENOENT ? 0 : errno;
}

std::string FailureReason(int err, bool writing)
{
    switch (err) {
    // A failure that left no errno is worded as an I/O error, since strerror(0) would report
    // success.
    case 0: return std::strerror(EIO);
    case ENOENT: return writing ? "No such directory" : "No such file";
    case DosNotRegularFile: return "Not a regular file";
    default: return std::strerror(err);
    }
}

void ShowWriteError(const std::string& name, int err)
{
    if (err == ENOSPC || err == EDQUOT)
        ShowFileError(OutOfDiskSpace);
    else
        ShowFileError("Cannot write " + ShownName(name) + ": " + FailureReason(err, true));
}

bool MayReplace(const std::string& name, bool ownName)
{
    DosFileId now = DosIdentityOf(name);
    if (!now.Exists)
        return true;
    std::string shown = ShownName(name);
    // Tested first, so that even a save under the text's own name asks when the text is only part
    // of the file.
    if (DosSameFile(now, CutFileId))
        return AskBeforeReplacing(shown + " holds more than this text. Overwrite (y/n)?");
    // With ownName a different file now found under that name skips this question and meets the
    // version test below.
    if (!TextFileId.Exists || !(ownName || DosSameFile(now, TextFileId)))
        return AskBeforeReplacing(shown + " exists. Overwrite (y/n)?");
    if (!DosSameVersion(now, TextFileId))
        return AskBeforeReplacing(shown + " changed on disk since it was read. Overwrite (y/n)?");
    return true;
}

bool IsTextsFile(const std::string& name)
{
    return DosSameFile(DosIdentityOf(name), TextFileId);
}

void NoteFileWritten(const std::string& name, bool ownFile)
{
    // CutFileId stays as it is, whatever was written.
    if (ownFile)
        TextFileId = DosIdentityOf(name);
}

void ShowReadEnd(const std::string& shownName)
{
    std::string line = std::to_string(std::max<int32_t>(ReadTextLines, 1));
    switch (ReadTextEnd) {
    case ReadEnd::OutOfMemory:
        ShowFileError("Out of memory: the text of " + shownName + " ends at line " + line);
        break;
    case ReadEnd::ReadFailed:
        ShowFileError("Cannot read " + shownName + ": " + FailureReason(ReadTextError, false) +
                      "; the text ends at line " + line);
        break;
    case ReadEnd::CtrlZ:
        ShowFileError("A Ctrl-Z ends the text of " + shownName + " at line " + line);
        break;
    case ReadEnd::Whole:
    case ReadEnd::NotOpened: break;
    }
}
