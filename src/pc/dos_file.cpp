#include "pc/dos_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t CtrlZ = 26;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;

// Finds an entry of dir named like `part`: the exact spelling first, then
// any spelling that differs only in case. Returns the spelling to use.
std::string MatchComponent(const std::string& dir, const std::string& part)
{
    std::string exact = dir + part;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0)
        return part;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return part;
    std::string found = part;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

bool ReadMore(TextFileRec* file)
{
    if (file->Ended)
        return false;
    ssize_t n;
    do {
        n = read(file->Handle, file->Buf, sizeof file->Buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        file->Ended = true;
        file->Failed = n < 0;
        return false;
    }
    file->Pos = 0;
    file->Len = n;
    return true;
}

// The next byte without taking it; -1 at the end of the file.
int PeekByte(TextFileRec* file)
{
    if (file->Pos >= file->Len && !ReadMore(file))
        return -1;
    uint8_t c = file->Buf[file->Pos];
    if (c == CtrlZ) {
        file->Ended = true;
        file->Pos = file->Len;
        return -1;
    }
    return c;
}

bool WildMatch(const char* pattern, const char* name)
{
    for (;;) {
        if (*pattern == 0)
            return *name == 0;
        if (*pattern == '*') {
            ++pattern;
            for (;;) {
                if (WildMatch(pattern, name))
                    return true;
                if (*name == 0)
                    return false;
                ++name;
            }
        }
        if (*name == 0)
            return false;
        char a = *pattern, b = *name;
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != '?' && a != b)
            return false;
        ++pattern;
        ++name;
    }
}

} // namespace

std::string DosPath(const std::string& dosName)
{
    std::string name = dosName;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string path;
    size_t pos = 0;
    if (name.size() >= 2 && name[1] == ':') {
        char drive = name[0];
        if (drive != 'c' && drive != 'C')
            return std::string();
        path = "/";
        pos = 2;
        if (pos < name.size() && name[pos] == '/')
            ++pos;
    } else if (!name.empty() && name[0] == '/') {
        path = "/";
        pos = 1;
    }
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos)
            slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        if (!part.empty()) {
            if (part == "." || part == "..")
                path += part;
            else
                path += MatchComponent(path, part);
            if (slash < name.size())
                path += '/';
        }
        pos = slash + 1;
    }
    return path;
}

int DosOpenRead(const std::string& name)
{
    std::string path = DosPath(name);
    if (path.empty())
        return -1;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int DosCreate(const std::string& name)
{
    std::string path = DosPath(name);
    if (path.empty())
        return -1;
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

long DosRead(int handle, void* buf, size_t size)
{
    ssize_t n;
    do {
        n = read(handle, buf, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool DosWrite(int handle, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(handle, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool DosClose(int handle)
{
    return close(handle) == 0;
}

bool DosFileExists(const std::string& name)
{
    std::string path = DosPath(name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DosRename(const std::string& from, const std::string& to)
{
    std::string a = DosPath(from), b = DosPath(to);
    return !a.empty() && !b.empty() && rename(a.c_str(), b.c_str()) == 0;
}

bool DosDelete(const std::string& name)
{
    std::string path = DosPath(name);
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool DosGetCurDir(std::string* dir)
{
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()) == nullptr)
        return false;
    *dir = buf.data();
    return true;
}

bool DosChDir(const std::string& name)
{
    std::string path = DosPath(name);
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool DosFindFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec* rec)
{
    std::string p = pattern;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask.empty() || mask == "*.*")
        mask = "*";
    std::string path = DosPath(dir);
    if (path.empty())
        return false;
    DIR* d = opendir(path.c_str());
    if (d == nullptr)
        return false;
    rec->Dir = d;
    rec->Pattern = mask;
    rec->AttrMask = attrMask;
    return DosFindNext(rec);
}

bool DosFindNext(DosSearchRec* rec)
{
    DIR* d = static_cast<DIR*>(rec->Dir);
    if (d == nullptr)
        return false;
    while (dirent* e = readdir(d)) {
        if (!WildMatch(rec->Pattern.c_str(), e->d_name))
            continue;
        struct stat st;
        bool isDir = false;
        int64_t size = 0;
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) {
            isDir = S_ISDIR(st.st_mode);
            size = st.st_size;
        }
        uint8_t attr = isDir ? DosAttrDirectory : DosAttrArchive;
        std::string n = e->d_name;
        if (n[0] == '.' && n != "." && n != "..")
            attr |= DosAttrHidden;
        if ((attr & (DosAttrDirectory | DosAttrHidden)) & ~rec->AttrMask)
            continue;
        rec->Name = n;
        rec->Attr = attr;
        rec->Size = size;
        return true;
    }
    DosFindClose(rec);
    return false;
}

void DosFindClose(DosSearchRec* rec)
{
    if (rec->Dir != nullptr)
        closedir(static_cast<DIR*>(rec->Dir));
    rec->Dir = nullptr;
}

bool TextOpen(TextFileRec* file, const std::string& name)
{
    file->Handle = DosOpenRead(name);
    file->Pos = 0;
    file->Len = 0;
    file->Ended = false;
    file->Failed = false;
    return file->Handle >= 0;
}

bool TextAtEnd(TextFileRec* file)
{
    return PeekByte(file) < 0;
}

void TextReadLine(TextFileRec* file, std::string* line, size_t maxLen)
{
    line->clear();
    for (;;) {
        int c = PeekByte(file);
        if (c < 0)
            return;
        ++file->Pos;
        if (c == CarriageReturn) {
            if (PeekByte(file) == LineFeed)
                ++file->Pos;
            return;
        }
        if (line->size() < maxLen)
            line->push_back(static_cast<char>(c));
    }
}

void TextClose(TextFileRec* file)
{
    if (file->Handle >= 0)
        close(file->Handle);
    file->Handle = -1;
}
