#include "files/file_replace.h"

#include "pc/dos/dos_file.h"

#include <cerrno>

namespace {

constexpr char BackupExtension[] = ".BAK";
// Free names tried beside a file before a save gives up.
constexpr int TemporaryNameTries = 100;

// How a file was given the second name it is kept under.
enum class Held : uint8_t { No, Linked, Renamed };

// Where the extension of the last name in path starts, or npos; a leading dot belongs to the
// name ("a/.profile" has none).
size_t ExtensionPos(const std::string& path)
{
    size_t nameStart = path.find_last_of("/\\:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return std::string::npos;
    return dot;
}

std::string WithExtension(const std::string& path, const std::string& extension)
{
    return path.substr(0, ExtensionPos(path)) + extension;
}

// A name beside path that nobody can foresee, so that none can be planted in its way: path with
// the extension and six random letters and digits ("NOTES.$$$K3Q9ZA").
std::string NameBeside(const std::string& path, const char* extension)
{
    return DosRandomName(WithExtension(path, std::string(".") + extension), "");
}

// A hard link to from under a free name beside path. Unsupported where the file system has no
// hard links.
DosLinkResult LinkToFreeName(const std::string& from, const std::string& path,
                             const char* extension, std::string* name)
{
    for (int i = 0; i < TemporaryNameTries; ++i) {
        std::string candidate = NameBeside(path, extension);
        DosLinkResult r = DosLink(from, candidate);
        if (r == DosLinkResult::Linked)
            *name = candidate;
        if (r != DosLinkResult::NameTaken)
            return r;
    }
    return DosLinkResult::Failed;
}

// Keeps the file from under a second name beside path until the save is complete: a hard link
// (from keeps its own name), or where there are none from renamed onto an empty file that took
// a free name first.
Held KeepAside(const std::string& path, const std::string& from, std::string* name)
{
    DosLinkResult r = LinkToFreeName(from, path, "$BK", name);
    if (r == DosLinkResult::Linked)
        return Held::Linked;
    if (r != DosLinkResult::Unsupported)
        return Held::No;
    int handle = CreateTemporary(path, "$BK", 0600, name);
    if (handle < 0)
        return Held::No;
    (void)DosClose(handle);
    if (DosRename(from, *name))
        return Held::Renamed;
    (void)DosDelete(*name);
    return Held::No;
}

// Makes the backup hold the file path: a second name of the file renamed over the backup, so
// that path keeps its own; where there are no hard links, path itself renamed to it.
Held MakeBackup(const std::string& path, const std::string& backup)
{
    std::string second;
    DosLinkResult r = LinkToFreeName(path, path, "$OL", &second);
    if (r == DosLinkResult::Linked) {
        if (DosRename(second, backup))
            return Held::Linked;
        (void)DosDelete(second);
        return Held::No;
    }
    if (r == DosLinkResult::Unsupported && DosRename(path, backup))
        return Held::Renamed;
    return Held::No;
}

} // namespace

std::string BackupNameOf(const std::string& path)
{
    size_t dot = ExtensionPos(path);
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext == BackupExtension ? path : WithExtension(path, BackupExtension);
}

int CreateTemporary(const std::string& path, const char* extension, int mode, std::string* name)
{
    for (int i = 0; i < TemporaryNameTries; ++i) {
        std::string candidate = NameBeside(path, extension);
        int handle = DosCreateNew(candidate.c_str(), mode);
        if (handle >= 0) {
            *name = candidate;
            return handle;
        }
        if (errno != EEXIST)
            break; // not a name in the way: the directory refuses new files
    }
    return -1;
}

ReplaceResult ReplaceFile(const std::string& temp, const std::string& path)
{
    bool existed = DosFileExists(path);
    std::string backup = BackupNameOf(path);
    bool ownBackup = backup == path;
    std::string aside;
    Held asideHeld = Held::No;  // the old backup (or, for a ".BAK" file, the old file) kept
    Held backupHeld = Held::No; // the old file made the backup
    bool ok = true;
    ReplaceResult failure = ReplaceResult::Failed;
    if (existed && !ownBackup) {
        if (DosRegularFile(backup)) {
            asideHeld = KeepAside(path, backup, &aside);
            ok = asideHeld != Held::No;
        } else if (DosGetFileMode(backup) >= 0) {
            ok = false; // a directory or a device of that name is not ours to move
        }
        if (ok) {
            backupHeld = MakeBackup(path, backup);
            ok = backupHeld != Held::No;
        }
        if (!ok)
            failure = ReplaceResult::BackupFailed;
    } else if (existed) {
        asideHeld = KeepAside(path, path, &aside);
        ok = asideHeld != Held::No;
    }
    int reason = errno; // why a step failed, kept through the undoing
    bool placed = ok && DosRename(temp, path);
    if (placed && DosCommitDir(path)) {
        if (!aside.empty())
            (void)DosDelete(aside);
        return ReplaceResult::Replaced;
    }
    if (ok)
        reason = errno;

    // Every file back under its old name, the last step first; where a step back fails the
    // undoing stops, and every file still has a name.
    bool tempThere = !placed;
    if (!existed) {
        if (placed)
            (void)DosDelete(path);
    } else if (ownBackup) {
        // The old file back over the new one, or into the name it left.
        if (placed || asideHeld == Held::Renamed)
            (void)DosRename(aside, path);
        else if (asideHeld == Held::Linked)
            (void)DosDelete(aside);
    } else {
        bool back = true;
        if (placed)
            back = tempThere = DosRename(path, temp);
        if (back && backupHeld != Held::No) {
            bool nameLeft = placed || backupHeld == Held::Renamed;
            back = nameLeft ? DosRename(backup, path) : DosDelete(backup);
        }
        if (back && asideHeld != Held::No) {
            bool backupLeft = backupHeld != Held::No || asideHeld == Held::Renamed;
            back = backupLeft ? DosRename(aside, backup) : DosDelete(aside);
        }
    }
    if (tempThere)
        (void)DosDelete(temp);
    errno = reason;
    return failure;
}
