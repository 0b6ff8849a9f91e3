#pragma once
// The headless device: a PC with no screen and no user, for tests. Keys and
// mouse reports are scripted at given ticks, time is virtual (it passes only
// when the program waits), video memory is read back directly and every tone
// is recorded with its virtual start and end.
// Rules for callers:
// - HeadlessReset starts every test: it makes the headless device current,
//   resets the adapter, the keyboard and the mouse, and empties the script.
// - When the program waits for input and nothing is scripted, HeadlessStarved
//   runs; by default it prints the screen to stderr and ends the process with
//   exit code 3, so a test can never hang.

#include <cstdint>
#include <string>
#include <vector>

struct HeadlessTone {
    int Hz;
    int64_t StartMicros; // virtual time
    int64_t EndMicros;   // -1 while it still sounds
};

void HeadlessReset(uint8_t mode = 3, uint8_t rows = 25, bool mouse = true);

// A key: the BIOS word (scan code high, character low) and the shift flags.
// At a tick, or "now" (the current virtual time) for the plain form.
void HeadlessKeyAt(int32_t tick, uint16_t biosKey, uint8_t shiftFlags = 0);
void HeadlessKey(uint16_t biosKey, uint8_t shiftFlags = 0);
// Typed text: each byte as a key with its character code (scan code 0 for
// bytes that a US keyboard has no key for).
void HeadlessType(const char* text);
// A shift-key event that puts nothing into the BIOS buffer.
void HeadlessShiftAt(int32_t tick, uint8_t scan, uint8_t shiftFlags);
// A mouse report: position in 1/8 cell, button bits.
void HeadlessMouseAt(int32_t tick, int x, int y, uint16_t buttons);
void HeadlessMouse(int x, int y, uint16_t buttons);

// Events scripted but not yet delivered.
int HeadlessPending();
// Delivers the scripted events due by now, without letting time pass.
void HeadlessDeliverDue();

std::vector<HeadlessTone>& HeadlessTones();
// The headless clipboard: what the program copied, and what its paste from the clipboard takes.
std::string& HeadlessClipboard();
int HeadlessPresentCount();

extern void (*HeadlessStarved)();
// The default of HeadlessStarved: the screen to stderr, exit code 3.
[[noreturn]] void HeadlessStarvedExit();

// BIOS word of a printable ASCII character on a US keyboard.
uint16_t AsciiBiosKey(uint8_t ch);
