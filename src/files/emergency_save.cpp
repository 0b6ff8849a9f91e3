#include "files/emergency_save.h"

#include "files/file_commands.h"
#include "pc/dos/dos_file.h"
#include "pc/machine/heap.h"
#include "pc/machine/program.h"
#include "shell/editor_state.h"
#include "text/line_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int EmergencyMode = 0600; // the text may be private: only its owner may read it
constexpr char SaveExtension[] = ".SAV";
constexpr char DefaultStem[] = "SCRIVEL";
constexpr size_t MaxStem = 64;
constexpr size_t MaxDir = 1024;

// Static, since the save may come when no allocation is safe.
char SavedName[MaxDir + 1 + MaxStem + 16] = "";
char PartialName[sizeof SavedName] = ""; // a file that took part of the text
bool SaveDone = false;
uint8_t OutBuf[16 * 1024];
size_t OutLen = 0;
int OutHandle = -1;
bool OutOk = true;

void Emit(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0 && OutOk) {
        size_t n = sizeof OutBuf - OutLen < size ? sizeof OutBuf - OutLen : size;
        std::memcpy(OutBuf + OutLen, p, n);
        OutLen += n;
        p += n;
        size -= n;
        if (OutLen == sizeof OutBuf) {
            OutOk = DosWrite(OutHandle, OutBuf, OutLen);
            OutLen = 0;
        }
    }
}

// The name part of FileName without its extension: "C:\TEXT\NOTES.TXT" gives "NOTES".
size_t StemOfFileName(char* stem)
{
    const char* name = FileName.c_str();
    if (std::strcmp(name, NewFileName) == 0)
        name = "";
    const char* start = name;
    for (const char* p = name; *p != 0; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            start = p + 1;
    const char* dot = std::strrchr(start, '.');
    size_t len =
        dot != nullptr && dot > start ? static_cast<size_t>(dot - start) : std::strlen(start);
    if (len == 0) {
        start = DefaultStem;
        len = std::strlen(DefaultStem);
    }
    if (len > MaxStem)
        len = MaxStem;
    std::memcpy(stem, start, len);
    stem[len] = 0;
    return len;
}

// stem + ".SAV", or with random for stem + "-" + six random letters and digits + ".SAV" (the
// letters to be filled in); the place where the random letters end.
size_t CandidateName(char* out, const char* stem, size_t stemLen, bool random)
{
    std::memcpy(out, stem, stemLen);
    size_t pos = stemLen;
    if (random) {
        out[pos++] = '-';
        for (size_t i = 0; i < DosRandomLength; ++i)
            out[pos++] = 'X';
    }
    std::memcpy(out + pos, SaveExtension, sizeof SaveExtension);
    return pos;
}

// A line the walk may read: a record and a text buffer of the heap, a capacity of the form
// 16k - 1 up to 255 and a length within it. After a crash the list may be broken anywhere.
bool LineLooksWhole(const LineRec* line)
{
    if (!HeapHolds(line, sizeof(LineRec)))
        return false;
    int cap = line->Capacity;
    return cap >= 15 && cap <= MaxLineLength && (cap + 1) % 16 == 0 &&
           HeapHolds(line->Text, static_cast<size_t>(cap) + 1) && line->Text[0] <= cap;
}

void Report(const char* a, const char* b)
{
    (void)DosWrite(DosStdErrHandle, a, std::strlen(a));
    (void)DosWrite(DosStdErrHandle, b, std::strlen(b));
    (void)DosWrite(DosStdErrHandle, "\n", 1);
}

// Where the file may go, in order: the current directory; when that is read-only or full,
// the home directory, then the temporary ones. Read when the save comes (getenv allocates
// nothing); nullptr for a place that is not set.
const char* SaveDir(int i)
{
    switch (i) {
    case 0: return "";
    case 1: return std::getenv("HOME");
    case 2: return std::getenv("TMPDIR");
    default: return "/tmp";
    }
}
constexpr int SaveDirCount = 4;

// Creates the file in dir ("" the current directory, else an absolute path) as SavedName, a
// full path where the system can tell it: the plain name first, and when that is taken (a file,
// or a link planted in a shared directory), names nobody can foresee. -1 when none could be made
// there.
int CreateIn(const char* dir, const char* stem, size_t stemLen)
{
    if (dir == nullptr || (dir[0] != 0 && dir[0] != '/'))
        return -1;
    size_t dirLen = std::strlen(dir);
    if (dirLen > MaxDir)
        return -1;
    std::memcpy(SavedName, dir, dirLen);
    SavedName[dirLen] = 0;
    if (dirLen == 0) {
        if (DosCurrentDirInto(SavedName, MaxDir + 1))
            dirLen = std::strlen(SavedName);
        else
            SavedName[0] = 0; // the name stays relative
    }
    if (dirLen > 0 && SavedName[dirLen - 1] != '/')
        SavedName[dirLen++] = '/';
    (void)CandidateName(SavedName + dirLen, stem, stemLen, false);
    int handle = DosCreateNew(SavedName, EmergencyMode);
    if (handle >= 0 || errno != EEXIST)
        return handle;
    size_t end = CandidateName(SavedName + dirLen, stem, stemLen, true);
    return DosCreateUnique(SavedName, dirLen + end, EmergencyMode);
}

// Writes the lines the walk can reach to OutHandle and closes it; OutOk tells whether every
// write held. Returns whether the walk reached the whole text.
bool WriteText()
{
    // Every line costs the heap at least a record and a buffer of 16 bytes, so a longer walk
    // would be a broken list. Each walk stops at the first link that does not hold: a line
    // outside the heap, or one whose neighbour does not point back at it.
    int64_t maxLines = HeapBudget() / (2 * LineRecBytes) + 2;
    LineRec* line = TopLine;
    bool whole = LineLooksWhole(line);
    for (int64_t i = 0; whole && line->Prev != nullptr; ++i) {
        LineRec* prev = line->Prev;
        if (i >= maxLines || !LineLooksWhole(prev) || prev->Next != line) {
            whole = false;
            break;
        }
        line = prev;
    }
    if (!LineLooksWhole(line))
        line = nullptr;
    OutLen = 0;
    OutOk = true;
    for (int64_t i = 0; line != nullptr && OutOk; ++i) {
        // As a save writes it, without trailing blanks; the line itself stays as it is.
        int len = line->Text[0];
        while (len > 0 && line->Text[len] == ' ')
            --len;
        Emit(line->Text + 1, static_cast<size_t>(len));
        Emit("\r\n", 2);
        LineRec* next = line->Next;
        if (next != nullptr && (i + 1 >= maxLines || !LineLooksWhole(next) || next->Prev != line)) {
            whole = false;
            break;
        }
        line = next;
    }
    if (OutOk && OutLen > 0)
        OutOk = DosWrite(OutHandle, OutBuf, OutLen);
    OutOk = DosCommit(OutHandle) && OutOk;
    OutOk = DosClose(OutHandle) && OutOk;
    return whole;
}

} // namespace

void EmergencySave()
{
    if (SaveDone || !TextChanged || TopLine == nullptr)
        return;
    SaveDone = true;
    char stem[MaxStem + 1];
    size_t stemLen = StemOfFileName(stem);
    PartialName[0] = 0;
    for (int d = 0; d < SaveDirCount; ++d) {
        OutHandle = CreateIn(SaveDir(d), stem, stemLen);
        if (OutHandle < 0)
            continue;
        bool whole = WriteText();
        if (!OutOk && PartialName[0] == 0) {
            // Kept, in case no other directory takes the text either.
            std::memcpy(PartialName, SavedName, sizeof PartialName);
            continue;
        }
        if (!OutOk) {
            (void)DosDeleteNew(SavedName);
            continue;
        }
        if (PartialName[0] != 0)
            (void)DosDeleteNew(PartialName);
        if (whole)
            Report("scrivel: the unsaved text was written to ", SavedName);
        else
            Report("scrivel: the unsaved text could not be written completely to ", SavedName);
        return;
    }
    std::memcpy(SavedName, PartialName, sizeof SavedName);
    if (SavedName[0] != 0)
        Report("scrivel: the unsaved text could not be written completely to ", SavedName);
    else
        Report("scrivel: the unsaved text could not be written to an emergency file", "");
}

void InstallEmergencySave()
{
    EmergencySaveHook = EmergencySave;
}

const char* EmergencyFileName()
{
    return SavedName;
}

void ResetEmergencySave()
{
    SaveDone = false;
    SavedName[0] = 0;
}
