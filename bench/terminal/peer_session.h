#pragma once
// Driving an editor in a pseudo-terminal from outside, for the side-by-side benchmarks: keys
// written as a terminal writes them, the answer read through the emulator, and times taken
// from the write of a key to the first byte of its answer or to the last byte before quiet.

#include "e2e/pty_harness.h"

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

double Median(std::vector<double> v);
double Mean(const std::vector<double>& v);
