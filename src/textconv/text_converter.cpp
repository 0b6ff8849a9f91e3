#include "textconv/text_converter.h"

#include "alphabet/program_dir.h"
#include "alphabet/utf8.h"
#include "pc/dos/dos_file.h"
#include "pc/dos/whole_file.h"
#include "pc/machine/printable_name.h"
#include "textconv/text_convert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char Usage[] =
    "usage: scrivel-text -u|-s [-a ALPHABET] [-o OUTPUT] [INPUT]\n"
    "  -u, --to-utf8     a scrivel text to UTF-8 (CR LF line ends become LF)\n"
    "  -s, --to-scrivel  UTF-8 to a scrivel text (LF or CR LF become CR LF)\n"
    "  -a, --alphabet    the alphabet's Unicode table: a path, or a name beside the program;\n"
    "                    \".UNI\" is added to a name without an extension. Without it, code\n"
    "                    page 437.\n"
    "  -o, --output      the file to write; standard output without it or for \"-\"\n"
    "  -r, --replace     CHAR (one character, or U+XXXX) in the place of every character that\n"
    "                    has no code (or code without a character of its own); without it\n"
    "                    nothing is written then, and every one of them is named\n"
    "INPUT is a file, or standard input without it or for \"-\".\n";

struct CommandLineRec {
    int Direction = 0; // 'u' or 's'
    std::string Alphabet;
    std::string Output = "-";
    std::string Input = "-";
    char32_t Replacement = 0; // -r: 0 for none
};

// The character of -r: one character in UTF-8, or U+XXXX; 0 when it is neither.
char32_t ReplacementOf(const std::string& arg)
{
    if (arg.size() > 2 && (arg[0] == 'U' || arg[0] == 'u') && arg[1] == '+') {
        char* end = nullptr;
        unsigned long v = std::strtoul(arg.c_str() + 2, &end, 16);
        return *end == 0 && v > 0 && v <= 0x10FFFF ? static_cast<char32_t>(v) : 0;
    }
    size_t pos = 0;
    long ch = DecodeUtf8(arg, &pos);
    return ch > 0 && pos == arg.size() ? static_cast<char32_t>(ch) : 0;
}

bool ParseCommandLine(int argc, char** argv, CommandLineRec* cmd)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "-u" || arg == "--to-utf8" || arg == "-s" || arg == "--to-scrivel") {
            int direction = arg == "-u" || arg == "--to-utf8" ? 'u' : 's';
            if (cmd->Direction != 0 && cmd->Direction != direction)
                return false;
            cmd->Direction = direction;
        } else if ((arg == "-a" || arg == "--alphabet") && hasValue) {
            cmd->Alphabet = argv[++i];
        } else if ((arg == "-o" || arg == "--output") && hasValue) {
            cmd->Output = argv[++i];
        } else if ((arg == "-r" || arg == "--replace") && hasValue) {
            cmd->Replacement = ReplacementOf(argv[++i]);
            if (cmd->Replacement == 0)
                return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            cmd->Input = arg;
            ++inputs;
        }
    }
    return cmd->Direction != 0 && inputs <= 1 && !cmd->Output.empty();
}

// Where the alphabet's table is: beside the program unless a directory is named, ".UNI" added to
// a name without an extension, as glyphin finds a font; the name's case does not matter where the
// file exists.
std::string TablePath(const std::string& alphabet)
{
    std::string path = BesideProgram(alphabet, ".UNI");
    std::string found = DosPath(path);
    return found.empty() ? path : found;
}

bool LoadAlphabet(const std::string& alphabet, AlphabetRec* result, std::string* error)
{
    if (alphabet.empty())
        return BuildAlphabet(nullptr, "code page 437", result, error);
    std::string path = TablePath(alphabet);
    std::string text;
    UnicodeTableRec table;
    return ReadWholeFile(path, &text, error) && ParseUnicodeTable(text, path, &table, error) &&
           BuildAlphabet(&table, path, result, error);
}

// The message, with the control characters of the names in it as "?".
int Fail(const std::string& text)
{
    std::fprintf(stderr, "scrivel-text: %s\n", PrintableName(text).c_str());
    return 1;
}

// The whole story of what had no code, line by line, shown as safely as the message.
void TellStory(const std::string& story)
{
    size_t start = 0;
    while (start < story.size()) {
        size_t end = story.find('\n', start);
        std::string line = story.substr(start, end - start);
        std::fprintf(stderr, "%s\n", PrintableName(line).c_str());
        start = end == std::string::npos ? story.size() : end + 1;
    }
}

} // namespace

int TextConverterMain(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    CommandLineRec cmd;
    if (!ParseCommandLine(argc, argv, &cmd)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    AlphabetRec alphabet;
    std::string in, out, error;
    if (!LoadAlphabet(cmd.Alphabet, &alphabet, &error))
        return Fail(error);
    if (!ReadWholeFile(cmd.Input, &in, &error))
        return Fail(error);
    if (cmd.Direction == 's' && cmd.Replacement != 0 &&
        alphabet.CodeOf.find(cmd.Replacement) == alphabet.CodeOf.end())
        return Fail("the replacement " + ShownCharacter(cmd.Replacement) + " has no code in " +
                    alphabet.Name + "; nothing was written");
    MissingReportRec missing;
    bool converted = cmd.Direction == 'u'
                         ? ScrivelToUtf8(alphabet, in, &out, &error, cmd.Replacement, &missing)
                         : Utf8ToScrivel(alphabet, in, &out, &error, cmd.Replacement, &missing);
    std::string inputName = cmd.Input == "-" ? "standard input" : cmd.Input;
    if (!converted) {
        Fail(inputName + " " + error + "; nothing was written");
        TellStory(MissingStory(missing, alphabet, 0));
        return 1;
    }
    bool written =
        cmd.Output == "-" ? WriteStandardOutput(out, &error) : ReplaceFile(cmd.Output, out, &error);
    if (!written)
        return Fail(error);
    if (missing.Total > 0)
        TellStory(MissingStory(missing, alphabet, cmd.Replacement));
    return 0;
}
