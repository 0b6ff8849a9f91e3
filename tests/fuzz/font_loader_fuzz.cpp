// The font loader fuzz target: any bytes as a font file. A file that loads fills FontTable
// with its first FontBytes bytes.
#include "fontload/glyphin.h"
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <cstring>
#include <string>

int FuzzFontLoader(const uint8_t* data, size_t size)
{
    SetFuzzInput("font", data, size);
    ResetMachine();
    std::string name = FuzzScratchDir() + "FUZZ.FNT";
    WriteFuzzFile(name, data, size);
    std::memset(FontTable, 0xA5, sizeof FontTable);
    bool loaded = LoadFontFile(name);
    if (loaded && size < static_cast<size_t>(FontBytes))
        FuzzFinding("a file of " + std::to_string(size) + " bytes loads as a whole font");
    if (!loaded && size >= static_cast<size_t>(FontBytes))
        FuzzFinding("a file of " + std::to_string(size) + " bytes does not load");
    if (loaded && std::memcmp(FontTable, data, FontBytes) != 0)
        FuzzFinding("the loaded font is not the file's first bytes");
    return 0;
}
