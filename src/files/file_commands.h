#pragma once
// Loading, inserting, saving with a ".BAK" backup, writing blocks, erasing and quitting, and the
// text-file format (lines ended by CR LF, bytes stored unchanged). Rules for callers:
// - FileName holds names in capitals, or NewFileName, which is never used as a file name.
// - The disk is reached only through the virtual PC's DOS file services.
// - A text is never lost: a save that fails says so, keeps TextChanged, and leaves the file and
//   its backup as they were, with no temporary file beside them.

#include <cstdint>
#include <string>

struct LineRec;

// Frees the whole text and starts again with one empty line; clears the block and MarkedLines.
void EraseText();
// Writes firstCol of first .. lastCol of last (inclusive, 1-based) as the new file name (through
// a link: its target), the existing file becoming its ".BAK" backup. True when the new file was
// written whole, committed to the disk and put in place. False without touching any file for a
// null first or NewFileName; false after a message when any step failed, with the file and its
// backup as they were: "Out of disk space???" for a full disk or quota, "Cannot write " with the
// name and the system's reason otherwise, "Backup failed on " with the backup's name and " ???".
[[nodiscard]] bool WriteRange(const std::string& name, LineRec* first, LineRec* last,
                              int16_t firstCol, int16_t lastCol);
// "Save changes (y/n)? "; true for yes.
[[nodiscard]] bool AskSaveChanges();
// ^K S (askName false), ^K N (askName true: FileName unchanged).
void SaveText(bool askName);
// ^K O (replace true), ^K R (replace false: insert at the cursor as the shown block).
void LoadFile(bool replace);
// ^K O or ^K R after its prompt: loads (replace) or inserts the file of the name typed. A name
// that means several files, or a file that is there but cannot be read, is refused with a
// message and the text stays; a read that could not take the whole file says so. The file
// named on the command line is loaded by it too.
void LoadNamedFile(const std::string& typed, bool replace);
void WriteBlock(); // ^K W
void EraseAll();   // ^K A
// ^K X: a save asked for that writes nothing or fails keeps the editor and the text.
void QuitEditor();

// The name FileName stands for on the disk: the spelling typed when it was given, so that a file
// created anew gets that spelling while FileName shows capitals. NewFileName when it has none.
[[nodiscard]] std::string FileNameOnDisk();

// The program's title (the terminal's or the window's title): "scrivel - " and the file's name,
// or "scrivel" for a text without a name. Called wherever FileName changes.
void ShowFileNameInTitle();
