/*
 * Turns one key press into a BIOS word from its arguments and constant tables alone, keeping no
 * state between calls. Letters are tried first, then the other character keys, the function keys,
 * a few keys with control codes of their own and last the cursor block. For character and function
 * keys Alt wins over Ctrl, and Ctrl over Shift.
 */
#include "pc/window/window_keys.h"

namespace {

struct KeyRow {
    uint8_t Scan;
    char Plain;
    char Shifted;
    uint8_t Ctrl;    // character with Ctrl, 0: none
    uint8_t AltScan; // scan code with Alt (character 0), 0: none
};

// clang-format off
// The main block of the US keyboard.
const KeyRow MainKeys[] = {
    {0x29, '`', '~', 0, 0x29},   {0x02, '1', '!', 0, 0x78},    {0x03, '2', '@', 0, 0x79},
    {0x04, '3', '#', 0, 0x7A},   {0x05, '4', '$', 0, 0x7B},    {0x06, '5', '%', 0, 0x7C},
    {0x07, '6', '^', 0x1E, 0x7D}, {0x08, '7', '&', 0, 0x7E},   {0x09, '8', '*', 0, 0x7F},
    {0x0A, '9', '(', 0, 0x80},   {0x0B, '0', ')', 0, 0x81},    {0x0C, '-', '_', 0x1F, 0x82},
    {0x0D, '=', '+', 0, 0x83},   {0x1A, '[', '{', 0x1B, 0x1A}, {0x1B, ']', '}', 0x1D, 0x1B},
    {0x2B, '\\', '|', 0x1C, 0x2B}, {0x27, ';', ':', 0, 0x27},  {0x28, '\'', '"', 0, 0x28},
    {0x33, ',', '<', 0, 0x33},   {0x34, '.', '>', 0, 0x34},    {0x35, '/', '?', 0, 0x35},
    {0x39, ' ', ' ', ' ', 0x39},
};
// clang-format on

constexpr char LetterRows[] = "qwertyuiopasdfghjklzxcvbnm";
// Runs in step with LetterRows: index 0 is q with 0x10, index 25 is m with 0x32.
constexpr uint8_t LetterScans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                   0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                   0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};

uint16_t Word(uint8_t scan, uint8_t ch)
{
    return static_cast<uint16_t>(scan << 8 | ch);
}

} // namespace

uint16_t BiosWordForKey(uint8_t scan, bool shift, bool ctrl, bool alt, bool caps)
{
    for (int i = 0; i < 26; ++i) {
        if (LetterScans[i] != scan)
            continue;
        char lower = LetterRows[i];
        if (alt)
            return Word(scan, 0);
        // Ctrl-C: 'c' - 'a' + 1 is 3, so the word is 0x2E03.
        if (ctrl)
            return Word(scan, static_cast<uint8_t>(lower - 'a' + 1));
        // Shift and Caps Lock cancel out: with both, the letter is lower case.
        bool upper = shift != caps;
        return Word(scan, static_cast<uint8_t>(upper ? lower - 32 : lower));
    }
    for (const KeyRow& key : MainKeys) {
        if (key.Scan != scan)
            continue;
        if (alt)
            return key.AltScan != 0 ? Word(key.AltScan, 0) : 0;
        if (ctrl) {
            // Tested ahead of the table, where a Ctrl entry of 0 means no word at all; 0x0300 is
            // still a word.
            if (scan == 0x03)
                return Word(0x03, 0); // Ctrl-2 gives NUL
            return key.Ctrl != 0 ? Word(scan, key.Ctrl) : 0;
        }
        return Word(scan, static_cast<uint8_t>(shift ? key.Shifted : key.Plain));
    }
    if (scan >= 0x3B && scan <= 0x44) { // F1..F10
        // F3 is 0x3D, so n is 2: Shift gives 0x56, Ctrl 0x60, Alt 0x6A.
        int n = scan - 0x3B;
        if (alt)
            return Word(static_cast<uint8_t>(0x68 + n), 0);
        if (ctrl)
            return Word(static_cast<uint8_t>(0x5E + n), 0);
        if (shift)
            return Word(static_cast<uint8_t>(0x54 + n), 0);
        return Word(scan, 0);
    }
    switch (scan) {
    case 0x01: return Word(0x01, 0x1B);
    case 0x0E: return alt ? Word(0x0E, 0) : ctrl ? Word(0x0E, 0x7F) : Word(0x0E, 0x08);
    // Shift is looked at first here, so Shift-Tab gives 0x0F00 even with Ctrl or Alt down.
    case 0x0F: return shift ? Word(0x0F, 0) : ctrl || alt ? 0 : Word(0x0F, 0x09);
    case 0x1C: return ctrl ? Word(0x1C, 0x0A) : Word(0x1C, 0x0D);
    default: break;
    }
    // The cursor block, with its Ctrl forms.
    if (ctrl) {
        // Up, Down, Insert and Delete are not listed, so with Ctrl they fall through to their
        // plain words below.
        switch (scan) {
        case 0x4B: return Word(0x73, 0);
        case 0x4D: return Word(0x74, 0);
        case 0x4F: return Word(0x75, 0);
        case 0x51: return Word(0x76, 0);
        case 0x47: return Word(0x77, 0);
        case 0x49: return Word(0x84, 0);
        default: break;
        }
    }
    switch (scan) {
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D:
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53: return Word(scan, 0);
    default: return 0;
    }
}
