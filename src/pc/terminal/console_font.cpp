#include "pc/terminal/console_font.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ConsoleGlyphs = 256;
constexpr int GlyphRows = 16;
// The console's font data keeps 32 pixel rows a glyph, used or not.
constexpr int ConsoleGlyphRows = 32;
// What a read of the current font makes room for: 512 glyphs up to 32 pixels wide.
constexpr unsigned ReadMaxGlyphs = 512;
constexpr unsigned ReadMaxWidth = 32;

int SystemIoctl(int fd, unsigned long request, void* arg)
{
    return ioctl(fd, request, arg);
}

// The console's current font as 256 glyphs of 8x16: its leftmost 8 pixels and
// top 16 rows. Leaves `font` alone when the font cannot be read.
void ReadConsoleFont(int fd, uint8_t* font)
{
    unsigned rowBytes = (ReadMaxWidth + 7) / 8;
    std::vector<uint8_t> data(ReadMaxGlyphs * ConsoleGlyphRows * rowBytes);
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = ReadMaxWidth;
    op.height = ConsoleGlyphRows;
    op.charcount = ReadMaxGlyphs;
    op.data = data.data();
    if (ConsoleIoctl(fd, KDFONTOP, &op) != 0 || op.width == 0 || op.width > ReadMaxWidth ||
        op.height > ConsoleGlyphRows || op.charcount > ReadMaxGlyphs)
        return;
    rowBytes = (op.width + 7) / 8;
    unsigned glyphs = op.charcount < ConsoleGlyphs ? op.charcount : ConsoleGlyphs;
    unsigned rows = op.height < GlyphRows ? op.height : GlyphRows;
    for (unsigned c = 0; c < glyphs; ++c)
        for (unsigned y = 0; y < GlyphRows; ++y)
            font[c * GlyphRows + y] =
                y < rows ? data[(c * ConsoleGlyphRows + y) * rowBytes] : uint8_t{0};
}

} // namespace

int (*ConsoleIoctl)(int fd, unsigned long request, void* arg) = SystemIoctl;

bool LoadConsoleFont(const uint8_t* glyphs, int count)
{
    const char* setting = std::getenv("SCRIVEL_CONSOLE");
    if (setting != nullptr && std::strcmp(setting, "none") == 0)
        return false;
    const char* name = isatty(1) ? ttyname(1) : nullptr;
    if (name != nullptr && IsVirtualConsoleName(name))
        return SetConsoleFont(1, glyphs, count);
    if (access("/dev/tty0", W_OK) != 0)
        return false;
    int fd = open("/dev/tty0", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = SetConsoleFont(fd, glyphs, count);
    close(fd);
    return ok;
}

bool SetConsoleFont(int fd, const uint8_t* glyphs, int count)
{
    if (count < 0)
        count = 0;
    if (count > ConsoleGlyphs)
        count = ConsoleGlyphs;
    uint8_t font[ConsoleGlyphs * GlyphRows] = {};
    if (count < ConsoleGlyphs)
        ReadConsoleFont(fd, font);
    std::memcpy(font, glyphs, static_cast<size_t>(count) * GlyphRows);
    std::vector<uint8_t> data(ConsoleGlyphs * ConsoleGlyphRows, 0);
    for (int c = 0; c < ConsoleGlyphs; ++c)
        std::memcpy(&data[static_cast<size_t>(c) * ConsoleGlyphRows], &font[c * GlyphRows],
                    GlyphRows);
    console_font_op op{};
    op.op = KD_FONT_OP_SET;
    op.width = 8;
    op.height = GlyphRows;
    op.charcount = ConsoleGlyphs;
    op.data = data.data();
    return ConsoleIoctl(fd, KDFONTOP, &op) == 0;
}

bool IsVirtualConsoleName(const char* name)
{
    const char prefix[] = "/dev/tty";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0)
        return false;
    const char* digits = name + sizeof prefix - 1;
    if (*digits == 0)
        return false;
    for (const char* p = digits; *p != 0; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}
