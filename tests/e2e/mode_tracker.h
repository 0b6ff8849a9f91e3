#pragma once
// What a program's output does to the terminal's settings that libvterm does not keep: the
// DEC private modes with xterm's save and restore of them (XTSAVE, XTRESTORE), the window
// title and its stack (OSC 0 and 2, XTWINOPS 22 and 23), modifyOtherKeys and the kitty
// keyboard protocol's stack. It reads the same bytes the emulator gets.
// Rules for callers:
// - ModeTrackerBegin starts it with the terminal's own settings, before the first byte.
// - ModeChanges lists what differs from those settings: empty when the program gave the
//   terminal back as it found it.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct ModeTrackerRec {
    std::map<int, bool> Modes;   // DEC private modes (absent: off)
    std::map<int, bool> AtStart; // the same before the program
    std::map<int, bool> Slots;   // XTSAVE's one saved value a mode
    int Saves = 0;               // XTSAVE sequences seen
    int Restores = 0;            // XTRESTORE sequences seen
    std::string Title;
    std::vector<std::string> TitleStack;
    int TitlePushes = 0, TitlePops = 0, TitleSets = 0;
    int ModifyOtherKeys = 0;
    int KittyDepth = 0;
    // The parser's state between two reads.
    int State = 0;
    std::string Pending;
};

// The terminal as xterm starts: auto-wrap and the cursor on, every other mode off; settings
// overrides those (the user's own resources, say metaSendsEscape on).
void ModeTrackerBegin(ModeTrackerRec* t, const std::map<int, bool>& settings = {});
void ModeTrackerFeed(ModeTrackerRec* t, const char* bytes, size_t n);
[[nodiscard]] bool ModeOn(const ModeTrackerRec& t, int mode);
[[nodiscard]] std::string ModeChanges(const ModeTrackerRec& t);
