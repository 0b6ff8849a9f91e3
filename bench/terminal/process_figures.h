#pragma once
// What /proc tells of a process the terminal benchmarks run: its CPU time and its peak
// resident memory.

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// User and system time so far, in seconds; -1 when the process is gone.
inline double CpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t pos = close + 2;
    while (pos < s.size()) {
        size_t sp = s.find(' ', pos);
        fields.push_back(s.substr(pos, sp - pos));
        if (sp == std::string::npos)
            break;
        pos = sp + 1;
    }
    if (fields.size() < 13)
        return -1;
    long ticks = std::stol(fields[11]) + std::stol(fields[12]);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// VmHWM, the peak resident set, in KiB; -1 when the process is gone.
inline long PeakRssKiB(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
