#include "pc/dos/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t CtrlZ = 26;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
// More links than this in a row is a loop (the kernel's own limit).
constexpr int MaxLinkHops = 40;

int FaultCountdown[static_cast<int>(DosFault::Count)] = {};

// True when an injected fault makes this call of the service fail.
bool FaultFires(DosFault service)
{
    int& n = FaultCountdown[static_cast<int>(service)];
    if (n <= 0)
        return false;
    return --n == 0;
}

// A write past a file-size limit must fail like a full disk, not end the
// program, so the signal the kernel sends for it is ignored from the first
// file created on.
void IgnoreFileSizeSignal()
{
    static bool ignored = false;
    if (!ignored) {
        signal(SIGXFSZ, SIG_IGN);
        ignored = true;
    }
}

std::string ReadLink(const std::string& path)
{
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

// Finds an entry of dir named like `part`: the exact spelling first, then the one spelling
// that differs only in case. Returns the spelling to use; where several spellings differ from
// the one typed only in case and none is spelled so, *others (when given) gets them all.
std::string MatchComponent(const std::string& dir, const std::string& part,
                           std::vector<std::string>* others)
{
    std::string exact = dir + part;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0)
        return part;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return part;
    std::vector<std::string> found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0)
            found.emplace_back(e->d_name);
    }
    closedir(d);
    if (found.empty())
        return part;
    std::sort(found.begin(), found.end());
    if (found.size() > 1 && others != nullptr && others->empty())
        *others = found;
    return found.front();
}

// An injected fault fails as a full disk does.
bool FaultFiresAsFullDisk(DosFault service)
{
    if (!FaultFires(service))
        return false;
    errno = ENOSPC;
    return true;
}

// Random letters and digits in the DosRandomLength characters before name[end], from the
// kernel's random source, which allocates nothing and may be asked in a signal handler.
void FillRandomSuffix(char* name, size_t end)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t noise[32] = {};
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) < 0) {
        // No random source: the time and the process still make a name nobody can plant ahead.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t v = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 32;
        for (uint8_t& b : noise) {
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<uint8_t>(v >> 56);
        }
    }
    for (size_t k = 0; k < DosRandomLength && k < end; ++k)
        name[end - 1 - k] = Alphabet[noise[k] % (sizeof Alphabet - 1)];
}

// The first CR of the size bytes at p, or null. Lines are short: they are searched 32 bytes at
// a time without the start-up of the general search, and the few bytes left one by one.
const uint8_t* FindCarriageReturn(const uint8_t* p, size_t size)
{
    const uint8_t* end = p + size;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(static_cast<char>(CarriageReturn));
    auto crsIn = [cr](const uint8_t* piece) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    };
    for (const uint8_t* stop = p + size / 32 * 32; p != stop; p += 32) {
        unsigned found = crsIn(p) | crsIn(p + 16) << 16;
        if (found != 0)
            return p + __builtin_ctz(found);
    }
    if (end - p >= 16) {
        unsigned found = crsIn(p);
        if (found != 0)
            return p + __builtin_ctz(found);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == CarriageReturn)
            return p;
    }
    return nullptr;
}

bool ReadMore(TextFileRec* file)
{
    if (file->Ended)
        return false;
    ssize_t n = -1;
    if (!FaultFires(DosFault::Read)) {
        do {
            n = read(file->Handle, file->Buf, TextBufferBytes);
        } while (n < 0 && errno == EINTR);
    } else {
        errno = EIO;
    }
    if (n <= 0) {
        file->Ended = true;
        file->Failed = n < 0;
        file->Error = n < 0 ? errno : 0;
        return false;
    }
    file->Pos = 0;
    file->Len = n;
    const auto* ctrlZ = static_cast<const uint8_t*>(std::memchr(file->Buf, CtrlZ, n));
    file->CtrlZAt = ctrlZ != nullptr ? ctrlZ - file->Buf : n;
    return true;
}

// A Ctrl-Z at Pos ends the file; where it stood is kept, so that what follows it can be told.
void EndAtCtrlZ(TextFileRec* file)
{
    file->Ended = true;
    file->CtrlZMet = true;
    file->AfterCtrlZ = file->Pos + 1;
    file->Pos = file->Len;
}

// The next byte without taking it; -1 at the end of the file.
int PeekByte(TextFileRec* file)
{
    if (file->Pos >= file->Len && !ReadMore(file))
        return -1;
    uint8_t c = file->Buf[file->Pos];
    if (c == CtrlZ) {
        EndAtCtrlZ(file);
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

namespace {

std::string ResolvePath(const std::string& dosName, std::vector<std::string>* others)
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
                path += MatchComponent(path, part, others);
            if (slash < name.size())
                path += '/';
        }
        pos = slash + 1;
    }
    return path;
}

} // namespace

std::string DosPath(const std::string& dosName)
{
    return ResolvePath(dosName, nullptr);
}

bool DosNameAmbiguous(const std::string& dosName, std::vector<std::string>* spellings)
{
    spellings->clear();
    (void)ResolvePath(dosName, spellings);
    return !spellings->empty();
}

std::string DosTrueName(const std::string& dosName)
{
    std::string path = DosPath(dosName);
    for (int hop = 0; !path.empty() && hop < MaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target = ReadLink(path);
        if (target.empty())
            return path;
        size_t slash = path.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = target;
    }
    return path;
}

int DosOpenRead(const std::string& name)
{
    std::string path = DosPath(name);
    if (path.empty())
        return -1;
    // Only a regular file is read: opening a FIFO would wait for a writer, and a device
    // such as /dev/zero never ends. O_NONBLOCK keeps the open itself from waiting.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int reason = errno;
        if (S_ISDIR(st.st_mode))
            reason = EISDIR;
        else if (!S_ISREG(st.st_mode))
            reason = DosNotRegularFile;
        close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

int DosCreate(const std::string& name)
{
    IgnoreFileSizeSignal();
    std::string path = DosPath(name);
    if (path.empty() || FaultFiresAsFullDisk(DosFault::Create))
        return -1;
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int DosCreateNew(const char* name, int mode)
{
    IgnoreFileSizeSignal();
    if (FaultFiresAsFullDisk(DosFault::Create))
        return -1;
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode < 0 ? 0666 : mode));
    if (fd >= 0 && mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        int reason = errno;
        close(fd);
        unlink(name);
        errno = reason;
        return -1;
    }
    return fd;
}

int DosCreateUnique(char* name, size_t end, int mode)
{
    for (int i = 0; i < UniqueNameTries; ++i) {
        FillRandomSuffix(name, end);
        int fd = DosCreateNew(name, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string DosRandomName(const std::string& stem, const std::string& tail)
{
    std::string name = stem + std::string(DosRandomLength, 'X');
    FillRandomSuffix(name.data(), name.size());
    return name + tail;
}

int DosNewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<int>(0666 & ~mask);
}

namespace {

DosFileId IdentityOfStat(const struct stat& st)
{
    DosFileId id{};
    id.Exists = true;
    id.Device = static_cast<uint64_t>(st.st_dev);
    id.Inode = static_cast<uint64_t>(st.st_ino);
    id.Size = static_cast<int64_t>(st.st_size);
    id.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

DosFileId DosIdentityOf(const std::string& name)
{
    std::string path = DosPath(name);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return DosFileId{};
    return IdentityOfStat(st);
}

DosFileId DosHandleIdentity(int handle)
{
    struct stat st;
    if (fstat(handle, &st) != 0)
        return DosFileId{};
    return IdentityOfStat(st);
}

bool DosSameFile(const DosFileId& a, const DosFileId& b)
{
    return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}

bool DosSameVersion(const DosFileId& a, const DosFileId& b)
{
    if (!a.Exists || !b.Exists)
        return a.Exists == b.Exists;
    return DosSameFile(a, b) && a.Size == b.Size && a.ModifiedNs == b.ModifiedNs;
}

bool DosDeleteNew(const char* name)
{
    return unlink(name) == 0;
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
    if (FaultFiresAsFullDisk(DosFault::Write))
        return false;
    while (size > 0) {
        ssize_t n = write(handle, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC; // the disk took none of it
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool DosCommit(int handle)
{
    if (FaultFiresAsFullDisk(DosFault::Commit))
        return false;
    int r;
    do {
        r = fsync(handle);
    } while (r != 0 && errno == EINTR);
    // Some special files cannot be committed; that is no failure of the data.
    return r == 0 || errno == EINVAL || errno == EROFS;
}

bool DosClose(int handle)
{
    bool faulty = FaultFiresAsFullDisk(DosFault::Close);
    // The handle is gone after close whatever it says, so it is never retried.
    bool closed = close(handle) == 0 || errno == EINTR;
    if (faulty)
        errno = ENOSPC;
    return closed && !faulty;
}

bool DosCommitDir(const std::string& name)
{
    std::string path = DosPath(name);
    if (path.empty() || FaultFiresAsFullDisk(DosFault::CommitDir))
        return false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int r;
    do {
        r = fsync(fd);
    } while (r != 0 && errno == EINTR);
    bool ok = r == 0 || errno == EINVAL || errno == EROFS;
    close(fd);
    return ok;
}

int DosGetFileMode(const std::string& name)
{
    std::string path = DosPath(name);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool DosSetFileMode(int handle, int mode)
{
    return fchmod(handle, static_cast<mode_t>(mode)) == 0;
}

bool DosTakeOwnerOf(int handle, const std::string& name)
{
    std::string path = DosPath(name);
    struct stat want, have;
    if (path.empty() || stat(path.c_str(), &want) != 0 || fstat(handle, &have) != 0)
        return false;
    if (want.st_uid == have.st_uid && want.st_gid == have.st_gid)
        return true;
    if (fchown(handle, want.st_uid, want.st_gid) == 0)
        return true;
    // A user keeps at least the group, where it is one of the user's.
    if (want.st_gid != have.st_gid)
        (void)fchown(handle, static_cast<uid_t>(-1), want.st_gid);
    return false;
}

bool DosFileExists(const std::string& name)
{
    std::string path = DosPath(name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string DosReadProblem(const std::string& name, long long* size)
{
    *size = -1;
    std::string path = DosPath(name);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return errno == EACCES ? "cannot be reached: permission denied" : "not found";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (access(path.c_str(), R_OK) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    *size = static_cast<long long>(st.st_size);
    return std::string();
}

bool DosRegularFile(const std::string& name)
{
    std::string path = DosPath(name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosFileWritable(const std::string& name)
{
    std::string path = DosPath(name);
    return !path.empty() && access(path.c_str(), W_OK) == 0;
}

bool DosRename(const std::string& from, const std::string& to)
{
    std::string a = DosPath(from), b = DosPath(to);
    if (a.empty() || b.empty() || FaultFiresAsFullDisk(DosFault::Rename))
        return false;
    return rename(a.c_str(), b.c_str()) == 0;
}

DosLinkResult DosLink(const std::string& from, const std::string& to)
{
    std::string a = DosPath(from), b = DosPath(to);
    if (a.empty() || b.empty() || FaultFiresAsFullDisk(DosFault::Link))
        return DosLinkResult::Failed;
    int& noLink = FaultCountdown[static_cast<int>(DosFault::NoLink)];
    if (noLink == 1)
        return DosLinkResult::Unsupported;
    if (noLink > 1)
        --noLink;
    if (link(a.c_str(), b.c_str()) == 0)
        return DosLinkResult::Linked;
    switch (errno) {
    case EEXIST: return DosLinkResult::NameTaken;
    case EPERM:
    case EOPNOTSUPP:
    case EMLINK:
    case EXDEV:
    case ENOSYS: return DosLinkResult::Unsupported;
    default: return DosLinkResult::Failed;
    }
}

bool DosDelete(const std::string& name)
{
    std::string path = DosPath(name);
    if (path.empty() || FaultFiresAsFullDisk(DosFault::Delete))
        return false;
    return unlink(path.c_str()) == 0;
}

bool DosGetCurDir(std::string* dir)
{
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()) == nullptr)
        return false;
    *dir = buf.data();
    return true;
}

bool DosCurrentDirInto(char* buf, size_t size)
{
    return getcwd(buf, size) != nullptr && buf[0] == '/';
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
    file->Buf = nullptr;
    file->Pos = 0;
    file->Len = 0;
    file->CtrlZAt = 0;
    file->Ended = false;
    file->Failed = false;
    file->Error = 0;
    file->CtrlZMet = false;
    file->AfterCtrlZ = 0;
    if (file->Handle < 0) {
        file->Error = errno;
        return false;
    }
    file->Buf = static_cast<uint8_t*>(std::malloc(TextBufferBytes));
    if (file->Buf == nullptr) {
        close(file->Handle);
        file->Handle = -1;
        return false;
    }
    return true;
}

int64_t TextFileBytes(const TextFileRec* file)
{
    struct stat st;
    if (fstat(file->Handle, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

bool TextAtEnd(TextFileRec* file)
{
    return PeekByte(file) < 0;
}

size_t TextTakeShortLines(TextFileRec* file, size_t maxLen, TextLineSpan* spans, size_t room)
{
    const uint8_t* start = file->Buf + file->Pos;
    const uint8_t* end = file->Buf + file->Len;
    const uint8_t* ctrlZ = file->Buf + file->CtrlZAt;
    size_t taken = 0;
    while (taken < room) {
        auto left = static_cast<size_t>(end - start);
        const uint8_t* cr = FindCarriageReturn(start, std::min(left, maxLen + 1));
        if (cr == nullptr || cr + 1 >= end || cr > ctrlZ)
            break;
        spans[taken++] = {start, static_cast<size_t>(cr - start)};
        start = cr + (cr[1] == LineFeed ? 2 : 1);
    }
    file->Pos = start - file->Buf;
    return taken;
}

void TextReadLine(TextFileRec* file, std::string* line, size_t maxLen)
{
    line->clear();
    for (;;) {
        if (file->Pos >= file->Len && !ReadMore(file))
            return;
        // The buffered bytes up to the first CR or Ctrl-Z go to the line in one piece.
        const uint8_t* start = file->Buf + file->Pos;
        const uint8_t* end = file->Buf + file->Len;
        const auto* cr = static_cast<const uint8_t*>(
            std::memchr(start, CarriageReturn, static_cast<size_t>(end - start)));
        const uint8_t* stop = cr != nullptr ? cr : end;
        const auto* ctrlZ = static_cast<const uint8_t*>(
            std::memchr(start, CtrlZ, static_cast<size_t>(stop - start)));
        if (ctrlZ != nullptr)
            stop = ctrlZ;
        size_t n = static_cast<size_t>(stop - start);
        size_t taken = std::min(n, maxLen - line->size());
        line->append(reinterpret_cast<const char*>(start), taken);
        file->Pos += static_cast<long>(taken);
        if (taken < n)
            return; // a full line: the rest of it is the next one
        if (stop == end)
            continue;
        if (*stop == CtrlZ) {
            file->Pos = stop - file->Buf;
            EndAtCtrlZ(file);
            return;
        }
        ++file->Pos;
        if (PeekByte(file) == LineFeed)
            ++file->Pos;
        return;
    }
}

bool TextMoreAfterCtrlZ(TextFileRec* file)
{
    if (!file->CtrlZMet)
        return false;
    for (long i = file->AfterCtrlZ; i < file->Len; ++i)
        if (file->Buf[i] != CtrlZ)
            return true;
    // The rest of the file, a piece at a time, until a byte that is not a Ctrl-Z.
    for (;;) {
        ssize_t n = read(file->Handle, file->Buf, TextBufferBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        file->Len = 0;
        file->Pos = 0;
        for (ssize_t i = 0; i < n; ++i)
            if (file->Buf[i] != CtrlZ)
                return true;
    }
}

void TextClose(TextFileRec* file)
{
    if (file->Handle >= 0)
        close(file->Handle);
    file->Handle = -1;
    std::free(file->Buf);
    file->Buf = nullptr;
}

void DosFailCall(DosFault service, int nth)
{
    FaultCountdown[static_cast<int>(service)] = nth;
}

void DosClearFaults()
{
    for (int& n : FaultCountdown)
        n = 0;
}
