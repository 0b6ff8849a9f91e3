// The character generator's file fuzz target, on a file of the process's own (never the user's).
// Any bytes as the file: what a display picks up from it is the power-on font, or, from a file
// of the right length and magic, exactly its glyphs and a character for every code. Then a font
// loaded through INT 10h with the input's glyphs, counts and table must come back whole from the
// file it was kept in.
#include "fuzz/fuzz_targets.h"
#include "pc/machine/chargen.h"
#include "pc/machine/cp437.h"
#include "pc/machine/default_font.h"
#include "pc/machine/video.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t GlyphBytes = 256 * 16;

bool PowerOnFontShown()
{
    if (std::memcmp(CharGenerator, DefaultFont, GlyphBytes) != 0)
        return false;
    for (int c = 0; c < 256; ++c)
        if (CharGenUnicode[c] != Cp437Unicode[c])
            return false;
    return true;
}

// The file's glyphs, read as a display reads them after any change.
void Reread()
{
    CharGenReset();
    (void)CharGenRefresh();
}

void CheckAnyFile(const uint8_t* data, size_t size)
{
    Reread();
    bool loaded = !PowerOnFontShown();
    // Magic, 4096 glyph bytes, 256 characters of four bytes: the only shape that loads.
    bool whole = size == 8 + GlyphBytes + 256 * 4 && std::memcmp(data, "SCRVCG01", 8) == 0;
    if (loaded && !whole)
        FuzzFinding("a file of " + std::to_string(size) + " bytes loads");
    if (loaded && std::memcmp(CharGenerator, data + 8, GlyphBytes) != 0)
        FuzzFinding("the glyphs shown are not the file's");
    for (int c = 0; c < 256; ++c)
        if (CharGenUnicode[c] > 0x10FFFF)
            FuzzFinding("code " + std::to_string(c) + " has no character");
}

void CheckRoundTrip(FuzzBytes& in)
{
    uint8_t glyphs[256 * 32];
    for (uint8_t& b : glyphs)
        b = in.Next();
    int count = in.Next() + (in.Next() & 1); // 0..256
    int first = in.Next() % 258;             // past the last code too
    int bytesPerGlyph = 1 + in.Next() % 33;  // 33 is more than any adapter takes
    char32_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = Cp437Unicode[(c + in.Next()) % 256];
    bool withTable = (in.Next() & 1) != 0;
    Reread();
    if (!BiosLoadUserFont(glyphs, count, first, bytesPerGlyph, 0, withTable ? table : nullptr))
        FuzzFinding("the font could not be kept");
    uint8_t shown[GlyphBytes];
    char32_t characters[256];
    std::memcpy(shown, CharGenerator, GlyphBytes);
    std::memcpy(characters, CharGenUnicode, sizeof characters);
    Reread();
    if (std::memcmp(shown, CharGenerator, GlyphBytes) != 0 ||
        std::memcmp(characters, CharGenUnicode, sizeof characters) != 0)
        FuzzFinding("the kept font does not come back as it was loaded");
}

} // namespace

int FuzzCharGenFile(const uint8_t* data, size_t size)
{
    SetFuzzInput("chargen-file", data, size);
    if (size == 0)
        return 0;
    static const std::string path = FuzzScratchDir() + "chargen";
    const char* before = std::getenv("SCRIVEL_CHARGEN");
    std::string saved = before != nullptr ? before : "";
    setenv("SCRIVEL_CHARGEN", path.c_str(), 1);
    if (data[0] & 1) {
        WriteFuzzFile(path, data + 1, size - 1);
        CheckAnyFile(data + 1, size - 1);
    } else {
        FuzzBytes in{data + 1, size - 1};
        CheckRoundTrip(in);
    }
    if (before != nullptr)
        setenv("SCRIVEL_CHARGEN", saved.c_str(), 1);
    else
        unsetenv("SCRIVEL_CHARGEN");
    CharGenReset();
    return 0;
}
