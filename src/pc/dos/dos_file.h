#pragma once
// DOS-style file services on the Linux file system, as the run time offers
// them to the programs: handles, text-file reading, rename, delete, directory
// search and the current directory.
// Rules for callers:
// - Names are DOS names as typed: "\" and "/" both separate directories, a
//   leading "C:" names the root, and an existing file is found whatever the
//   case typed (an exact match first). A new file gets the spelling typed.
// - Every service reports failure by its result; nothing stops the program.
// - A write counts only once DosCommit has put it on the disk and DosClose
//   has closed the file without complaint.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The Linux path for a DOS name, each existing component matched without
// regard to case. Empty when the name cannot name a file here (another drive).
std::string DosPath(const std::string& dosName);

// Whether some component of the name has no entry spelled as typed and several that differ
// from it only in case: a name that means no one file. *spellings gets those entries' names.
[[nodiscard]] bool DosNameAmbiguous(const std::string& dosName,
                                    std::vector<std::string>* spellings);

// The name a file really has: a symbolic link is followed to its target
// (also to a target that does not exist yet), so that a write through a link
// lands in the target and the link stays. Empty when DosPath is empty.
std::string DosTrueName(const std::string& dosName);

// Handles: -1 means the service failed.
constexpr int DosStdErrHandle = 2; // standard error, always open
// errno of a file that is there but is neither a regular file nor a directory (a device, a FIFO).
constexpr int DosNotRegularFile = ENODEV;
// Opens a regular file (or a link to one) for reading; a directory (errno EISDIR), a FIFO or a
// device (DosNotRegularFile) is refused at once, without waiting.
[[nodiscard]] int DosOpenRead(const std::string& name);
// Creates the file, or empties an existing one of that name.
[[nodiscard]] int DosCreate(const std::string& name);
// Creates a file only when no entry of that name exists (a name taken as it
// stands), with exactly the permission bits mode, or those a new file gets
// (0666 less the umask) for a mode of -1. It allocates nothing, so it may run
// whatever state the program is in.
[[nodiscard]] int DosCreateNew(const char* name, int mode);
// How many random names DosCreateUnique tries before it gives up, and how many random letters
// and digits make a name nobody can foresee.
constexpr int UniqueNameTries = 100;
constexpr size_t DosRandomLength = 6;
// Like DosCreateNew, under a name nobody can foresee: the DosRandomLength characters before
// name[end] are replaced by random letters and digits, again and again while the name is taken
// (a file or a planted link). Allocates nothing. A failure other than a name taken ends the
// tries (errno says why).
[[nodiscard]] int DosCreateUnique(char* name, size_t end, int mode);
// stem, DosRandomLength random letters and digits, and tail: a name for DosCreateNew or DosLink
// that nobody can foresee.
[[nodiscard]] std::string DosRandomName(const std::string& stem, const std::string& tail);
// The permission bits a new file gets: 0666 less the umask.
[[nodiscard]] int DosNewFileMode();
// Removes the file of a name taken as it stands (one that DosCreateNew made); like it,
// allocates nothing.
bool DosDeleteNew(const char* name);
[[nodiscard]] long DosRead(int handle, void* buf, size_t size);         // bytes read, -1 on error
[[nodiscard]] bool DosWrite(int handle, const void* data, size_t size); // all of it, or false
// Commits the file's data to the disk; false when the disk refused it.
[[nodiscard]] bool DosCommit(int handle);
// False when the file could not be completed; the handle is gone either way.
[[nodiscard]] bool DosClose(int handle);
// Commits to the disk the directory that holds the file name: its entries, as
// renames and new files left them. False when the disk refused it.
[[nodiscard]] bool DosCommitDir(const std::string& name);

// Permission bits (07777) of an existing file, or -1.
[[nodiscard]] int DosGetFileMode(const std::string& name);
// Gives the open file exactly the permission bits mode.
bool DosSetFileMode(int handle, int mode);
// Gives the open file the owner and group of the existing file name where the program may
// (root may give any; a user keeps at least a group of its own); false where not both.
bool DosTakeOwnerOf(int handle, const std::string& name);

// What tells a file from any other and from its own earlier contents: where it lives, its size
// and when it was last written. Exists is false (and the rest 0) where no file is.
struct DosFileId {
    bool Exists;
    uint64_t Device;
    uint64_t Inode;
    int64_t Size;
    int64_t ModifiedNs;

    bool operator==(const DosFileId&) const = default;
};
// The file a name stands for (a link followed), or one not there.
[[nodiscard]] DosFileId DosIdentityOf(const std::string& name);
[[nodiscard]] DosFileId DosHandleIdentity(int handle);
// Both are there and are the same file (whatever was written to it since).
[[nodiscard]] bool DosSameFile(const DosFileId& a, const DosFileId& b);
// The same file unchanged, or both not there.
[[nodiscard]] bool DosSameVersion(const DosFileId& a, const DosFileId& b);

// A file (not a directory) of that name exists.
[[nodiscard]] bool DosFileExists(const std::string& name);
// The program may write into the existing file of that name.
[[nodiscard]] bool DosFileWritable(const std::string& name);
// Why the file of that name cannot be read, in words ("not found", "not a regular file",
// "cannot be read: Permission denied"); empty when it can, with its size in *size (else -1).
[[nodiscard]] std::string DosReadProblem(const std::string& name, long long* size);
// The existing entry of that name (a link followed) is a regular file: not a device, a FIFO
// or a socket, which a save must not move or replace.
[[nodiscard]] bool DosRegularFile(const std::string& name);
[[nodiscard]] bool DosRename(const std::string& from, const std::string& to);
// Gives the existing file from a second name to (a hard link), never taking the name of an
// existing entry.
enum class DosLinkResult : uint8_t { Linked, NameTaken, Unsupported, Failed };
[[nodiscard]] DosLinkResult DosLink(const std::string& from, const std::string& to);
[[nodiscard]] bool DosDelete(const std::string& name);

[[nodiscard]] bool DosGetCurDir(std::string* dir);
// The current directory's full path into the size bytes at buf, allocating nothing (for the
// emergency save); false when it does not fit or cannot be told (a directory removed).
[[nodiscard]] bool DosCurrentDirInto(char* buf, size_t size);
[[nodiscard]] bool DosChDir(const std::string& name);

// Directory search. Attribute bits as DOS has them.
constexpr uint8_t DosAttrReadOnly = 0x01;
constexpr uint8_t DosAttrHidden = 0x02;
constexpr uint8_t DosAttrSystem = 0x04;
constexpr uint8_t DosAttrDirectory = 0x10;
constexpr uint8_t DosAttrArchive = 0x20;

struct DosSearchRec {
    std::string Name;    // the entry's name as the system stores it
    uint8_t Attr;        // DosAttr* bits
    int64_t Size;        // bytes
    void* Dir;           // the open directory; null when the search is over
    std::string Pattern; // upper-cased name pattern with * and ?
    uint8_t AttrMask;
};

// Find-first and find-next: false when no (further) entry matches. Entries
// come in the order the system returns them; hidden entries and directories
// only when their bits are in the mask. DosFindClose ends a search early.
[[nodiscard]] bool DosFindFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec* rec);
[[nodiscard]] bool DosFindNext(DosSearchRec* rec);
void DosFindClose(DosSearchRec* rec);

// A text file open for reading line by line, with the run time's rules: a
// line ends at CR, an LF right after the CR belongs to the line end, a lone
// LF is an ordinary character; Ctrl-Z or the physical end ends the file.
// The file is read in pieces of TextBufferBytes, into a buffer that TextOpen
// allocates and TextClose gives back (the record itself may live anywhere).
constexpr size_t TextBufferBytes = 64 * 1024;
struct TextFileRec {
    int Handle;
    uint8_t* Buf;
    long Pos;
    long Len;
    long CtrlZAt;    // where the first Ctrl-Z of the buffer is; Len when it holds none
    bool Ended;      // Ctrl-Z met, or the physical end reached, or a read failed
    bool Failed;     // a read failed
    int Error;       // errno of the failed open or read; 0 when none failed
    bool CtrlZMet;   // a Ctrl-Z ended the file
    long AfterCtrlZ; // where in the buffer the byte after that Ctrl-Z is
};

// False when the file cannot be opened (errno and Error say why); then there is nothing to close.
[[nodiscard]] bool TextOpen(TextFileRec* file, const std::string& name);
[[nodiscard]] bool TextAtEnd(TextFileRec* file);
// How many bytes the file holds; 0 when that is not known (not a regular file).
[[nodiscard]] int64_t TextFileBytes(const TextFileRec* file);
// Reads one line of at most maxLen characters (at least 1). A longer line
// is cut there, and its rest is read by the next call as a line of its own;
// a line end right after the cut ends the line, so no empty line follows.
void TextReadLine(TextFileRec* file, std::string* line, size_t maxLen);
// The common case of TextReadLine without a copy: a line that lies whole in the read buffer
// together with the byte after its CR, holds at most maxLen characters and no Ctrl-Z.
struct TextLineSpan {
    const uint8_t* Chars; // in the read buffer: valid until the next read of the file
    size_t Length;
};
// Takes such lines, with their line ends, one after the other into spans, up to room of them,
// and says how many. 0 (also at the end of the file): nothing is taken; TextAtEnd tells
// whether the file is over, and if not, TextReadLine reads the next line.
[[nodiscard]] size_t TextTakeShortLines(TextFileRec* file, size_t maxLen, TextLineSpan* spans,
                                        size_t room);
// After a Ctrl-Z ended the file: whether any byte but further Ctrl-Z follows it, that is, whether
// the Ctrl-Z cut the text short. Reads the rest of the file only as far as such a byte.
[[nodiscard]] bool TextMoreAfterCtrlZ(TextFileRec* file);
void TextClose(TextFileRec* file);

// Test hook: the nth call from now (1: the very next) of a service fails as a
// full or broken disk would; each fault fires once. A failed close still
// gives the handle back. NoLink is not one fault but a file system without
// hard links: from its nth DosLink on, every link is Unsupported until the
// faults are cleared.
enum class DosFault : uint8_t {
    Create,
    Write,
    Commit,
    Close,
    Rename,
    Delete,
    CommitDir,
    Link,
    Read, // a read of a text file (TextReadLine, TextTakeShortLines, TextAtEnd)
    NoLink,
    Count
};
void DosFailCall(DosFault service, int nth);
void DosClearFaults();
