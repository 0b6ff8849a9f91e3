#pragma once
// The terminfo functions the terminal device asks, as a table: opened from the shared library
// at first use (terminal_terminfo.cpp), or linked into a static program (terminfo_linked.cpp),
// which cannot open libraries.

struct TerminfoFunctions {
    int (*SetupTerm)(const char* term, int fd, int* err);
    int (*GetNum)(const char* name);
    char* (*GetStr)(const char* name);
    int (*GetFlag)(const char* name);
    int (*DelCurTerm)(void* terminal);
    void** CurTerm; // the library's cur_term
};

// Defined only where terminfo is linked into the program; elsewhere its address is null.
[[gnu::weak]] const TerminfoFunctions* LinkedTerminfo();
