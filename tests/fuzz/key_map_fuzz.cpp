// The key-map fuzz target: any bytes as SCRIVEL.MAP, half of them behind a good first line so
// that the entries are read; the tables must stay consistent whatever the file says. Then the
// same bytes are typed through the map in the special alphabet, dead keys and all.
#include "alphabet/dead_keys.h"
#include "alphabet/key_map.h"
#include "alphabet/key_sequences.h"
#include "alphabet/program_dir.h"
#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Keys typed from the input: at most this many.
constexpr size_t TypedKeys = 512;

// Every sequence has 2..MaxSequenceKeys keys, each a character key.
void CheckSequence(const std::string& keys, uint8_t code)
{
    (void)code;
    if (keys.size() < 2 || keys.size() > MaxSequenceKeys)
        FuzzFinding("a key sequence of " + std::to_string(keys.size()) + " keys");
    for (char k : keys) {
        if (static_cast<uint8_t>(k) < 32)
            FuzzFinding("a key sequence with the control key " + std::to_string(k));
    }
}

// The input's bytes as keys in the special alphabet, and Enter at the end: whatever waits as a
// dead key goes into the text before a command, and never more than a sequence's keys at once.
void TypeThroughTheMap(const uint8_t* data, size_t size)
{
    ActiveAlphabet = MappedAlphabet;
    ResetDeadKeys();
    for (size_t i = 0; i <= size && i < TypedKeys; ++i) {
        KeyCode k = i < size ? data[i] : EnterCode;
        bool command = false;
        std::string codes = KeyThroughMap(k, &command);
        if (codes.size() > MaxSequenceKeys)
            FuzzFinding("one key typed " + std::to_string(codes.size()) + " codes");
        if (command && DeadKeyWaits())
            FuzzFinding("a dead key still waits after the command " + std::to_string(k));
    }
    ActiveAlphabet = PlainAlphabet;
    ResetDeadKeys();
}

} // namespace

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
    if (KeySequenceCount() > MaxKeySequences)
        FuzzFinding("more key sequences than the table holds");
    ForEachKeySequence(CheckSequence);
    TypeThroughTheMap(data, size);
    return 0;
}
