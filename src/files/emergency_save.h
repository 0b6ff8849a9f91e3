#pragma once
// The emergency file: when the program is ended from outside (its terminal closed, SIGTERM)
// while the text holds unsaved changes, the text is written to a new file in the current
// directory, so that no line is lost; where that is read-only or full, in $HOME, $TMPDIR or
// /tmp, the first that takes the whole text. Rules for callers:
// - EmergencySave allocates nothing, takes no lock and writes with plain system calls into
//   static buffers, so it may run inside a signal handler, after a crash. It follows the line
//   list's links from the top line with bounded walks that stop at the first link that does
//   not hold, and writes the lines it could reach. It writes at most once a run.
// - The file is FileName's name with the extension ".SAV" ("SCRIVEL.SAV" for a text without a
//   name), or where that is taken a name nobody can foresee ("NOTES-K3Q9ZA.SAV"), so that names
//   planted in a shared directory cannot keep the text out; never an existing file, never
//   through a link. Its permission bits are 0600. It is named with its full path on standard
//   error, so the hook runs after the user's screen is given back.

// Does nothing when the text holds no unsaved changes.
void EmergencySave();
// Makes EmergencySave the program's EmergencySaveHook (pc/program.h).
void InstallEmergencySave();
// The name of the file EmergencySave wrote; "" while it wrote none.
[[nodiscard]] const char* EmergencyFileName();
// Forgets an earlier emergency save, for a fresh run.
void ResetEmergencySave();
