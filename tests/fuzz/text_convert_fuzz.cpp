// The converter fuzz target: scrivel-text on a file of any bytes, one way or the other, with the
// Greek sample table, with code page 437 alone, or with a table that names the characters a
// text could lose (the byte-order mark, the line ends' neighbours, a code of code page 437's
// own). A conversion either fails, naming the line and column of the first character it cannot
// carry over (everything before it converts), and leaves the output file as it was; or it
// succeeds, and its output converts back to the input: byte for byte from a scrivel text, and
// from UTF-8 but for what UTF-8 may differ in (a leading byte-order mark, CR LF for LF).
#include "alphabet/program_dir.h"
#include "alphabet/unicode_table.h"
#include "alphabet/utf8.h"
#include "fuzz/fuzz_program.h"
#include "fuzz/fuzz_targets.h"
#include "textconv/text_converter.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

const std::string Bom = "\xEF\xBB\xBF";

// The scratch directory with GREEK.UNI, made as the build makes it from the sample's own
// table, and MINE.UNI, a table of this target's.
const std::string& ConvertDir()
{
    static bool made = false;
    const std::string& dir = FuzzTargetDir("text-convert");
    if (made)
        return dir;
    made = true;
    std::string why;
    UnicodeTableRec table;
    if (!ParseUnicodeTable(ReadFuzzFile(SCRIVEL_GREEK_TABLE), "greek.tbl", &table, &why))
        FuzzFinding("the Greek sample does not read: " + why);
    std::string greek = FormatUnicodeTable(table);
    WriteFuzzFile(dir + "GREEK.UNI", reinterpret_cast<const uint8_t*>(greek.data()), greek.size());
    // Code 128 takes U+00DF, so that code 225 (the same in code page 437) has none of its own.
    const std::string mine = "1 U+FEFF\n2 U+0391\n65 U+0042\n66 U+0041\n128 U+00DF\n9 U+2028\n";
    WriteFuzzFile(dir + "MINE.UNI", reinterpret_cast<const uint8_t*>(mine.data()), mine.size());
    return dir;
}

// Where "line L, column C: " of the message lies in the input: the byte offset of that
// character, or npos when the message names no such place.
size_t PlaceOfError(const std::string& err, const std::string& input, bool fromScrivel)
{
    size_t at = err.find("line ");
    if (at == std::string::npos)
        return std::string::npos;
    at += 5;
    long line = FuzzNumberAt(err, &at);
    if (line < 1 || err.compare(at, 9, ", column ") != 0)
        return std::string::npos;
    at += 9;
    long col = FuzzNumberAt(err, &at);
    if (col < 1 || err.compare(at, 2, ": ") != 0)
        return std::string::npos;
    size_t pos = 0;
    if (!fromScrivel && input.compare(0, 3, Bom) == 0)
        pos = 3;
    long l = 1, c = 1;
    while (l < line || c < col) {
        if (pos >= input.size())
            return std::string::npos;
        if (l == line && (input[pos] == '\r' || input[pos] == '\n'))
            return std::string::npos; // past the end of the line
        if (input[pos] == '\r' || input[pos] == '\n') {
            bool pair = input[pos] == '\r' && pos + 1 < input.size() && input[pos + 1] == '\n';
            pos += pair ? 2 : 1;
            ++l, c = 1;
            continue;
        }
        if (l == line)
            ++c;
        if (fromScrivel)
            ++pos;
        else
            (void)DecodeUtf8(input, &pos);
    }
    return pos < input.size() ? pos : std::string::npos;
}

// UTF-8 as it comes back from a scrivel text: LF line ends, one byte-order mark fewer.
std::string AsItComesBack(const std::string& utf8)
{
    std::string text = utf8.compare(0, 3, Bom) == 0 ? utf8.substr(3) : utf8;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out.push_back(text[i]);
    // A text that starts with the mark's own character keeps it behind a mark of its own.
    return out.compare(0, 3, Bom) == 0 ? Bom + out : out;
}

int Convert(bool toUtf8, const char* alphabet, const std::string& out, const std::string& in,
            std::string* err)
{
    std::vector<std::string> args = {toUtf8 ? "-u" : "--to-scrivel"};
    if (alphabet[0] != 0)
        args.insert(args.end(), {"-a", alphabet});
    args.insert(args.end(), {"-o", out, in});
    SetProgramDirForTest(ConvertDir());
    int code = RunFuzzProgram(TextConverterMain, args, err);
    SetProgramDirForTest("");
    return code;
}

} // namespace

int FuzzTextConvert(const uint8_t* data, size_t size)
{
    SetFuzzInput("text-convert", data, size);
    if (size == 0)
        return 0;
    static const char* const Alphabets[] = {"GREEK", "", "MINE", "greek"};
    const char* alphabet = Alphabets[data[0] % 4];
    bool toUtf8 = (data[0] & 4) != 0;
    bool outputThere = (data[0] & 8) != 0;
    const std::string& dir = ConvertDir();
    const std::string input = dir + "IN", output = dir + "OUT", back = dir + "BACK",
                      before = "what was there\r\n";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    WriteFuzzFile(input, data + 1, size - 1);
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    std::filesystem::remove(back, ignored);
    if (outputThere)
        WriteFuzzFile(output, reinterpret_cast<const uint8_t*>(before.data()), before.size());
    std::string err;
    int code = Convert(toUtf8, alphabet, output, input, &err);
    if (code != 0) {
        if (code != 1 || err.find("nothing was written") == std::string::npos)
            FuzzFinding("a failed conversion: exit " + std::to_string(code) + ": " + err);
        if (outputThere ? ReadFuzzFile(output) != before : FuzzFileExists(output))
            FuzzFinding("a failed conversion touched its output: " + err);
        size_t place = PlaceOfError(err, text, toUtf8);
        if (place == std::string::npos)
            FuzzFinding("a failed conversion names no character of the input: " + err);
        // Everything before the place converts.
        WriteFuzzFile(input, data + 1, place);
        std::filesystem::remove(output, ignored);
        if (Convert(toUtf8, alphabet, output, input, &err) != 0)
            FuzzFinding("the text before the place named does not convert: " + err);
        return 0;
    }
    std::string there = ReadFuzzFile(output);
    if (Convert(!toUtf8, alphabet, back, output, &err) != 0)
        FuzzFinding("a conversion's output does not convert back: " + err);
    std::string again = ReadFuzzFile(back);
    if (again != (toUtf8 ? text : AsItComesBack(text)))
        FuzzFinding(std::string("a text does not come back from ") +
                    (toUtf8 ? "UTF-8" : "a scrivel text") + " as it was (" +
                    std::to_string(text.size()) + " bytes, " + std::to_string(again.size()) +
                    " back)");
    return 0;
}
