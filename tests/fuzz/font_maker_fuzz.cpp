// The font maker fuzz target: scrivel-font on a table of Unicode characters and a font, both
// files of the input's bytes, the font read as a unifont ".hex" file or, when it starts so, as
// BDF. The input up to its first NUL is the table and the rest the font; an input without a
// NUL is the font alone, with a table that names one code or none. scrivel-font must end with
// either both files made, a font of 4096 bytes and the table it was given, or a message that
// names a line of the file it stopped at and no file made.
#include "alphabet/unicode_table.h"
#include "fontmake/font_maker.h"
#include "fuzz/fuzz_program.h"
#include "fuzz/fuzz_targets.h"

#include <filesystem>
#include <string>
#include <system_error>

int FuzzFontMaker(const uint8_t* data, size_t size)
{
    SetFuzzInput("font-maker", data, size);
    if (size == 0)
        return 0;
    const std::string& dir = FuzzTargetDir("font-maker");
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t nul = bytes.find('\0');
    std::string table = data[0] & 1 ? "65 U+0041\n" : "";
    std::string font = bytes;
    if (nul != std::string::npos) {
        table = bytes.substr(0, nul);
        font = bytes.substr(nul + 1);
    }
    const std::string tablePath = dir + "TABLE.TBL", fontPath = dir + "FONT.HEX",
                      made = dir + "MADE";
    WriteFuzzFile(tablePath, reinterpret_cast<const uint8_t*>(table.data()), table.size());
    WriteFuzzFile(fontPath, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    std::error_code ignored;
    std::filesystem::remove(made + ".FNT", ignored);
    std::filesystem::remove(made + ".UNI", ignored);
    std::vector<std::string> args = {"-o", made, tablePath, fontPath};
    if (data[0] & 2)
        args.push_back(fontPath); // a second font, searched after the first
    std::string err;
    int code = RunFuzzProgram(FontMakerMain, args, &err);
    if (code == 0) {
        if (!FuzzFileExists(made + ".FNT") || ReadFuzzFile(made + ".FNT").size() != 4096)
            FuzzFinding("the font made is not 4096 bytes");
        UnicodeTableRec given, written;
        std::string why;
        if (!ParseUnicodeTable(table, "given", &given, &why) ||
            !ParseUnicodeTable(ReadFuzzFile(made + ".UNI"), "written", &written, &why))
            FuzzFinding("a table read by scrivel-font does not read again: " + why);
        for (int c = 0; c < 256; ++c)
            if (given.Char[c] != written.Char[c])
                FuzzFinding("code " + std::to_string(c) + " of the table made differs");
        return 0;
    }
    if (code != 1)
        FuzzFinding("scrivel-font ends with " + std::to_string(code) + ": " + err);
    if (FuzzFileExists(made + ".FNT") || FuzzFileExists(made + ".UNI"))
        FuzzFinding("scrivel-font failed and made a file: " + err);
    // The message names the file and its line.
    size_t at = err.find(" line ");
    bool named = err.compare(0, 14, "scrivel-font: ") == 0 && at != std::string::npos &&
                 (err.compare(14, tablePath.size(), tablePath) == 0 ||
                  err.compare(14, fontPath.size(), fontPath) == 0);
    at += 6;
    if (!named || FuzzNumberAt(err, &at) < 1)
        FuzzFinding("scrivel-font's message names no line: " + err);
    return 0;
}
