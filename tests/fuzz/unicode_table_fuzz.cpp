// The ".UNI" fuzz target: glyphin's reader of the character table beside a font, on a real file.
// Half the inputs are any bytes: every code ends with its code page 437 character or one that
// the file named. The other half describe a table line by line (good lines in every line end,
// junk lines, long padding past the 16 KiB that are read), and the table read must be exactly
// the one the good lines give, the last line of a code winning.
#include "fontload/glyphin.h"
#include "fuzz/fuzz_targets.h"
#include "pc/machine/cp437.h"

#include <cstdio>
#include <string>

namespace {

constexpr size_t MostRead = 16384;

struct Table {
    char32_t Codes[256];
};

Table Cp437Table()
{
    Table t;
    for (int c = 0; c < 256; ++c)
        t.Codes[c] = Cp437Unicode[c];
    return t;
}

// Builds the file from the description; *want gets the table it must give.
std::string DescribedFile(FuzzBytes& in, Table* want)
{
    static const char* const Ends[] = {"\n", "\r\n", "\r"};
    static const char* const Junk[] = {"",        "#",           "200U+41", "300 U+41",
                                       "x U+1",   "65 U+0",      "65 U+",   "65  U+41",
                                       "65 u+41", "65 U+110000", "-1 U+41", "256 U+41"};
    std::string file;
    *want = Cp437Table();
    while (!in.Empty()) {
        uint8_t kind = in.Next();
        const char* end = Ends[(kind >> 4) % 3];
        switch (kind % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
            int code = in.Next();
            uint32_t value =
                (static_cast<uint32_t>(in.Next()) << 16 | in.Next() << 8 | in.Next()) % 0x110000;
            if (value == 0)
                value = 0x41;
            char line[32];
            std::snprintf(line, sizeof line, (kind & 0x80) ? "%d U+%x" : "%d U+%04X", code,
                          static_cast<unsigned>(value));
            file += line;
            file += end;
            // A line counts when its end lies within the bytes read.
            if (file.size() - (end[0] == '\r' && end[1] == '\n' ? 1 : 0) <= MostRead)
                want->Codes[code] = value;
            break;
        }
        case 4:
        case 5:
            file += Junk[in.Next() % std::size(Junk)];
            file += end;
            break;
        case 6: file += std::string(static_cast<size_t>(in.Next()) * 64 + 1, 'x') + end; break;
        default: file += end; break;
        }
    }
    return file;
}

} // namespace

int FuzzUnicodeTable(const uint8_t* data, size_t size)
{
    SetFuzzInput("unicode-table", data, size);
    if (size == 0)
        return 0;
    static const std::string font = FuzzScratchDir() + "TABLE.FNT";
    const std::string file = FuzzScratchDir() + "TABLE.UNI";
    Table got;
    if (data[0] & 1) {
        WriteFuzzFile(file, data + 1, size - 1);
        LoadUnicodeTable(font, got.Codes);
        for (int c = 0; c < 256; ++c) {
            char32_t u = got.Codes[c];
            if (u != Cp437Unicode[c] && (u == 0 || u > 0x10FFFF))
                FuzzFinding("code " + std::to_string(c) + " reads as " +
                            std::to_string(static_cast<uint32_t>(u)));
        }
        return 0;
    }
    FuzzBytes in{data + 1, size - 1};
    Table want;
    std::string bytes = DescribedFile(in, &want);
    WriteFuzzFile(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    LoadUnicodeTable(font, got.Codes);
    for (int c = 0; c < 256; ++c) {
        if (got.Codes[c] != want.Codes[c])
            FuzzFinding("code " + std::to_string(c) + " reads as " +
                        std::to_string(static_cast<uint32_t>(got.Codes[c])) + ", not " +
                        std::to_string(static_cast<uint32_t>(want.Codes[c])) + " (a file of " +
                        std::to_string(bytes.size()) + " bytes)");
    }
    return 0;
}
