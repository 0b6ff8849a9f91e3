#include "pc/dos/whole_file.h"

#include "pc/dos/dos_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More links than this in a row is a loop (the kernel's own limit).
constexpr int MaxLinkHops = 40;
// How many temporary names are tried before giving up.
constexpr int TempNameTries = 100;

int RenameFaults = 0;

// The file a path names in the end: symbolic links are followed, also to a target that does not
// exist yet, so that the link stays and its target is replaced.
std::string FollowLinks(std::string path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buf[4096];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
            return path;
        std::string target(buf, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (target[0] != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = target;
    }
    return path;
}

bool Rename(const std::string& from, const std::string& to)
{
    if (RenameFaults > 0 && --RenameFaults == 0) {
        errno = EIO;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string Reason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// The message for input past the limit.
std::string TooLarge(const std::string& shown, size_t limit)
{
    return "cannot read " + shown + ": it is larger than " + std::to_string(limit >> 20) +
           " MiB, the most this program reads";
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error, size_t limit)
{
    bool standardInput = path == "-";
    std::string shown = standardInput ? std::string("standard input") : path;
    // A name is opened without waiting (a FIFO would wait for a writer) and read only when it
    // is a regular file: a device such as /dev/zero never ends.
    int fd = standardInput ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = Reason("cannot open", path);
        return false;
    }
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    std::string refusal;
    if (!standardInput && known && S_ISDIR(st.st_mode))
        refusal = "cannot read " + path + ": it is a directory";
    else if (!standardInput && (!known || !S_ISREG(st.st_mode)))
        refusal = "cannot read " + path + ": it is not a regular file";
    else if (known && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
        refusal = TooLarge(shown, limit);
    else if (!standardInput && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = Reason("cannot read", path);
    if (!refusal.empty()) {
        if (!standardInput)
            close(fd);
        *error = refusal;
        return false;
    }
    bytes->clear();
    if (known && S_ISREG(st.st_mode))
        bytes->reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    bool good = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = Reason("cannot read", shown);
            good = false;
        }
        if (n <= 0)
            break;
        // A file that grows while it is read, or a pipe without end, stops at the limit.
        if (bytes->size() + static_cast<size_t>(n) > limit) {
            *error = TooLarge(shown, limit);
            good = false;
            break;
        }
        bytes->append(buf, static_cast<size_t>(n));
    }
    if (!standardInput)
        close(fd);
    if (!good)
        std::string().swap(*bytes);
    return good;
}

bool WriteStandardOutput(const std::string& bytes, std::string* error)
{
    if (!DosWrite(1, bytes.data(), bytes.size())) {
        *error = Reason("cannot write", "standard output");
        return false;
    }
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error)
{
    std::string target = FollowLinks(path);
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    struct stat st;
    int mode = DosNewFileMode(); // a new file's: 0666 less the umask
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = "cannot replace " + target +
                     (S_ISDIR(st.st_mode) ? ": it is a directory" : ": it is not a regular file");
            return false;
        }
        mode = static_cast<int>(st.st_mode & 07777);
    }
    std::string temp;
    int fd = -1;
    // A private file under a name nobody can foresee, never through a link planted there; it
    // gets the file's permission bits once it is complete.
    for (int i = 0; i < TempNameTries && fd < 0; ++i) {
        temp = DosRandomName((slash == std::string::npos ? "" : dir) + "." + base + ".", ".tmp");
        fd = DosCreateNew(temp.c_str(), 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = Reason("cannot create a file in", dir);
        return false;
    }
    errno = 0;
    bool good = DosWrite(fd, bytes.data(), bytes.size());
    if (!good && errno == 0)
        errno = ENOSPC; // a write that the disk took only in part
    if (!good)
        *error = Reason("cannot write", temp);
    if (good && !DosSetFileMode(fd, mode)) {
        *error = Reason("cannot give the permission bits to", temp);
        good = false;
    }
    if (good && !DosCommit(fd)) {
        if (errno == 0)
            errno = EIO;
        *error = Reason("cannot put on the disk", temp);
        good = false;
    }
    if (!DosClose(fd) && good) {
        *error = Reason("cannot close", temp);
        good = false;
    }
    if (good && !Rename(temp, target)) {
        *error = Reason("cannot rename the new file to", target);
        good = false;
    }
    if (!good) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    (void)DosCommitDir(target); // the rename is done; a directory that cannot commit keeps it
    return true;
}

void ReplaceFailRename(int nth)
{
    RenameFaults = nth;
}
