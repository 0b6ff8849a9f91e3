// The converter's table fuzz target: scrivel-text reading an alphabet's ".UNI" file by its name
// beside the program, as "-a TABLE" finds it. Half the inputs are any bytes: a table that reads
// keeps its own rules (each code once, each character to one code, printable characters, the
// same table once written out and read again), one that does not names a line of the file. The
// other half describe a table line by line (good lines in every form and line end, comments,
// lines broken in known ways, codes or characters named twice), and the table read, or the line
// it stops at, must be exactly the one the description gives. Either way scrivel-text itself
// then converts every code the table names and must give those characters, or, when the table
// is bad, say so by the line and write nothing.
#include "alphabet/program_dir.h"
#include "alphabet/unicode_table.h"
#include "alphabet/utf8.h"
#include "fuzz/fuzz_program.h"
#include "fuzz/fuzz_targets.h"
#include "textconv/text_converter.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace {

bool Printable(uint32_t ch)
{
    return ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F) && !(ch >= 0xD800 && ch <= 0xDFFF) &&
           ch <= 0x10FFFF;
}

// What a described table must read as: its codes, or the line where reading stops.
struct ExpectRec {
    UnicodeTableRec Table = {};
    int BadLine = 0;
};

// Builds the table's text from the description, stopping after its first bad line.
std::string DescribedTable(FuzzBytes& in, ExpectRec* want)
{
    static const char* const Ends[] = {"\n", "\r\n", "\r"};
    static const char* const Blanks[] = {" ", "\t", "  ", " \t "};
    static const char* const Broken[] = {
        "x U+41",   "65",    "65 U+",   "256 U+41", "65 U+110000", "$1G U+41",
        "65 U+41x", "65 AB", "-1 U+41", "$ U+41",   "65 U+-41",    "1000000000000 U+41"};
    static const char* const Quiet[] = {"", "#", "# 65 U+41", "   ", "\t# x", "#65 U+FFFFFFFF"};
    std::string text;
    std::set<uint32_t> given;
    const char* lastEnd = "\n";
    for (int lineNo = 1; !in.Empty(); ++lineNo) {
        uint8_t kind = in.Next();
        std::string line;
        bool bad = false;
        switch (kind % 8) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            int code = in.Next();
            uint8_t form = in.Next();
            uint32_t ch = (static_cast<uint32_t>(in.Next()) << 8 | in.Next()) % 0x110000;
            if (form & 0x80)
                ch = ch * 17 % 0x110000; // reaches the planes above the first
            char buf[64];
            if (form & 1)
                std::snprintf(buf, sizeof buf, form & 2 ? "$%02X" : "$%x", code);
            else
                std::snprintf(buf, sizeof buf, form & 2 ? "%03d" : "%d", code);
            line = buf;
            line += Blanks[form >> 2 & 3];
            bool asItself = (form & 0x10) && ch > 0x20 && Printable(ch);
            if (asItself) {
                AppendUtf8(&line, ch);
            } else {
                std::snprintf(buf, sizeof buf, form & 0x20 ? "u+%x" : "U+%04X", ch);
                line += buf;
            }
            if (form & 0x40)
                line += " a comment";
            bad = !Printable(ch) || want->Table.Line[code] != 0 || given.count(ch) != 0;
            if (!bad) {
                want->Table.Char[code] = ch;
                want->Table.Line[code] = lineNo;
                given.insert(ch);
            }
            break;
        }
        case 5:
            line = Broken[in.Next() % std::size(Broken)];
            bad = true;
            break;
        default: line = Quiet[in.Next() % std::size(Quiet)]; break;
        }
        const char* end = Ends[(kind >> 4) % 3];
        // A lone CR and then an empty line's LF would read as one line end.
        if (line.empty() && lastEnd[0] == '\r' && lastEnd[1] == 0 && end[0] == '\n')
            end = "\r";
        text += line + end;
        lastEnd = end;
        if (bad) {
            want->BadLine = lineNo;
            break;
        }
    }
    return text;
}

// "NAME line N: ..." gives N; 0 when the message does not start so.
int LineOfError(const std::string& error, const std::string& name)
{
    std::string head = name + " line ";
    if (error.compare(0, head.size(), head) != 0)
        return 0;
    size_t pos = head.size();
    long n = FuzzNumberAt(error, &pos);
    return n > 0 && error.compare(pos, 2, ": ") == 0 ? static_cast<int>(n) : 0;
}

int LinesIn(const std::string& text)
{
    int n = 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++n;
    return n;
}

// The rules every table that reads keeps.
void CheckTable(const UnicodeTableRec& table, int lines)
{
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) {
        if (table.Line[c] == 0) {
            if (table.Char[c] != 0)
                FuzzFinding("code " + std::to_string(c) + " has a character but no line");
            continue;
        }
        if (table.Line[c] < 0 || table.Line[c] > lines)
            FuzzFinding("code " + std::to_string(c) + " was named on line " +
                        std::to_string(table.Line[c]) + " of " + std::to_string(lines));
        if (!Printable(table.Char[c]))
            FuzzFinding("code " + std::to_string(c) + " has an unprintable character");
        if (!seen.insert(table.Char[c]).second)
            FuzzFinding("two codes have the character of code " + std::to_string(c));
    }
    UnicodeTableRec again;
    std::string error;
    if (!ParseUnicodeTable(FormatUnicodeTable(table), "again", &again, &error))
        FuzzFinding("the table written out does not read: " + error);
    for (int c = 0; c < 256; ++c)
        if (again.Char[c] != table.Char[c] || (again.Line[c] != 0) != (table.Line[c] != 0))
            FuzzFinding("code " + std::to_string(c) + " changes when written out and read again");
}

} // namespace

int FuzzTextTable(const uint8_t* data, size_t size)
{
    SetFuzzInput("text-table", data, size);
    if (size == 0)
        return 0;
    const std::string& dir = FuzzTargetDir("text-table");
    const std::string path = dir + "TABLE.UNI";
    std::string text;
    ExpectRec want;
    if (data[0] & 1) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        FuzzBytes in{data + 1, size - 1};
        text = DescribedTable(in, &want);
    }
    WriteFuzzFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());

    UnicodeTableRec table;
    std::string error;
    bool read = ParseUnicodeTable(text, path, &table, &error);
    int badLine = read ? 0 : LineOfError(error, path);
    if (!read && (badLine == 0 || badLine > LinesIn(text)))
        FuzzFinding("a bad table's message names no line of it: " + error);
    if (read)
        CheckTable(table, LinesIn(text));
    if (!(data[0] & 1)) {
        if (badLine != want.BadLine)
            FuzzFinding("the table stops at line " + std::to_string(badLine) + ", not " +
                        std::to_string(want.BadLine) + ": " + error);
        for (int c = 0; read && c < 256; ++c)
            if (table.Char[c] != want.Table.Char[c] || table.Line[c] != want.Table.Line[c])
                FuzzFinding("code " + std::to_string(c) + " reads wrong");
    }

    // scrivel-text with the table: every code it names, one line.
    std::string codes, utf8;
    for (int c = 0; read && c < 256; ++c)
        if (table.Line[c] != 0) {
            codes.push_back(static_cast<char>(c));
            AppendUtf8(&utf8, table.Char[c]);
        }
    // A text that starts with the byte-order mark's character gets a mark in front of it.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.insert(0, "\xEF\xBB\xBF");
    const std::string input = dir + "IN.TXT", output = dir + "OUT.TXT";
    codes += "\r\n";
    utf8 += "\n";
    WriteFuzzFile(input, reinterpret_cast<const uint8_t*>(codes.data()), codes.size());
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    SetProgramDirForTest(dir);
    std::string err;
    int code =
        RunFuzzProgram(TextConverterMain,
                       {"-u", "-a", data[0] & 2 ? "table" : "TABLE", "-o", output, input}, &err);
    SetProgramDirForTest("");
    bool lineEndNamed = read && (table.Line[10] != 0 || table.Line[13] != 0);
    if (read && !lineEndNamed) {
        if (code != 0)
            FuzzFinding("scrivel-text refuses a good table: " + err);
        if (ReadFuzzFile(output) != utf8)
            FuzzFinding("scrivel-text gives other characters than the table names");
        return 0;
    }
    if (code != 1 || FuzzFileExists(output))
        FuzzFinding("scrivel-text takes a bad table: exit " + std::to_string(code));
    if (err.find(path + " line ") == std::string::npos)
        FuzzFinding("scrivel-text's message names no line of the table: " + err);
    return 0;
}
