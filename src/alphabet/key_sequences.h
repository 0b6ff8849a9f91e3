#pragma once
// The key sequences of the key map: two or more keys in a row that type one code, as a dead key
// and the key after it do. Every key that begins a longer sequence is a dead key, and so is
// every such beginning of several keys. Rules for callers:
// - Filled by the key-map reader at start-up (ClearKeySequences first), read-only afterwards.
// - A sequence is the keys as typed, 2..MaxSequenceKeys of them, each a character 32..255.

#include <cstdint>
#include <string>

constexpr size_t MaxSequenceKeys = 8;
// More distinct sequences than this make the key map bad at the line that adds one more.
constexpr size_t MaxKeySequences = 4096;

void ClearKeySequences();
// The keys type code; a later call for the same keys wins. False, with nothing added, when the
// table is full.
[[nodiscard]] bool AddKeySequence(const std::string& keys, uint8_t code);
[[nodiscard]] size_t KeySequenceCount();

// The code the keys type, when they are a sequence of the map.
[[nodiscard]] bool FindKeySequence(const std::string& keys, uint8_t* code);
// True when a longer sequence begins with keys: they wait for the next key.
[[nodiscard]] bool IsDeadKeys(const std::string& keys);
// Calls visit for every sequence, in the order of their keys.
void ForEachKeySequence(void (*visit)(const std::string& keys, uint8_t code));
