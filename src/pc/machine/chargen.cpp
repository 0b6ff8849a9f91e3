#include "pc/machine/chargen.h"

#include "pc/machine/char_codes.h"
#include "pc/machine/cp437.h"
#include "pc/machine/default_font.h"
#include "pc/machine/video.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char32_t CharGenUnicode[256];

namespace {

// File layout: the magic, 4096 glyph bytes, 256 little-endian 32-bit Unicode
// characters.
constexpr char Magic[8] = {'S', 'C', 'R', 'V', 'C', 'G', '0', '1'};
constexpr size_t GlyphBytes = 256 * 16;
constexpr size_t FileBytes = sizeof Magic + GlyphBytes + 256 * 4;
// Names tried for the new file before a font is given up as not kept.
constexpr int NewFileTries = 100;

struct FileIdentity {
    bool Exists;
    dev_t Device;
    ino_t Inode;
    off_t Size;
    struct timespec Modified;
};

FileIdentity LastSeen{};
bool Started = false;

FileIdentity Identify(const std::string& path)
{
    FileIdentity id{};
    struct stat st;
    if (!path.empty() && lstat(path.c_str(), &st) == 0) {
        id.Exists = true;
        id.Device = st.st_dev;
        id.Inode = st.st_ino;
        id.Size = st.st_size;
        id.Modified = st.st_mtim;
    }
    return id;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.Exists == b.Exists && a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.Modified.tv_sec == b.Modified.tv_sec && a.Modified.tv_nsec == b.Modified.tv_nsec;
}

void LoadPowerOnFont()
{
    std::memcpy(CharGenerator, DefaultFont, GlyphBytes);
    for (int c = 0; c < 256; ++c)
        CharGenUnicode[c] = Cp437Unicode[c];
}

bool ReadAll(int fd, uint8_t* buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, buf + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// False, with nothing changed, when the file is missing or damaged, or when it may not be the
// user's own: anything but a regular file (a link is not followed), a file of another owner, or
// one that others may write.
bool ReadUserFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        return false;
    }
    uint8_t buf[FileBytes + 1];
    bool ok = ReadAll(fd, buf, FileBytes);
    uint8_t extra;
    if (ok && read(fd, &extra, 1) != 0)
        ok = false; // longer than a character generator: not ours
    close(fd);
    if (!ok || std::memcmp(buf, Magic, sizeof Magic) != 0)
        return false;
    std::memcpy(CharGenerator, buf + sizeof Magic, GlyphBytes);
    const uint8_t* table = buf + sizeof Magic + GlyphBytes;
    for (int c = 0; c < 256; ++c) {
        uint32_t v = static_cast<uint32_t>(table[c * 4]) |
                     static_cast<uint32_t>(table[c * 4 + 1]) << 8 |
                     static_cast<uint32_t>(table[c * 4 + 2]) << 16 |
                     static_cast<uint32_t>(table[c * 4 + 3]) << 24;
        CharGenUnicode[c] = v <= 0x10FFFF ? static_cast<char32_t>(v) : Cp437Unicode[c];
    }
    return true;
}

// Why the last font could not be kept, in words.
std::string KeepFailure;

bool WriteUserFile(const std::string& path)
{
    uint8_t buf[FileBytes];
    std::memcpy(buf, Magic, sizeof Magic);
    std::memcpy(buf + sizeof Magic, CharGenerator, GlyphBytes);
    uint8_t* table = buf + sizeof Magic + GlyphBytes;
    for (int c = 0; c < 256; ++c) {
        uint32_t v = CharGenUnicode[c];
        table[c * 4] = static_cast<uint8_t>(v);
        table[c * 4 + 1] = static_cast<uint8_t>(v >> 8);
        table[c * 4 + 2] = static_cast<uint8_t>(v >> 16);
        table[c * 4 + 3] = static_cast<uint8_t>(v >> 24);
    }
    if (path.empty()) {
        KeepFailure = "no private directory could be made for it under $TMPDIR or /tmp";
        return false;
    }
    // Only the user's own regular file is replaced, as only such a file is read: never a device
    // (/dev/null named by mistake), a FIFO, a link or anybody else's file.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
        KeepFailure = "that name is not the user's own regular file";
        return false;
    }
    // A new file of a name nobody else holds, never one found there.
    std::string temp;
    int fd = -1;
    for (int i = 0; i < NewFileTries && fd < 0; ++i) {
        temp = path + ".new" + std::to_string(getpid()) + "-" + std::to_string(i);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        KeepFailure = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < FileBytes) {
        ssize_t n = write(fd, buf + done, FileBytes - done);
        if (n <= 0) {
            ok = false;
            KeepFailure = std::strerror(n == 0 ? ENOSPC : errno);
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        KeepFailure = std::strerror(errno);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        KeepFailure = std::strerror(errno);
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// The user's own directory under the temporary directory ($TMPDIR, else /tmp), made if missing
// and kept private (0700). Empty when that name is taken by anything but a directory of the
// user's: a link, a file, or a directory of anybody else.
std::string PrivateTempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    std::string dir = base + "/scrivel-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return std::string();
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return std::string();
    return dir;
}

} // namespace

namespace {

// CharGenPath, where the private directory is made and checked by tempDir.
std::string PathWith(std::string (*tempDir)())
{
    const char* over = std::getenv("SCRIVEL_CHARGEN");
    if (over != nullptr && *over != 0)
        return over;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/')
        return std::string(runtime) + "/scrivel-chargen";
    std::string dir = tempDir();
    return dir.empty() ? std::string() : dir + "/chargen";
}

// The private directory as the last full look found it, so that the look before every present
// costs one lstat of the file. Whenever the file seems to have changed, the directory is made
// and checked again before anything is read.
bool DirChecked = false;
std::string CheckedDir, CheckedFor; // the directory, and the $TMPDIR it was found under

std::string TempDirSetting()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? tmp : "";
}

std::string CheckTempDir()
{
    CheckedFor = TempDirSetting();
    CheckedDir = PrivateTempDir();
    DirChecked = true;
    return CheckedDir;
}

// The last full check stands: it found the directory under the $TMPDIR in force now.
bool DirCheckStands()
{
    return DirChecked && !CheckedDir.empty() && CheckedFor == TempDirSetting();
}

std::string LastCheckedTempDir()
{
    return CheckedDir;
}

} // namespace

std::string CharGenKeepFailure()
{
    return KeepFailure;
}

std::string CharGenPath()
{
    return PathWith(PrivateTempDir);
}

bool CharGenRefresh()
{
    bool checkedNow = !DirCheckStands();
    std::string path = PathWith(checkedNow ? CheckTempDir : LastCheckedTempDir);
    FileIdentity now = Identify(path);
    if (Started && SameIdentity(now, LastSeen))
        return false;
    // The directory is made and checked again before anything is read, unless this look has
    // just done so (the first one, or one after $TMPDIR changed).
    if (!checkedNow) {
        path = PathWith(CheckTempDir);
        now = Identify(path);
    }
    Started = true;
    LastSeen = now;
    if (!now.Exists || !ReadUserFile(path))
        LoadPowerOnFont();
    ++CharGenStamp;
    PublishCharCodes(CharGenUnicode, CharGenStamp);
    return true;
}

void CharGenReset()
{
    LoadPowerOnFont();
    Started = false;
    ++CharGenStamp;
    PublishCharCodes(CharGenUnicode, CharGenStamp);
}

bool BiosLoadUserFont(const uint8_t* glyphs, int count, int first, int bytesPerGlyph, int block,
                      const char32_t* unicode)
{
    CharGenRefresh();
    if (block != 0 || first < 0 || count < 0 || bytesPerGlyph < 1 || bytesPerGlyph > 32)
        return true; // another block, or nothing a text screen shows
    for (int i = 0; i < count && first + i < 256; ++i) {
        uint8_t* cell = CharGenerator + (first + i) * 16;
        std::memset(cell, 0, 16);
        std::memcpy(cell, glyphs + i * bytesPerGlyph,
                    static_cast<size_t>(bytesPerGlyph < 16 ? bytesPerGlyph : 16));
    }
    if (unicode != nullptr)
        for (int c = 0; c < 256; ++c)
            CharGenUnicode[c] = unicode[c];
    ++CharGenStamp;
    PublishCharCodes(CharGenUnicode, CharGenStamp);
    std::string path = CharGenPath();
    bool kept = WriteUserFile(path);
    LastSeen = Identify(path);
    return kept;
}
