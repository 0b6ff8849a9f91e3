// The terminal decoder: every key of the PC keyboard that the editor reads, in the forms
// terminals send them, plus mouse reports, pastes, answers and broken input.
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/terminal/terminal_decoder.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The editor's KeyCode for a BIOS word: the character, or 256 + the scan code.
int KeyCodeOf(uint16_t bios)
{
    return (bios & 0xFF) != 0 ? (bios & 0xFF) : 256 + (bios >> 8);
}

std::vector<TerminalEvent> DecodeAll(const std::string& bytes, bool utf8 = true)
{
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, utf8);
    std::vector<TerminalEvent> out;
    DecodeTerminalBytes(&d, bytes.data(), bytes.size(), &out);
    FlushTerminalDecoder(&d, &out);
    return out;
}

std::vector<int> KeyCodes(const std::vector<TerminalEvent>& events)
{
    std::vector<int> codes;
    for (const TerminalEvent& e : events)
        if (e.Kind == TerminalEventKind::Key)
            codes.push_back(KeyCodeOf(e.BiosKey));
    return codes;
}

struct KeyCase {
    const char* what;
    const char* bytes;
    int code; // KeyCode of Part of the editor; 0: no key at all
};

// clang-format off
const KeyCase KeyCases[] = {
    {"Tab",                  "\t",              9},
    {"Enter",                "\r",              13},
    {"Backspace as DEL",     "\x7f",            8},
    {"Backspace as BS",      "\x08",            8},
    {"Alt-Backspace, Esc DEL", "\x1b\x7f",        270},
    {"Alt-Backspace, Esc BS",  "\x1b\x08",        270},
    {"Alt-Backspace kitty",  "\x1b[127;3u",     270},
    {"Esc after the wait",   "\x1b",            27},
    {"Esc in kitty form",    "\x1b[27u",        27},
    {"Shift-Tab",            "\x1b[Z",          271},
    {"Shift-Tab kitty",      "\x1b[9;2u",       271},
    {"Shift-Tab mok",        "\x1b[27;2;9~",    271},
    {"Ctrl-Enter kitty",     "\x1b[13;5u",      10},
    {"Ctrl-Enter mok",       "\x1b[27;5;13~",   10},
    {"Ctrl-A kitty",         "\x1b[97;5u",      1},
    {"Ctrl-Z kitty",         "\x1b[122;5u",     26},
    {"Ctrl-Space",           "",                259},
    {"F1 SS3",               "\x1bOP",          315},
    {"F1 CSI",               "\x1b[11~",        315},
    {"F1 Linux console",     "\x1b[[A",         315},
    {"F2",                   "\x1bOQ",          316},
    {"F3",                   "\x1bOR",          317},
    {"F4",                   "\x1bOS",          318},
    {"F5",                   "\x1b[15~",        319},
    {"F6",                   "\x1b[17~",        320},
    {"F7",                   "\x1b[18~",        321},
    {"F8",                   "\x1b[19~",        322},
    {"F9",                   "\x1b[20~",        323},
    {"F10",                  "\x1b[21~",        324},
    {"Shift-F1",             "\x1b[1;2P",       340},
    {"Shift-F1 old SS3",     "\x1bO2P",         340},
    {"Shift-F5",             "\x1b[15;2~",      344},
    {"Shift-F10",            "\x1b[21;2~",      349},
    {"Ctrl-F1",              "\x1b[1;5P",       350},
    {"Ctrl-F4",              "\x1b[1;5S",       353},
    {"Ctrl-F10",             "\x1b[21;5~",      359},
    {"Alt-F1",               "\x1b[1;3P",       360},
    {"Alt-F2",               "\x1b[1;3Q",       361},
    {"Alt-F9",               "\x1b[20;3~",      368},
    {"Alt-F10",              "\x1b[21;3~",      369},
    {"Meta-F10",             "\x1b[21;9~",      369},
    {"Up",                   "\x1b[A",          328},
    {"Up SS3",               "\x1bOA",          328},
    {"Down",                 "\x1b[B",          336},
    {"Right",                "\x1b[C",          333},
    {"Left",                 "\x1b[D",          331},
    {"Left SS3",             "\x1bOD",          331},
    {"Home",                 "\x1b[H",          327},
    {"Home SS3",             "\x1bOH",          327},
    {"Home 1~",              "\x1b[1~",         327},
    {"Home 7~",              "\x1b[7~",         327},
    {"End",                  "\x1b[F",          335},
    {"End SS3",              "\x1bOF",          335},
    {"End 4~",               "\x1b[4~",         335},
    {"End 8~",               "\x1b[8~",         335},
    {"PgUp",                 "\x1b[5~",         329},
    {"PgDn",                 "\x1b[6~",         337},
    {"Ins",                  "\x1b[2~",         338},
    {"Del",                  "\x1b[3~",         339},
    {"Shift-Up is Up",       "\x1b[1;2A",       328},
    {"Ctrl-Up is Up",        "\x1b[1;5A",       328},
    {"Ctrl-Left",            "\x1b[1;5D",       371},
    {"Ctrl-Right",           "\x1b[1;5C",       372},
    {"Ctrl-End",             "\x1b[1;5F",       373},
    {"Ctrl-End 4~",          "\x1b[4;5~",       373},
    {"Ctrl-PgDn",            "\x1b[6;5~",       374},
    {"Ctrl-Home",            "\x1b[1;5H",       375},
    {"Ctrl-PgUp",            "\x1b[5;5~",       388},
    {"Ctrl-Shift-Left",      "\x1b[1;6D",       371},
    {"Alt-A",                "\x1b" "a",        286},
    {"Alt-A upper",          "\x1b" "A",        286},
    {"Alt-A kitty",          "\x1b[97;3u",      286},
    {"Alt-A meta bit",       "\xe1",            286},
    {"Alt-S",                "\x1bs",           287},
    {"Alt-F",                "\x1b" "f",        289},
    {"Alt-H",                "\x1bh",           291},
    {"Alt-I",                "\x1bi",           279},
    {"Alt-K",                "\x1bk",           293},
    {"Alt-L",                "\x1bl",           294},
    {"Alt-N",                "\x1bn",           305},
    {"Alt-X",                "\x1bx",           301},
    {"Alt-X meta bit",       "\xf8",            301},
    {"Alt-X mok",            "\x1b[27;3;120~",  301},
    {"Alt-1",                "\x1b" "1",        376},
    {"Alt-1 meta bit",       "\xb1",            376},
    {"Alt-0",                "\x1b" "0",        385},
    {"Alt-minus",            "\x1b-",           386},
    {"Alt-equals",           "\x1b=",           387},
    {"a",                    "a",               97},
    {"A",                    "A",               65},
    {"space",                " ",               32},
    {"tilde",                "~",               126},
    {"e acute",              "\xc3\xa9",        130},
    {"n tilde",              "\xc3\xb1",        164},
    {"light shade",          "\xe2\x96\x91",    176},
    {"sharp s",              "\xc3\x9f",        225},
    {"euro: not in 437",     "\xe2\x82\xac",    0},
    {"F11: no code",         "\x1b[23~",        0},
    {"unknown tilde key",    "\x1b[99~",        0},
    {"unknown final",        "\x1b[1;5X",       0},
    {"focus report",         "\x1b[I",          0},
    {"mouse wheel",          "\x1b[<64;3;3M",   0},
    // rxvt: '$' Shift, '^' Ctrl, '@' both; lower-case arrows; F13..F20 as Shift-F3..F10.
    {"rxvt Shift-Home",      "\x1b[7$",         327},
    {"rxvt Shift-Del",       "\x1b[3$",         339},
    {"rxvt Ctrl-Home",       "\x1b[7^",         375},
    {"rxvt Ctrl-End",        "\x1b[8^",         373},
    {"rxvt Ctrl-PgUp",       "\x1b[5^",         388},
    {"rxvt Ctrl-PgDn",       "\x1b[6^",         374},
    {"rxvt Ctrl-Shift-End",  "\x1b[8@",         373},
    {"rxvt Ctrl-Left",       "\x1bOd",          371},
    {"rxvt Ctrl-Right",      "\x1bOc",          372},
    {"rxvt Shift-Left",      "\x1b[d",          331},
    {"rxvt Shift-Up",        "\x1b[a",          328},
    {"rxvt Alt-F2",          "\x1b\x1b[12~",    361},
    {"rxvt Ctrl-F1",         "\x1b[11^",        350},
    {"rxvt Shift-F3 (F13)",  "\x1b[25~",        342},
    {"rxvt Shift-F10 (F20)", "\x1b[34~",        349},
    {"rxvt Shift-F12",       "\x1b[24$",        0},
    {"VT220 Help (F15)",     "\x1b[28~",        344},
    {"SS3 with parameters",  "\x1bO1;2P",       340},
    {"SS3 Ctrl-F4 params",   "\x1bO1;5S",       353},
    {"SS3 unknown final",    "\x1bO1;2X",       0},
    {"Linux Shift-Tab",      "\x1b\t",          271},
    {"iTerm2 Alt-PgDn",      "\x1b\x1b[6~",     337},
    {"Esc Esc Alt-F9",       "\x1b\x1b[20~",    368},
    {"st Del",               "\x1b[P",          339},
    {"st Ins",               "\x1b[4h",         338},
    {"st Ctrl-End",          "\x1b[J",          373},
    {"st Shift-Home",        "\x1b[2J",         327},
    {"st Shift-End",         "\x1b[K",          335},
};
// clang-format on

TEST(TerminalDecoder, EveryKeyGivesItsKeyCode)
{
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        if (std::string(c.what) == "Ctrl-Space")
            bytes = std::string("\0", 1);
        std::vector<int> codes = KeyCodes(DecodeAll(bytes));
        if (c.code == 0) {
            EXPECT_TRUE(codes.empty());
        } else {
            ASSERT_EQ(codes.size(), 1u);
            EXPECT_EQ(codes[0], c.code);
        }
    }
}

TEST(TerminalDecoder, KeysSplitAcrossReadsGiveTheSameKey)
{
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        TerminalDecoderRec d;
        ResetTerminalDecoder(&d, true);
        std::vector<TerminalEvent> out;
        for (char b : bytes)
            DecodeTerminalBytes(&d, &b, 1, &out);
        FlushTerminalDecoder(&d, &out);
        EXPECT_EQ(KeyCodes(out), KeyCodes(DecodeAll(bytes)));
    }
}

TEST(TerminalDecoder, ControlLettersAreCtrlAToZ)
{
    const uint8_t LetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int code = 1; code <= 26; ++code) {
        SCOPED_TRACE(code);
        std::vector<TerminalEvent> out = DecodeAll(std::string(1, static_cast<char>(code)));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].BiosKey & 0xFF, code);
        if (code == 8) // Ctrl-H and Backspace send the same byte; the PC's Backspace it is
            EXPECT_EQ(out[0].BiosKey, 0x0E08);
        else if (code == 9)
            EXPECT_EQ(out[0].BiosKey, 0x0F09);
        else if (code == 13)
            EXPECT_EQ(out[0].BiosKey, 0x1C0D);
        else
            EXPECT_EQ(out[0].BiosKey >> 8, LetterScans[code - 1]);
    }
}

TEST(TerminalDecoder, FunctionKeysCarryMakeCodeAndShiftFlags)
{
    std::vector<TerminalEvent> out = DecodeAll("\x1b[1;5P");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Scan, 0x3B);
    EXPECT_EQ(out[0].BiosKey, 0x5E00);
    EXPECT_EQ(out[0].Shift, ShiftCtrl);
    out = DecodeAll("A");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].BiosKey, 0x1E41);
    EXPECT_EQ(out[0].Shift, ShiftLeft);
}

TEST(TerminalDecoder, LoneEscWaitsThenIsAKey)
{
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, true);
    std::vector<TerminalEvent> out;
    DecodeTerminalBytes(&d, "\x1b", 1, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(TerminalDecoderWaiting(&d));
    FlushTerminalDecoder(&d, &out);
    EXPECT_EQ(KeyCodes(out), std::vector<int>{27});
    EXPECT_FALSE(TerminalDecoderWaiting(&d));
}

TEST(TerminalDecoder, EscapeSequencesThatStopHalfWayAreEscAndKeys)
{
    // Esc typed, then [ before the wait ran out: both keys, nothing lost.
    EXPECT_EQ(KeyCodes(DecodeAll("\x1b[")), (std::vector<int>{27, 91}));
    EXPECT_EQ(KeyCodes(DecodeAll("\x1bO")), (std::vector<int>{27, 79}));
    EXPECT_EQ(KeyCodes(DecodeAll("\x1b\x1b")), (std::vector<int>{27, 27}));
    EXPECT_EQ(KeyCodes(DecodeAll("\x1b.")), (std::vector<int>{27, 46}));
    EXPECT_EQ(KeyCodes(DecodeAll("\x1b\x01")), (std::vector<int>{27, 1}));
    // A meta byte followed by a letter is not UTF-8: Alt-A, then b.
    EXPECT_EQ(KeyCodes(DecodeAll("\xe1"
                                 "b")),
              (std::vector<int>{286, 98}));
}

TEST(TerminalDecoder, BrokenSequencesAreDroppedWithoutHarm)
{
    // A control byte breaks the sequence: the sequence goes, the control byte is a key.
    EXPECT_EQ(KeyCodes(DecodeAll("\x1b[12\x01x")), (std::vector<int>{1, 120}));
    // A sequence too long for any key is dropped; what follows it is read again.
    std::string longSeq = "\x1b[" + std::string(200, '1') + "~a";
    std::vector<int> codes = KeyCodes(DecodeAll(longSeq));
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 97);
    for (int c : codes)
        EXPECT_TRUE(c == 49 || c == 126 || c == 97) << c;
}

// The forms of other terminals end where they end: the key after one in the same read is a key
// of its own, and nothing of the sequence is typed.
TEST(TerminalDecoder, AKeyAfterAnotherTerminalsFormIsKept)
{
    for (const char* seq : {"\x1b[7$", "\x1b[8^", "\x1b[8@", "\x1bO1;2P", "\x1bO1;2X", "\x1b[d",
                            "\x1bOd", "\x1b\x1b[A", "\x1b[P", "\x1b[4h", "\x1b[24$"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(seq)));
        std::vector<int> codes = KeyCodes(DecodeAll(std::string(seq) + "x"));
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), 'x');
        EXPECT_LE(codes.size(), 2u);
        for (size_t i = 0; i + 1 < codes.size(); ++i)
            EXPECT_GE(codes[i], 256) << "a character typed from the sequence";
    }
}

// Keys that the terminal's own terminfo entry names in forms no rule knows are read from it.
TEST(TerminalDecoder, TheTerminalsOwnKeysAreReadWhereNoRuleKnowsThem)
{
    static std::vector<TerminalKeyRec> keys;
    TerminalEvent q{};
    ASSERT_TRUE(BiosKeyForCharacter('q', 0, &q));
    keys = {{"\x1b[99z", q}, {"\x1b[99zz", q}};
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, true);
    d.ExtraKeys = [] { return static_cast<const std::vector<TerminalKeyRec>*>(&keys); };
    std::vector<TerminalEvent> out;
    // Split in the middle, it waits for the rest.
    DecodeTerminalBytes(&d, "\x1b[9", 3, &out);
    EXPECT_TRUE(out.empty());
    DecodeTerminalBytes(&d, "9zA", 3, &out);
    FlushTerminalDecoder(&d, &out);
    EXPECT_EQ(KeyCodes(out), (std::vector<int>{'q', 'A'}));
}

TEST(TerminalDecoder, AnswersToQueriesAreNoKeys)
{
    std::vector<TerminalEvent> out = DecodeAll("\x1b[?1u\x1b[?62;22c");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Kind, TerminalEventKind::KittyAnswer);
    EXPECT_EQ(out[1].Kind, TerminalEventKind::DeviceAnswer);
}

struct MouseCase {
    const char* what;
    std::string bytes;
    std::vector<std::vector<int>> reports; // col, row, buttons
    bool amidKeys = false;                 // other events come too
};

// A fuzzing finding (the bytes the decoder saw): an SGR release whose column has 40 digits, among
// keys and broken sequences, came out as a report for cell 111110,7.
const std::string OverlongColumnFinding =
    "\xff,\x1b[7~\x1b"
    "7~\x1b[7~YY\xffY\x00\x1b[7~\x1b[7~Y\x00^\xca\xff"
    "\x1b[<;1111111111111111111111111111111111111112;8;m\xc6\xfb\xc6\xfbm0\x05,\x1b[7\x1b~~"
    "\x1b"
    "7[8~YY\xffY\x00\x1b[]7~\x1b[7~Y"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xffr\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
    "\xff\xff\xff\xff\x8d\x00^[~7\xff\x1b[<;2;8;m\xc6\xfb\xc6\xfbm0\x1b[\x1b\x05\x05\x05\x05"
    "\x05\x05\x05\x05\x01,\xc3\x05\x05\x05\x05\x05\x05\x05\xa2"s;

TEST(TerminalDecoder, MouseReportsBecomeCellsAndButtons)
{
    const MouseCase cases[] = {
        {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {{9, 4, 1}, {9, 4, 0}}},
        {"right press", "\x1b[<2;1;1M", {{0, 0, 2}}},
        {"middle is no PC button", "\x1b[<1;3;3M\x1b[<1;3;3m", {{2, 2, 0}}},
        {"motion within a cell once",
         "\x1b[<35;11;5M\x1b[<35;11;5M\x1b[<35;12;5M",
         {{10, 4, 0}, {11, 4, 0}}},
        {"drag keeps the button",
         "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m",
         {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
        {"both buttons", "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m", {{0, 0, 1}, {0, 0, 3}, {0, 0, 2}}},
        {"X10 press and release", "\x1b[M !!\x1b[M#!!", {{0, 0, 1}, {0, 0, 0}}},
        {"the wheel is no button and no move", "\x1b[<65;3;3M", {}},
        {"zero coordinate ignored", "\x1b[<0;0;3M", {}},
        // Numbers no terminal sends: the report is dropped whole, press and all.
        {"largest cell", "\x1b[<0;9999;9999M", {{9998, 9998, 1}}},
        {"column past the largest cell", "\x1b[<0;10000;5M\x1b[<0;3;5m", {{2, 4, 0}}},
        {"row past the largest cell", "\x1b[<0;3;123456M", {}},
        {"overlong column", "\x1b[<0;" + std::string(40, '1') + ";8M\x1b[<35;2;8M", {{1, 7, 0}}},
        {"overlong button code", "\x1b[<" + std::string(30, '9') + ";3;3M", {}},
        {"button code above 255", "\x1b[<256;3;3M", {}},
        {"overlong sub-parameter", "\x1b[<0:" + std::string(30, '7') + ";3;3M", {{2, 2, 1}}},
        {"X10 far corner", "\x1b[M \xff\xff", {{222, 222, 1}}},
        {"X10 below the first cell", "\x1b[M \x1f!", {}},
        {"fuzzing finding", OverlongColumnFinding, {{1, 7, 0}}, true},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, and a byte at a time as a slow link gives it.
        for (bool bytewise : {false, true}) {
            std::vector<TerminalEvent> events;
            if (bytewise) {
                TerminalDecoderRec d;
                ResetTerminalDecoder(&d, true);
                for (char b : c.bytes)
                    DecodeTerminalBytes(&d, &b, 1, &events);
                FlushTerminalDecoder(&d, &events);
            } else {
                events = DecodeAll(c.bytes);
            }
            std::vector<std::vector<int>> got;
            for (const TerminalEvent& e : events) {
                if (e.Kind == TerminalEventKind::Mouse)
                    got.push_back({e.MouseCol, e.MouseRow, e.MouseButtons});
                else if (e.Kind != TerminalEventKind::Wheel) {
                    EXPECT_TRUE(c.amidKeys) << "an event of kind " << static_cast<int>(e.Kind);
                }
            }
            EXPECT_EQ(got, c.reports) << (bytewise ? "a byte at a time" : "whole");
        }
    }
}

// The wheel: a step up (button 4) or down (button 5) at each press, with or without
// modifiers; no step for its release (which SGR may send) or for sideways (buttons 6 and 7).
TEST(TerminalDecoder, TheWheelGivesItsSteps)
{
    std::vector<int> steps;
    for (const TerminalEvent& e : DecodeAll("\x1b[<65;3;3M\x1b[<64;3;3M\x1b[<64;3;3m"
                                            "\x1b[<66;3;3M\x1b[<67;3;3M\x1b[<69;9;9M\x1b[M`!!")) {
        ASSERT_EQ(e.Kind, TerminalEventKind::Wheel);
        steps.push_back(e.Wheel);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 1, -1}));
}

std::string PastedText(const std::vector<TerminalEvent>& events, bool* ended)
{
    std::string text;
    *ended = false;
    for (const TerminalEvent& e : events) {
        if (e.Kind == TerminalEventKind::Paste) {
            NoCodeRec missed;
            text += PastedAsCodes(Cp437Codes(), e.Chars, &missed);
            *ended = *ended || e.PasteEnded;
        }
    }
    return text;
}

TEST(TerminalDecoder, PasteIsTextNeverKeys)
{
    std::string paste = "\x1b[200~ab\r\ncd\ne\x01\t\x1b[A\xc3\xa9\x1b[201~x";
    std::vector<TerminalEvent> out = DecodeAll(paste);
    bool ended = false;
    // Line ends become CR; control codes and escape bytes stay text; UTF-8 becomes 437.
    EXPECT_EQ(PastedText(out, &ended), "ab\rcd\re\x01\t\x1b[A\x82");
    EXPECT_TRUE(ended);
    EXPECT_EQ(KeyCodes(out), std::vector<int>{120});
}

TEST(TerminalDecoder, PasteSplitAnywhereGivesTheSameText)
{
    std::string paste = "\x1b[200~line one\r\nzwei \xc3\xa9\xe2\x96\x91\n\x1b[201~";
    bool ended = false;
    std::string whole = PastedText(DecodeAll(paste), &ended);
    // Cut anywhere after the start marker, which terminals send in one piece.
    for (size_t cut = 6; cut < paste.size(); ++cut) {
        SCOPED_TRACE(cut);
        TerminalDecoderRec d;
        ResetTerminalDecoder(&d, true);
        std::vector<TerminalEvent> out;
        DecodeTerminalBytes(&d, paste.data(), cut, &out);
        FlushTerminalDecoder(&d, &out); // an Esc wait running out inside the paste
        DecodeTerminalBytes(&d, paste.data() + cut, paste.size() - cut, &out);
        EXPECT_EQ(PastedText(out, &ended), whole);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(KeyCodes(out).empty());
    }
}

// A paste whose end marker never comes (garbage from the line, a terminal that lost it) ends
// when the terminal falls silent: its text is kept, a tail held back for a possible end
// marker included, and the keys after it are keys again, ^K X among them.
TEST(TerminalDecoder, APasteWithoutItsEndMarkerEndsWhenTheTerminalFallsSilent)
{
    TerminalDecoderRec d;
    ResetTerminalDecoder(&d, true);
    std::vector<TerminalEvent> out;
    std::string start = "\x1b[200~abc\x1b[20";
    DecodeTerminalBytes(&d, start.data(), start.size(), &out);
    EndTerminalPaste(&d, &out);
    bool ended = false;
    EXPECT_EQ(PastedText(out, &ended), "abc\x1b[20");
    EXPECT_TRUE(ended);
    out.clear();
    DecodeTerminalBytes(&d, "\x0bx", 2, &out);
    EXPECT_EQ(KeyCodes(out), (std::vector<int>{11, 120}));
    // Outside a paste it does nothing.
    out.clear();
    EndTerminalPaste(&d, &out);
    EXPECT_TRUE(out.empty());
}

TEST(TerminalDecoder, EightBitTerminalSendsMetaBytes)
{
    EXPECT_EQ(KeyCodes(DecodeAll("\xe1\xf8", false)), (std::vector<int>{286, 301}));
}

// Random bytes, cut at random places, must never crash, never hold more than a sequence
// and only ever give well-formed events. Bounded in time so the test command stays quick.
TEST(TerminalDecoder, FuzzRandomBytes)
{
    std::mt19937 rng(12345);
    const std::string alphabet = std::string("\x1b[O;<~?0123456789ABCDHFPQRSZMmu\x7f\r\t") +
                                 "\xc3\xa9\xe2\x96\x91\xe1\xf8 az";
    auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < 200000; ++run) {
        if (run % 1024 == 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            break;
        TerminalDecoderRec d;
        ResetTerminalDecoder(&d, (run & 1) == 0);
        std::vector<TerminalEvent> out;
        int len = static_cast<int>(rng() % 48);
        std::string bytes;
        for (int i = 0; i < len; ++i)
            bytes.push_back(rng() % 3 == 0 ? static_cast<char>(rng() & 0xFF)
                                           : alphabet[rng() % alphabet.size()]);
        if (run % 7 == 0)
            bytes = "\x1b[200~" + bytes;
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t n = 1 + rng() % (bytes.size() - pos);
            DecodeTerminalBytes(&d, bytes.data() + pos, n, &out);
            if (rng() % 4 == 0)
                FlushTerminalDecoder(&d, &out);
            pos += n;
            ASSERT_LE(d.Held.size(), 100u);
        }
        FlushTerminalDecoder(&d, &out);
        if (!d.InPaste) {
            ASSERT_TRUE(d.Held.empty());
        }
        for (const TerminalEvent& e : out) {
            if (e.Kind == TerminalEventKind::Key) {
                ASSERT_NE(e.BiosKey, 0);
            } else if (e.Kind == TerminalEventKind::Mouse) {
                ASSERT_GE(e.MouseCol, 0);
                ASSERT_GE(e.MouseRow, 0);
                ASSERT_EQ(e.MouseButtons & ~3, 0);
            }
        }
    }
}

} // namespace
