/* The least a program on this machine's C library does for the benchmarks' start and load,
 * measured by peer_bench in the same run as the editors: linked statically, as scrivel is.
 *   floor_editor BYTES   starts, puts the terminal in raw mode, writes BYTES bytes of a first
 *                        screen, then reads keys: the printable ones make a file name, and
 *                        Enter reads that file whole into fresh memory (its pages faulted in
 *                        by the read), finds its line ends, and writes a screen of its first
 *                        lines. Nothing else: no line records, no redraw of what changed.
 * It ends when its input closes. Plain C library calls only: no C++ run time is pulled in. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

static void WriteAll(const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(1, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= (size_t)w;
    }
}

/* Reads the file whole and writes its first 24 lines as a screen; the count of lines last. */
static void Load(const char* name)
{
    int fd = open(name, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return;
    size_t size = (size_t)st.st_size;
    char* text = static_cast<char*>(malloc(size + 1));
    if (text == nullptr)
        return;
    size_t got = 0;
    while (got < size) {
        ssize_t r = read(fd, text + got, size - got);
        if (r <= 0)
            break;
        got += (size_t)r;
    }
    close(fd);
    size_t lines = 0;
    const char* shown[24];
    const char* p = text;
    const char* end = text + got;
    while (p < end) {
        const char* nl = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
        if (lines < 24)
            shown[lines] = p;
        ++lines;
        if (nl == nullptr)
            break;
        p = nl + 1;
    }
    char screen[4096];
    size_t n = 0;
    memcpy(screen, "\x1b[H\x1b[2J", 7);
    n = 7;
    for (size_t i = 0; i < lines && i < 24; ++i) {
        const char* nl = static_cast<const char*>(memchr(shown[i], '\n', (size_t)(end - shown[i])));
        size_t len = nl != nullptr ? (size_t)(nl - shown[i]) : (size_t)(end - shown[i]);
        if (len > 0 && shown[i][len - 1] == '\r')
            --len;
        if (len > 79)
            len = 79;
        memcpy(screen + n, shown[i], len);
        n += len;
        memcpy(screen + n, "\r\n", 2);
        n += 2;
    }
    n += (size_t)snprintf(screen + n, sizeof screen - n, "%zu lines", lines);
    WriteAll(screen, n);
    free(text);
}

int main(int argc, char** argv)
{
    struct termios t;
    if (tcgetattr(0, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(0, TCSANOW, &t);
    }
    long bytes = argc > 1 ? atol(argv[1]) : 600;
    if (bytes < 7)
        bytes = 7;
    char* first = static_cast<char*>(malloc((size_t)bytes));
    if (first == nullptr)
        return 1;
    memcpy(first, "\x1b[H\x1b[2J", 7);
    for (long i = 7; i < bytes; ++i)
        first[i] = (char)('a' + i % 26);
    WriteAll(first, (size_t)bytes);
    free(first);
    char name[4096];
    size_t len = 0;
    char c;
    while (read(0, &c, 1) == 1) {
        if (c == '\r' || c == '\n') {
            name[len] = 0;
            Load(name);
            len = 0;
        } else if (c >= ' ' && c < 127 && len + 1 < sizeof name) {
            name[len++] = c;
        }
    }
    return 0;
}
