#pragma once
// The invariant checker: every rule the editor state keeps between two commands, checked from
// the state itself, for the tests and the fuzzers. Rules for callers:
// - Call CheckEditorInvariants only between commands (after a main-loop pass): inside a command
//   the scratch list may hold lines and the window may lag behind the cursor.
// - The checkers only read; a failure leaves the state as it was and says in *why (when why is
//   not null) which rule broke.

#include <string>

// The line store alone: LineList linked both ways from its first line and holding TopLine and
// CurLine with CurLine at or after TopLine; ScratchList linked both ways from ScratchFirst to
// ScratchLast; every capacity 16k - 1 up to 255, every length within it, blanks past it and
// no flag but the block bit, on both lists.
[[nodiscard]] bool CheckLineStore(std::string* why);

// CheckLineStore, and also: CurLine exactly CurRow - 1 lines after TopLine with CurRow within
// the window, CurCol and LeftCol 1 or more; the block marks and MarkedLines[1..9] lines of the
// text or null; ScratchList empty; the heap in use exactly what the lines of both lists and
// the two event queues cost; and the block flags such that the next MarkBlockLines leaves what a
// walk over the whole block would (with the line store's count of flagged lines right).
[[nodiscard]] bool CheckEditorInvariants(std::string* why);
