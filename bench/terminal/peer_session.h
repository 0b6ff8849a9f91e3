#pragma once
// Driving an editor in a pseudo-terminal from outside, for the side-by-side benchmarks: keys
// written as a terminal writes them, the answer read through the emulator, and times taken
// from the write of a key to the first byte of its answer or to the last byte before quiet.

#include "e2e/pty_harness.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <vterm.h>

double NowMs();
// Pumps the output until nothing came for quietMs; the time of the last byte, or since.
double QuietAfter(PtyRunRec* run, double since, int quietMs, int timeoutMs = 30000);
void Send(PtyRunRec* run, const std::string& keys);
// Sends keys and waits until the screen has stood still for quietMs.
void Answer(PtyRunRec* run, const std::string& keys, int quietMs = 150);
// A key as the terminal sends it in its present modes (vim asks for application cursor keys).
std::string KeyBytes(PtyRunRec* run, VTermKey key);
// Milliseconds from writing keys to their first answer byte, then waits for quiet.
double Latency(PtyRunRec* run, const std::string& keys, int quietMs);
// Milliseconds from writing keys to the last byte of the screen they bring.
double TimeToStable(PtyRunRec* run, const std::string& keys, int quietMs = 300);

// The path of a program in /usr/bin, /bin or /usr/local/bin; empty when none is there.
std::string FindProgram(const std::string& name);

// The editors of a list whose program is installed (Path found by FindProgram when empty); a
// missing one is named on standard error and left out.
template <typename EditorT> std::vector<EditorT> Installed(std::vector<EditorT> list)
{
    std::vector<EditorT> found;
    for (EditorT& ed : list) {
        if (ed.Path.empty())
            ed.Path = FindProgram(ed.Name);
        if (!ed.Path.empty())
            found.push_back(ed);
        else
            std::fprintf(stderr, "%s not found: left out\n", ed.Name.c_str());
    }
    return found;
}

// The benchmarks' texts: the line numbered number, of 58 to 64 characters, its number in digits
// places first, then words; seed carries the choice of words from line to line (12345 first).
std::string BenchTextLine(int number, int digits, uint32_t* seed);

double Median(std::vector<double> v);
double Mean(const std::vector<double>& v);
