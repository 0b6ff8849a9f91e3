#pragma once
// What keeps a file command from losing text to a name, a second editor or a cut read: the file
// the text came from as it was read, one file per name, the questions asked before a file is
// replaced, and the messages that say why a read or a write failed. Rules for callers:
// - Names are the spellings the disk is asked for (as typed, or as found at loading); shown
//   names are in capitals, as FileName is.
// - Every message waits for one input event (ShowFileError); every question for y or n.

#include "pc/dos/dos_file.h"

#include <string>

// What the file commands know of the files behind the text (file_guard).
struct FileGuardRec {
    // The file the text was read from or last written to, as it was then; not there for a text
    // without a file of its own.
    DosFileId TextFileId{};
    // The file a text cut short was read from: a write over it asks first, since the text is
    // only part of it.
    DosFileId CutFileId{};

    bool operator==(const FileGuardRec&) const = default;
};
extern FileGuardRec FileGuardState;
inline DosFileId& TextFileId = FileGuardState.TextFileId;
inline DosFileId& CutFileId = FileGuardState.CutFileId;
// A new text: no file behind it.
void ForgetTextFile();

// The message over the start of row 1, then one key typed ahead or, when none waits, one input
// event taken and dropped. The prompt line's clearing after the command puts row 1 back.
void ShowFileError(const std::string& message);
// name in capitals, as names are shown.
[[nodiscard]] std::string ShownName(const std::string& name);

// True when the name means one file, or none yet; otherwise a message names the files that
// differ from it only in case, and false: no file is taken at random.
[[nodiscard]] bool NameIsOneFile(const std::string& name);
// errno of a file that is there and cannot be read (no permission, a directory, a device);
// 0 when it can be read or is not there at all.
[[nodiscard]] int ReadRefusal(const std::string& name);
// The system's words for errno, with the names this editor uses: a missing directory on a
// write, a file that is no regular file.
[[nodiscard]] std::string FailureReason(int err, bool writing);
// A write that failed with errno: "Out of disk space???" for a full disk or quota, else
// "Cannot write NAME: " and the reason.
void ShowWriteError(const std::string& name, int err);

// Asks before a write replaces a file: one the text was cut from, one changed on disk since it
// was read, or an existing one that is not the text's own. ownName: the text's own name (^K S).
// True when the write may go ahead.
[[nodiscard]] bool MayReplace(const std::string& name, bool ownName);
// Whether name stands for the file the text was read from or last written to.
[[nodiscard]] bool IsTextsFile(const std::string& name);
// After a write to name that held: when it went to the text's file (ownFile: the text's name,
// or IsTextsFile before the write), that file as it is now is the text's.
void NoteFileWritten(const std::string& name, bool ownFile);

// The message for a read that did not take the whole file (the memory, a failed read, a
// Ctrl-Z with more after it), with the line the text ends at; nothing for a whole one.
void ShowReadEnd(const std::string& shownName);
