#pragma once
// Keys by name: the scan codes and BIOS words of the PC keyboard, the key codes the editor
// queues, and where on the screen a mouse position lies. Rules for callers:
// - A BIOS word is scan code * 256 + character, as INT 16h delivers it.
// - A KeyCode is the BIOS character when it is not 0, otherwise 256 + the scan code; -1 is a
//   left click; 0 is never queued.
// - Use these names instead of the numbers, in the editor, the tests and the fuzzers alike.

#include <cstdint>

using KeyCode = int16_t;

// Scan codes of the US keyboard (set 1, as the BIOS reports them).
constexpr uint8_t ScanEsc = 0x01;
constexpr uint8_t ScanBackspace = 0x0E;
constexpr uint8_t ScanTab = 0x0F;
constexpr uint8_t ScanQ = 0x10; // first of the row Q..P
constexpr uint8_t ScanEnter = 0x1C;
constexpr uint8_t ScanA = 0x1E; // first of the row A..L
constexpr uint8_t ScanZ = 0x2C; // first of the row Z..M
constexpr uint8_t ScanF1 = 0x3B;
constexpr uint8_t ScanF2 = 0x3C;
constexpr uint8_t ScanF3 = 0x3D;
constexpr uint8_t ScanF4 = 0x3E;
constexpr uint8_t ScanF5 = 0x3F;
constexpr uint8_t ScanF6 = 0x40;
constexpr uint8_t ScanF7 = 0x41;
constexpr uint8_t ScanF8 = 0x42;
constexpr uint8_t ScanF9 = 0x43;
constexpr uint8_t ScanF10 = 0x44;
constexpr uint8_t ScanHome = 0x47;
constexpr uint8_t ScanUp = 0x48;
constexpr uint8_t ScanPgUp = 0x49;
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;
constexpr uint8_t ScanEnd = 0x4F;
constexpr uint8_t ScanDown = 0x50;
constexpr uint8_t ScanPgDn = 0x51;
constexpr uint8_t ScanIns = 0x52;
constexpr uint8_t ScanDel = 0x53;
// Scan codes the BIOS gives only with a shift key held.
constexpr uint8_t ScanShiftF1 = 0x54; // Shift-F1..Shift-F10 follow in order
constexpr uint8_t ScanCtrlF1 = 0x5E;  // Ctrl-F1..Ctrl-F10
constexpr uint8_t ScanAltF1 = 0x68;   // Alt-F1..Alt-F10
constexpr uint8_t ScanAltF2 = 0x69;
constexpr uint8_t ScanAltF9 = 0x70;
constexpr uint8_t ScanCtrlLeft = 0x73;
constexpr uint8_t ScanCtrlRight = 0x74;
constexpr uint8_t ScanCtrlEnd = 0x75;
constexpr uint8_t ScanCtrlPgDn = 0x76;
constexpr uint8_t ScanCtrlHome = 0x77;
constexpr uint8_t ScanAlt1 = 0x78; // Alt-1..Alt-9, Alt-0 follow in order
constexpr uint8_t ScanCtrlPgUp = 0x84;

constexpr uint16_t BiosWord(uint8_t scan, uint8_t ch)
{
    return static_cast<uint16_t>(scan << 8 | ch);
}

// BIOS words of keys as a program reads them.
constexpr uint16_t BiosKeyEsc = BiosWord(ScanEsc, 27);
constexpr uint16_t BiosKeyBackspace = BiosWord(ScanBackspace, 8);
constexpr uint16_t BiosKeyTab = BiosWord(ScanTab, 9);
constexpr uint16_t BiosKeyEnter = BiosWord(ScanEnter, 13);
constexpr uint16_t BiosKeyF1 = BiosWord(ScanF1, 0);
constexpr uint16_t BiosKeyF2 = BiosWord(ScanF2, 0);
constexpr uint16_t BiosKeyF3 = BiosWord(ScanF3, 0);
constexpr uint16_t BiosKeyF4 = BiosWord(ScanF4, 0);
constexpr uint16_t BiosKeyF5 = BiosWord(ScanF5, 0);
constexpr uint16_t BiosKeyF6 = BiosWord(ScanF6, 0);
constexpr uint16_t BiosKeyF7 = BiosWord(ScanF7, 0);
constexpr uint16_t BiosKeyF8 = BiosWord(ScanF8, 0);
constexpr uint16_t BiosKeyF9 = BiosWord(ScanF9, 0);
constexpr uint16_t BiosKeyF10 = BiosWord(ScanF10, 0);
constexpr uint16_t BiosKeyHome = BiosWord(ScanHome, 0);
constexpr uint16_t BiosKeyUp = BiosWord(ScanUp, 0);
constexpr uint16_t BiosKeyPgUp = BiosWord(ScanPgUp, 0);
constexpr uint16_t BiosKeyLeft = BiosWord(ScanLeft, 0);
constexpr uint16_t BiosKeyRight = BiosWord(ScanRight, 0);
constexpr uint16_t BiosKeyEnd = BiosWord(ScanEnd, 0);
constexpr uint16_t BiosKeyDown = BiosWord(ScanDown, 0);
constexpr uint16_t BiosKeyPgDn = BiosWord(ScanPgDn, 0);
constexpr uint16_t BiosKeyIns = BiosWord(ScanIns, 0);
constexpr uint16_t BiosKeyDel = BiosWord(ScanDel, 0);
constexpr uint16_t BiosKeyShiftF1 = BiosWord(ScanShiftF1, 0);
constexpr uint16_t BiosKeyCtrlF1 = BiosWord(ScanCtrlF1, 0);
constexpr uint16_t BiosKeyAltF2 = BiosWord(ScanAltF2, 0);
constexpr uint16_t BiosKeyAltF9 = BiosWord(ScanAltF9, 0);
constexpr uint16_t BiosKeyCtrlLeft = BiosWord(ScanCtrlLeft, 0);
constexpr uint16_t BiosKeyCtrlRight = BiosWord(ScanCtrlRight, 0);
constexpr uint16_t BiosKeyCtrlEnd = BiosWord(ScanCtrlEnd, 0);
constexpr uint16_t BiosKeyCtrlPgDn = BiosWord(ScanCtrlPgDn, 0);
constexpr uint16_t BiosKeyCtrlHome = BiosWord(ScanCtrlHome, 0);
constexpr uint16_t BiosKeyCtrlPgUp = BiosWord(ScanCtrlPgUp, 0);

// The key code of a key whose BIOS character is 0.
constexpr KeyCode ExtendedCode(uint8_t scan)
{
    return static_cast<KeyCode>(256 + scan);
}

// Control codes by letter: ^A is 1, ^Z is 26.
constexpr KeyCode CtrlCode(char letter)
{
    return static_cast<KeyCode>(letter - 'A' + 1);
}

// Character and control codes with a meaning of their own.
constexpr KeyCode BackspaceCode = 8;
constexpr KeyCode TabCode = 9;
constexpr KeyCode EnterCode = 13;
constexpr KeyCode EscCode = 27;
constexpr KeyCode DelCode = 127; // the Del key arrives as DelKeyCode and is queued as this

// Codes of mouse clicks. Only the left click is queued; the right click is a step of the
// translation into ^K ^B or ^K ^K.
constexpr KeyCode LeftClickCode = -1;
constexpr KeyCode RightClickCode = -4;
// A step of the mouse wheel (the PC's mouse has none: an extension), toward the top of the text
// and toward its end.
constexpr KeyCode WheelUpCode = -6;
constexpr KeyCode WheelDownCode = -7;

// Extended codes: 256 + scan code.
constexpr KeyCode ShiftTabCode = ExtendedCode(ScanTab);
constexpr KeyCode AltBackspaceCode = ExtendedCode(ScanBackspace); // the BIOS word 0E00h
constexpr KeyCode AltQCode = ExtendedCode(ScanQ);                 // Alt-Q..Alt-P: 272..281
constexpr KeyCode AltACode = ExtendedCode(ScanA);                 // Alt-A..Alt-L: 286..294
constexpr KeyCode AltSCode = ExtendedCode(ScanA + 1);
constexpr KeyCode AltFCode = ExtendedCode(ScanA + 3);
constexpr KeyCode AltHCode = ExtendedCode(ScanA + 5);
constexpr KeyCode AltKCode = ExtendedCode(ScanA + 7);
constexpr KeyCode AltLCode = ExtendedCode(ScanA + 8);
constexpr KeyCode AltICode = ExtendedCode(ScanQ + 7);
constexpr KeyCode AltZCode = ExtendedCode(ScanZ); // Alt-Z..Alt-M: 300..306
constexpr KeyCode AltXCode = ExtendedCode(ScanZ + 1);
constexpr KeyCode AltNCode = ExtendedCode(ScanZ + 5);
constexpr KeyCode F1Code = ExtendedCode(ScanF1); // F1..F10: 315..324
constexpr KeyCode F2Code = ExtendedCode(ScanF2);
constexpr KeyCode F3Code = ExtendedCode(ScanF3);
constexpr KeyCode F7Code = ExtendedCode(ScanF7);
constexpr KeyCode F8Code = ExtendedCode(ScanF8);
constexpr KeyCode F9Code = ExtendedCode(ScanF9);
constexpr KeyCode F10Code = ExtendedCode(ScanF10);
constexpr KeyCode HomeCode = ExtendedCode(ScanHome); // the keypad, Home..Del: 327..339
constexpr KeyCode UpCode = ExtendedCode(ScanUp);
constexpr KeyCode PgUpCode = ExtendedCode(ScanPgUp);
constexpr KeyCode LeftCode = ExtendedCode(ScanLeft);
constexpr KeyCode RightCode = ExtendedCode(ScanRight);
constexpr KeyCode EndCode = ExtendedCode(ScanEnd);
constexpr KeyCode DownCode = ExtendedCode(ScanDown);
constexpr KeyCode PgDnCode = ExtendedCode(ScanPgDn);
constexpr KeyCode InsCode = ExtendedCode(ScanIns);
constexpr KeyCode DelKeyCode = ExtendedCode(ScanDel);
constexpr KeyCode ShiftF1Code = ExtendedCode(ScanShiftF1); // Shift-F1..Shift-F10: 340..349
constexpr KeyCode CtrlF1Code = ExtendedCode(ScanCtrlF1);   // Ctrl-F1..Ctrl-F10: 350..359
constexpr KeyCode AltF1Code = ExtendedCode(ScanAltF1);     // Alt-F1..Alt-F10: 360..369
constexpr KeyCode AltF2Code = ExtendedCode(ScanAltF2);
constexpr KeyCode AltF9Code = ExtendedCode(ScanAltF9);
constexpr KeyCode CtrlLeftCode = ExtendedCode(ScanCtrlLeft);
constexpr KeyCode CtrlRightCode = ExtendedCode(ScanCtrlRight);
constexpr KeyCode CtrlEndCode = ExtendedCode(ScanCtrlEnd);
constexpr KeyCode CtrlPgDnCode = ExtendedCode(ScanCtrlPgDn);
constexpr KeyCode CtrlHomeCode = ExtendedCode(ScanCtrlHome);
constexpr KeyCode Alt1Code = ExtendedCode(ScanAlt1); // Alt-1..Alt-0: 376..385
constexpr KeyCode CtrlPgUpCode = ExtendedCode(ScanCtrlPgUp);

// Where a mouse position lies, as FindItemAtMouse tells it in ClickZone.
enum class ScreenZone : uint8_t {
    Menu = 0,       // a menu item or the menu-bar row (row 2)
    TextWindow = 1, // the rows below WinTop
    Keyboard = 2,   // the keyboard display rows, 3..WinTop
    StatusRow = 3,  // row 1: status and prompt line
};
