#pragma once
// The fuzz targets: each takes one input of any bytes, runs one part of the programs on it and
// checks what must hold afterwards. A finding (a broken rule, a command that never stops
// waiting) is reported by FuzzFinding, which ends the process, so both the GoogleTest driver and
// libFuzzer see it. Each returns 0.

#include <cstddef>
#include <cstdint>
#include <string>

// Random keys, mouse actions, menus and answers on the headless editor, with a small heap and
// files in a scratch directory; the editor invariants after every main-loop pass.
int FuzzEditor(const uint8_t* data, size_t size);
// LoadKeyMap on a key-map file of the bytes (half of them behind a good first line).
int FuzzKeyMap(const uint8_t* data, size_t size);
// ReadTextFile on a file of the bytes, against the text-file reading rules.
int FuzzTextReader(const uint8_t* data, size_t size);
// glyphin's LoadFontFile on a font file of the bytes.
int FuzzFontLoader(const uint8_t* data, size_t size);
// The terminal decoder on the bytes, fed whole and in pieces: the same events either way.
int FuzzTerminalDecoder(const uint8_t* data, size_t size);
// glyphin's reader of the ".UNI" character table beside a font, on a file of the bytes.
int FuzzUnicodeTable(const uint8_t* data, size_t size);
// The character generator's file on the bytes, and the round trip of a loaded font through it.
int FuzzCharGenFile(const uint8_t* data, size_t size);
// DosPath and the file services on a typed DOS name, in a tree of known files.
int FuzzDosName(const uint8_t* data, size_t size);
// Frames rendered by the terminal writer into libvterm: the emulator must show every frame.
int FuzzTerminalWriter(const uint8_t* data, size_t size);
// scrivel-text reading an alphabet's ".UNI" table by its name, and converting with it.
int FuzzTextTable(const uint8_t* data, size_t size);
// scrivel-text both ways on a file of the bytes: whole or nothing, and back as it was.
int FuzzTextConvert(const uint8_t* data, size_t size);
// scrivel-font on a table and a ".hex" or BDF font of the bytes.
int FuzzFontMaker(const uint8_t* data, size_t size);

// Every target by the name its libFuzzer executable and its kept corpus go by.
struct FuzzTargetRec {
    const char* Name;
    int (*Run)(const uint8_t* data, size_t size);
};
extern const FuzzTargetRec FuzzTargets[];
extern const size_t FuzzTargetCount;

// The input being run, kept so that a finding can save it for a rerun.
void SetFuzzInput(const char* target, const uint8_t* data, size_t size);
// Says what broke, saves the input as fuzz-finding-<target>.bin in the directory the process
// started in, and aborts.
[[noreturn]] void FuzzFinding(const std::string& what);

// The process's own scratch directory (created on first use, removed at exit), with a trailing
// "/". Targets make their own subdirectories in it.
const std::string& FuzzScratchDir();
// Replaces the file's contents with the bytes; a finding when it cannot.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);

// Reads an input byte by byte; past its end every byte reads as 0.
struct FuzzBytes {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    bool Empty() const { return At >= Size; }
    uint8_t Next() { return At < Size ? Data[At++] : 0; }
};
