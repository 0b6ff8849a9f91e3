/*
 * Runs a byte-at-a-time state machine over terminal output and folds the escape sequences it knows
 * into a ModeTrackerRec. ModeTrackerFeed gathers a sequence's body in Pending, then hands it to
 * DoCsi at the final byte or to OscDone at the terminator. State and Pending live in the record,
 * so a sequence split between two calls is still parsed whole. ModeTrackerBegin has to come first,
 * because it takes the snapshot that ModeChanges compares against.
 */
#include "e2e/mode_tracker.h"

#include <cstdlib>

namespace {

enum ParseState { Ground, Escape, InCsi, InOsc, OscEscape };

// An empty field counts as 0, since atoi yields 0 for it: "22;0" gives {22, 0}, "4;" gives {4, 0}
// and empty text gives {0}.
std::vector<int> Params(const std::string& text)
{
    std::vector<int> params;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        params.push_back(std::atoi(text.substr(at, end - at).c_str()));
        at = end + 1;
    }
    return params;
}

void DoCsi(ModeTrackerRec* t, const std::string& body, char final)
{
    char lead = body.empty() ? 0 : body[0];
    bool marked = lead == '?' || lead == '>' || lead == '<' || lead == '=';
    // A digit in first place is no marker, so lead becomes 0 and the body is parsed from its first
    // character.
    if (!marked)
        lead = 0;
    std::vector<int> p = Params(marked ? body.substr(1) : body);
    if (lead == '?' && (final == 'h' || final == 'l')) {
        for (int mode : p)
            t->Modes[mode] = final == 'h';
    } else if (lead == '?' && final == 's') {
        ++t->Saves;
        // A mode absent from Modes is stored as an explicit false, so a later restore turns it off
        // again.
        for (int mode : p)
            t->Slots[mode] = ModeOn(*t, mode);
    } else if (lead == '?' && final == 'r') {
        ++t->Restores;
        // A mode without a slot keeps its present value; a used slot stays and can be restored
        // again.
        for (int mode : p)
            if (t->Slots.count(mode) != 0)
                t->Modes[mode] = t->Slots[mode];
    } else if (lead == '>' && final == 'm' && !p.empty() && p[0] == 4) {
        t->ModifyOtherKeys = p.size() > 1 ? p[1] : 0;
    } else if (lead == '>' && final == 'u') {
        ++t->KittyDepth;
    } else if (lead == '<' && final == 'u') {
        // A pop at depth 0 is ignored, so the depth never goes negative.
        t->KittyDepth -= t->KittyDepth > 0 ? 1 : 0;
    } else if (lead == 0 && final == 't' && !p.empty() && (p[0] == 22 || p[0] == 23)) {
        if (p[0] == 22) {
            ++t->TitlePushes;
            t->TitleStack.push_back(t->Title);
        } else {
            // Pops are counted even when the stack is empty; the title then stays as it is.
            ++t->TitlePops;
            if (!t->TitleStack.empty()) {
                t->Title = t->TitleStack.back();
                t->TitleStack.pop_back();
            }
        }
    }
}

void OscDone(ModeTrackerRec* t)
{
    const std::string& s = t->Pending;
    // rfind at position 0 matches only a prefix, so "2;abc" sets "abc" while "12;abc" is ignored.
    if (s.rfind("0;", 0) == 0 || s.rfind("2;", 0) == 0) {
        ++t->TitleSets;
        t->Title = s.substr(2);
    }
}

} // namespace

void ModeTrackerBegin(ModeTrackerRec* t, const std::map<int, bool>& settings)
{
    *t = ModeTrackerRec{};
    t->Modes[7] = true;
    t->Modes[25] = true;
    for (const auto& [mode, on] : settings)
        t->Modes[mode] = on;
    // Taken after the settings are applied, so they count as the starting state and not as
    // changes.
    t->AtStart = t->Modes;
}

void ModeTrackerFeed(ModeTrackerRec* t, const char* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        switch (t->State) {
        case Ground:
            if (c == '\x1b')
                t->State = Escape;
            break;
        case Escape:
            t->Pending.clear();
            t->State = c == '[' ? InCsi : c == ']' ? InOsc : c == '\x1b' ? Escape : Ground;
            break;
        case InCsi:
            // Parameter digits, ';' and the markers lie below 0x40, so they collect in Pending
            // until a byte in this range ends the sequence.
            if (c >= 0x40 && c <= 0x7E) {
                DoCsi(t, t->Pending, c);
                t->State = Ground;
            } else if (c == '\x1b') {
                t->State = Escape;
            } else {
                t->Pending.push_back(c);
            }
            break;
        case InOsc:
            if (c == '\a') {
                OscDone(t);
                t->State = Ground;
            } else if (c == '\x1b') {
                t->State = OscEscape;
            } else {
                t->Pending.push_back(c);
            }
            break;
        case OscEscape:
            if (c == '\\')
                OscDone(t);
            t->State = c == '\\' ? Ground : Escape;
            break;
        }
    }
}

bool ModeOn(const ModeTrackerRec& t, int mode)
{
    auto it = t.Modes.find(mode);
    return it != t.Modes.end() && it->second;
}

std::string ModeChanges(const ModeTrackerRec& t)
{
    std::string changes;
    auto note = [&](const std::string& what) { changes += (changes.empty() ? "" : "; ") + what; };
    std::map<int, bool> all = t.Modes;
    // Only the union of the keys matters here: both values are looked up afresh below, with absent
    // read as off.
    all.insert(t.AtStart.begin(), t.AtStart.end());
    for (const auto& entry : all) {
        int mode = entry.first;
        auto was = t.AtStart.find(mode);
        bool before = was != t.AtStart.end() && was->second;
        if (ModeOn(t, mode) != before)
            note("mode ?" + std::to_string(mode) + (before ? " off, was on" : " on, was off"));
    }
    if (!t.Title.empty())
        note("title \"" + t.Title + "\"");
    if (!t.TitleStack.empty())
        note(std::to_string(t.TitleStack.size()) + " titles pushed");
    if (t.ModifyOtherKeys != 0)
        note("modifyOtherKeys " + std::to_string(t.ModifyOtherKeys));
    if (t.KittyDepth != 0)
        note("kitty flags pushed " + std::to_string(t.KittyDepth));
    return changes;
}
