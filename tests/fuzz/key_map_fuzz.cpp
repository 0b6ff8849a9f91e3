// The key-map fuzz target: any bytes as SCRIVEL.MAP, half of them behind a good first line so
// that the entries are read; the tables must stay consistent whatever the file says.
#include "alphabet/key_map.h"
#include "alphabet/program_dir.h"
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <string>
#include <system_error>

int FuzzKeyMap(const uint8_t* data, size_t size)
{
    SetFuzzInput("keymap", data, size);
    if (size == 0)
        return 0;
    bool withHead = (data[0] & 1) != 0;
    static std::string dir;
    if (dir.empty()) {
        dir = FuzzScratchDir() + "keymap";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
    }
    std::string bytes = withHead ? "SCRIVEL.MAP\r\n" : "";
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    WriteFuzzFile(dir + "/" + KeyMapName, reinterpret_cast<const uint8_t*>(bytes.data()),
                  bytes.size());
    ResetMachine();
    SetProgramDirForTest(dir);
    LoadKeyMap();
    SetProgramDirForTest("");
    if (ActiveAlphabet != PlainAlphabet)
        FuzzFinding("the plain alphabet is not in force after LoadKeyMap");
    for (int slot = 1; slot <= 95; ++slot) {
        if (PlainAlphabet[slot] != slot + 31)
            FuzzFinding("plain alphabet slot " + std::to_string(slot) + " is not the identity");
    }
    for (int c = 0; c < 256; ++c) {
        char cls = CharClass[c];
        if (cls != LetterClass && cls != OtherClass && !(c == 32 && cls == BlankClass))
            FuzzFinding("CharClass[" + std::to_string(c) + "] is '" + std::string(1, cls) + "'");
        if (WordBreak[c] != (cls != LetterClass))
            FuzzFinding("WordBreak[" + std::to_string(c) + "] disagrees with its class");
    }
    return 0;
}
