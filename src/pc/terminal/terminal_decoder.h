#pragma once
// The terminal's input bytes turned into what the PC keyboard BIOS and the mouse driver give:
// key events with their BIOS word (scan code high, character low) and shift flags, mouse
// reports in cells with the button state, pasted text, and the terminal's answers to our
// queries. The decoder is a pure function of the byte stream and its own record.
// Rules for callers:
// - Feed every byte read from the terminal, in order, through DecodeTerminalBytes.
// - When TerminalDecoderWaiting is true after a feed, the bytes held may be a lone Esc (or
//   the start of a sequence): feed more within the Esc wait, or call FlushTerminalDecoder
//   when it runs out, which delivers them as keys. (The device's wait and the figures it
//   was chosen from are in terminal_device.h: keys arrive whole in one read behind tmux and
//   ssh; only a sequence split before us needs the wait.)
// - Unknown or broken sequences are dropped; nothing in them becomes a key.

#include "pc/machine/char_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Mouse reports name cells 1..MaxMouseCell (1-based); a report beyond them, or with a number
// too long to be one, is dropped: no terminal is that large.
constexpr int MaxMouseCell = 9999;

enum class TerminalEventKind : uint8_t {
    Key,         // Scan, BiosKey, Shift
    Mouse,       // MouseCol, MouseRow, MouseButtons: a press, release or move into a new cell
    Wheel,       // Wheel: the mouse wheel turned by that many steps (positive toward the user)
    Paste,       // Chars: a run of pasted characters; PasteEnded on the last run of a paste
    NoCode,      // Chars: a character typed that has no code in the decoder's table
    KittyAnswer, // the terminal speaks the kitty keyboard protocol (answer to CSI ? u)
    DeviceAnswer // primary device attributes (answer to CSI c)
};

struct TerminalEvent {
    TerminalEventKind Kind;
    uint8_t Scan;          // port-60h make code of the key
    uint16_t BiosKey;      // scan << 8 | character; character 0 for extended keys
    uint8_t Shift;         // BIOS shift flags while the key is down
    int MouseCol;          // 0-based cell
    int MouseRow;          // 0-based cell
    uint16_t MouseButtons; // MouseLeftButton | MouseRightButton, after the report
    int Wheel;             // Wheel: steps, positive toward the user (down)
    // Pasted characters, line ends as CR, a byte that is no character as PastedByte + byte
    // (paste.h); or the one character typed that has no code.
    std::u32string Chars;
    bool PasteEnded; // this run ends the paste
};

// A key that the terminal's own terminfo entry names in a form the decoder does not know
// (terminal_keys.h builds them): its bytes and the key event they give.
struct TerminalKeyRec {
    std::string Bytes;
    TerminalEvent Key;
};

struct TerminalDecoderRec {
    bool Utf8 = true;          // the terminal sends UTF-8 (else 8-bit characters or meta)
    std::string Held;          // bytes of an unfinished sequence or character
    bool InPaste = false;      // between CSI 200 ~ and CSI 201 ~
    bool PasteLastCR = false;  // the last pasted byte was CR (an LF after it is dropped)
    uint16_t MouseButtons = 0; // button state after the last report
    int MouseCol = -1;         // cell of the last report; -1 before the first
    int MouseRow = -1;
    // The codes of the characters typed beyond ASCII: the table in force (char_codes.h), which
    // the decoder's owner keeps up to date; code page 437 after a reset.
    CharCodesRec Codes = Cp437Codes();
    // The keys of the terminal's own entry, looked up where a sequence gave no key; asked for
    // the first time one comes (so that no start pays for reading them), and kept by the owner
    // for the decoder's life. The owner sets it after a reset; null: none.
    const std::vector<TerminalKeyRec>* (*ExtraKeys)() = nullptr;
    int PrefixMods = 0; // Esc before a key sequence: Alt, while that sequence is decoded
};

void ResetTerminalDecoder(TerminalDecoderRec* d, bool utf8);

// Decodes bytes, appending the events they complete to *out.
void DecodeTerminalBytes(TerminalDecoderRec* d, const char* bytes, size_t n,
                         std::vector<TerminalEvent>* out);

// True when held bytes wait for more (a possible lone Esc or an unfinished character).
[[nodiscard]] bool TerminalDecoderWaiting(const TerminalDecoderRec* d);

// The Esc wait ran out: the held bytes are keys as they stand (Esc, Alt forms, meta bytes).
void FlushTerminalDecoder(TerminalDecoderRec* d, std::vector<TerminalEvent>* out);

// A paste whose end marker never came (the terminal fell silent inside it): the bytes held
// are the paste's last text, and the paste ends; the keys after it are keys again.
void EndTerminalPaste(TerminalDecoderRec* d, std::vector<TerminalEvent>* out);

// The BIOS key event for a key given as a Unicode code point or control code and xterm
// modifier bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); false when the PC keyboard has no such key.
[[nodiscard]] bool BiosKeyForCharacter(uint32_t code, int modifiers, TerminalEvent* key);
