#include "alphabet/key_sequences.h"

#include <map>
#include <set>

namespace {

std::map<std::string, uint8_t> Sequences;
// Every proper beginning of a sequence, from one key up.
std::set<std::string> DeadKeys;

} // namespace

void ClearKeySequences()
{
    Sequences.clear();
    DeadKeys.clear();
}

bool AddKeySequence(const std::string& keys, uint8_t code)
{
    auto found = Sequences.find(keys);
    if (found != Sequences.end()) {
        found->second = code;
        return true;
    }
    if (Sequences.size() >= MaxKeySequences)
        return false;
    Sequences.emplace(keys, code);
    for (size_t n = 1; n < keys.size(); ++n)
        DeadKeys.insert(keys.substr(0, n));
    return true;
}

size_t KeySequenceCount()
{
    return Sequences.size();
}

bool FindKeySequence(const std::string& keys, uint8_t* code)
{
    auto found = Sequences.find(keys);
    if (found == Sequences.end())
        return false;
    *code = found->second;
    return true;
}

bool IsDeadKeys(const std::string& keys)
{
    return DeadKeys.count(keys) != 0;
}

void ForEachKeySequence(void (*visit)(const std::string& keys, uint8_t code))
{
    for (const auto& [keys, code] : Sequences)
        visit(keys, code);
}
