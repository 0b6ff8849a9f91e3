#include "alphabet/dead_keys.h"

#include "alphabet/key_map.h"
#include "alphabet/key_sequences.h"

namespace {

// The dead keys typed so far, waiting for the key that ends their sequence.
std::string Waiting;

bool IsCharacterKey(KeyCode k)
{
    return k >= 32 && k <= 255 && k != DelCode;
}

// What keys type when no key after them completes a sequence: their own sequence's code, else
// the accent of all but the last one and then the last one's own code.
std::string AccentOf(const std::string& keys)
{
    uint8_t code = 0;
    if (keys.size() >= 2 && FindKeySequence(keys, &code))
        return std::string(1, static_cast<char>(code));
    uint8_t last = static_cast<uint8_t>(keys.back());
    std::string first = keys.substr(0, keys.size() - 1);
    return (first.empty() ? std::string() : AccentOf(first)) +
           std::string(1, static_cast<char>(TranslateChar(last)));
}

// A character key with no dead key before it.
std::string FreshKey(uint8_t key)
{
    std::string keys(1, static_cast<char>(key));
    if (IsDeadKeys(keys)) {
        Waiting = keys;
        return std::string();
    }
    return std::string(1, static_cast<char>(TranslateChar(key)));
}

} // namespace

std::string KeyThroughMap(KeyCode k, bool* command)
{
    *command = !IsCharacterKey(k);
    if (*command)
        return TakeDeadKeys();
    uint8_t key = static_cast<uint8_t>(k);
    if (ActiveAlphabet != MappedAlphabet)
        return TakeDeadKeys() + static_cast<char>(TranslateChar(key));
    if (Waiting.empty())
        return FreshKey(key);
    std::string keys = Waiting + static_cast<char>(key);
    uint8_t code = 0;
    if (IsDeadKeys(keys)) {
        Waiting = keys;
        return std::string();
    }
    if (FindKeySequence(keys, &code)) {
        Waiting.clear();
        return std::string(1, static_cast<char>(code));
    }
    std::string accent = TakeDeadKeys();
    if (key == ' ')
        return accent;
    return accent + FreshKey(key);
}

std::string TakeDeadKeys()
{
    if (Waiting.empty())
        return std::string();
    std::string accent = AccentOf(Waiting);
    Waiting.clear();
    return accent;
}

bool DeadKeyWaits()
{
    return !Waiting.empty();
}

void ResetDeadKeys()
{
    Waiting.clear();
}
