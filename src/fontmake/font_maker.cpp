#include "fontmake/font_maker.h"

#include "fontmake/font_make.h"
#include "pc/dos/whole_file.h"
#include "pc/machine/printable_name.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char Usage[] = "usage: scrivel-font [-o NAME] TABLE FONT...\n"
                     "Makes NAME.FNT and NAME.UNI from the Unicode table TABLE (lines \"code "
                     "U+XXXX\")\n"
                     "and fonts in GNU Unifont .hex or BDF form, searched in the order given.\n"
                     "NAME is the table's own name in capitals, in the current directory, unless "
                     "-o gives it.\n";

// The message, with the control characters of the names in it as "?".
void Complain(const std::string& text)
{
    std::fprintf(stderr, "scrivel-font: %s\n", PrintableName(text).c_str());
}

// "data/runes.tbl" gives "RUNES": the table's name without directory and extension.
std::string NameOfTable(const std::string& table)
{
    size_t slash = table.rfind('/');
    std::string name = table.substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

struct CommandLineRec {
    std::string Output;
    std::string Table;
    std::vector<std::string> Fonts;
};

bool ParseCommandLine(int argc, char** argv, CommandLineRec* cmd)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "-o" || arg == "--output") && i + 1 < argc)
            cmd->Output = argv[++i];
        else if (arg.rfind("--output=", 0) == 0)
            cmd->Output = arg.substr(9);
        else if (arg.size() > 1 && arg[0] == '-')
            return false;
        else
            files.push_back(arg);
    }
    if (files.size() < 2)
        return false;
    cmd->Table = files[0];
    cmd->Fonts.assign(files.begin() + 1, files.end());
    if (cmd->Output.empty())
        cmd->Output = NameOfTable(cmd->Table);
    return !cmd->Output.empty();
}

} // namespace

int FontMakerMain(int argc, char** argv)
{
    CommandLineRec cmd;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (!ParseCommandLine(argc, argv, &cmd)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::string text, error;
    UnicodeTableRec table;
    if (!ReadWholeFile(cmd.Table, &text, &error) ||
        !ParseUnicodeTable(text, cmd.Table, &table, &error)) {
        Complain(error);
        return 1;
    }
    std::vector<GlyphSetRec> sets(cmd.Fonts.size());
    std::vector<const GlyphSetRec*> fonts;
    for (size_t i = 0; i < cmd.Fonts.size(); ++i) {
        if (!ReadWholeFile(cmd.Fonts[i], &text, &error) ||
            !ReadGlyphSource(text, cmd.Fonts[i], &sets[i], &error)) {
            Complain(error);
            return 1;
        }
        fonts.push_back(&sets[i]);
    }
    uint8_t font[FontFileBytes];
    std::vector<std::string> notes;
    if (!MakeFont(table, cmd.Table, fonts, font, &notes, &error)) {
        Complain(error);
        return 1;
    }
    for (const std::string& note : notes)
        Complain("note: " + note);
    std::string fontBytes(reinterpret_cast<const char*>(font), FontFileBytes);
    if (!ReplaceFile(cmd.Output + ".FNT", fontBytes, &error) ||
        !ReplaceFile(cmd.Output + ".UNI", FormatUnicodeTable(table), &error)) {
        Complain(error);
        return 1;
    }
    return 0;
}
