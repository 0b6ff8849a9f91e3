#include "fontload/glyphin.h"

#include "alphabet/program_dir.h"
#include "pc/dos/dos_file.h"
#include "pc/machine/chargen.h"
#include "pc/machine/cp437.h"
#include "pc/machine/printable_name.h"
#include "pc/machine/program.h"
#include "pc/terminal/console_font.h"

#include <cstdlib>
#include <cstring>

uint8_t FontTable[FontBytes];

namespace {

// The character table that comes with the glyphs.
char32_t FontUnicode[256];
constexpr long UnicodeTableMax = 16384;

struct DosName {
    std::string Dir;  // up to and including the last "\", "/" or ":"
    std::string Name; // the name part
    std::string Ext;  // from the last dot after the directory part, dot included
};

DosName SplitDosName(const std::string& full)
{
    DosName parts;
    size_t dirEnd = full.find_last_of("\\/:");
    size_t nameStart = dirEnd == std::string::npos ? 0 : dirEnd + 1;
    parts.Dir = full.substr(0, nameStart);
    std::string rest = full.substr(nameStart);
    size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        parts.Name = rest;
    } else {
        parts.Name = rest.substr(0, dot);
        parts.Ext = rest.substr(dot);
    }
    return parts;
}

// Why a font file could not be loaded, in words.
std::string FontFileProblem(const std::string& name)
{
    long long size = -1;
    std::string problem = DosReadProblem(name, &size);
    if (!problem.empty())
        return problem;
    if (size < FontBytes)
        return "too short: " + std::to_string(size) + " bytes, a font has " +
               std::to_string(FontBytes);
    return "cannot be read";
}

constexpr char Usage[] = "Usage : GLYPHIN filename.ext\n";

constexpr char Help[] =
    "Loads a font of 256 glyphs of 8x16 pixels (the first 4096 bytes of the file) for\n"
    "scrivel's displays. \".FNT\" is added to a name without an extension; a name without a\n"
    "directory is taken from the directory that holds glyphin.\n"
    "\n"
    "Exit status: 0 when the font was loaded; 1 when it was not (a wrong number of\n"
    "parameters, a font file that cannot be loaded, a font that cannot be kept).\n";

} // namespace

void LoadUnicodeTable(const std::string& fontName, char32_t table[256])
{
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[c];
    DosName parts = SplitDosName(fontName);
    int handle = DosOpenRead(parts.Dir + parts.Name + ".UNI");
    if (handle < 0)
        return;
    // A table is a few kilobytes; whatever lies beyond is not read.
    std::string text(UnicodeTableMax, '\0');
    long done = 0;
    while (done < UnicodeTableMax) {
        long n = DosRead(handle, text.data() + done, static_cast<size_t>(UnicodeTableMax - done));
        if (n <= 0)
            break;
        done += n;
    }
    // A longer file is cut after its last whole line: a line cut short would name another
    // character.
    char more = 0;
    bool longer = done == UnicodeTableMax && DosRead(handle, &more, 1) == 1;
    (void)DosClose(handle);
    text.resize(static_cast<size_t>(done));
    if (longer)
        text.resize(text.find_last_of("\r\n") + 1); // none: npos + 1 is 0
    // Lines end in LF, CR or both: the table may come from either world.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(space + 1, 2, "U+") != 0)
            continue;
        char* stop = nullptr;
        long code = std::strtol(line.c_str(), &stop, 10);
        unsigned long uni = std::strtoul(line.c_str() + space + 3, nullptr, 16);
        if (stop == line.c_str() || code < 0 || code > 255 || uni == 0 || uni > 0x10FFFF)
            continue;
        table[code] = static_cast<char32_t>(uni);
    }
}

bool LoadFontFile(const std::string& name)
{
    int handle = DosOpenRead(name);
    if (handle < 0)
        return false;
    long done = 0;
    while (done < FontBytes) {
        long n = DosRead(handle, FontTable + done, static_cast<size_t>(FontBytes - done));
        if (n <= 0)
            break;
        done += n;
    }
    (void)DosClose(handle);
    return done == FontBytes;
}

bool LoadFontBios()
{
    CharGenRefresh();
    FontUnicode[255] = CharGenUnicode[255]; // code 255 keeps what it had, glyph and character
    bool kept = BiosLoadUserFont(FontTable, 255, 0, 16, 0, FontUnicode);
    // On a Linux virtual console the console's own font takes the glyphs too.
    (void)LoadConsoleFont(FontTable, 255);
    return kept;
}

int GlyphinMain(int argc, char** argv)
{
    WriteStdout("GLYPHIN v2.0\n\n");
    if (argc != 2) {
        WriteStdout(std::string("Wrong number of parameters.\n") + Usage);
        return 1;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        WriteStdout(std::string(Usage) + Help);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
        return 0;
    // Quirk kept from the PC: the name is taken as typed; a bare name comes
    // from glyphin's own directory, and ".FNT" is added when there is no
    // extension. Real paths are not cut to the PC's lengths.
    std::string name = argv[1];
    DosName parts = SplitDosName(name);
    if (parts.Ext.empty())
        name = parts.Dir + parts.Name + ".FNT";
    if (parts.Dir.empty())
        name = ProgramDir() + name;
    if (LoadFontFile(name)) {
        LoadUnicodeTable(name, FontUnicode);
        if (!LoadFontBios()) {
            // The PC's adapter always takes a font; ours keeps it in a file, which may fail.
            std::string where = CharGenPath();
            WriteStdout("Font " + PrintableName(parts.Name) +
                        " could not be kept for the displays" +
                        (where.empty() ? std::string() : " in " + PrintableName(where)) + ": " +
                        PrintableName(CharGenKeepFailure()) + ".\n");
            return 1;
        }
        WriteStdout("Font " + PrintableName(parts.Name) + " loaded.\n");
    } else {
        WriteStdout("Error loading fontfile " + PrintableName(name) + " (" + FontFileProblem(name) +
                    ")\n");
        return 1;
    }
    return 0;
}
