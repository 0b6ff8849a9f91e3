#pragma once
// Pasted text into the text being edited: a bracketed paste from the terminal arrives as one
// run of codes, apart from the keys. Rules for callers:
// - The codes go in exactly as pasted, at the cursor, as if in insert mode whatever InsertMode
//   says: no command runs, no alphabet translation, no auto-indent, no margin bell.
// - Each CR (13) ends a line: the text after it goes to column 1 of a new line. Every other
//   code 0..255 is stored as it is.
// - A pasted line that would pass 255 characters goes on on a new line; nothing is cut off.
// - The part of the cursor line right of the cursor follows the pasted text on its last line;
//   when the two together would pass 255 characters (or memory ran out) it stays on a line of
//   its own.
// - The cursor ends right after the pasted text (column 1 of a new line when it ended with a
//   CR), and the window follows it.
// - Block marks right of the cursor on the cursor line move with the text after them; marked
//   lines stay on their lines.
// - A long paste may come in several runs; each run continues where the last one ended.

#include <string>

// Sets TextChanged and RedrawNeeded. False when memory ran out (after the line store's one
// MemoryTone): what was pasted until then stays, the rest of codes is dropped. *used (may be
// null) is how many codes went in before the one that did not: the codes up to it.
[[nodiscard]] bool PasteIntoText(const std::string& codes, size_t* used = nullptr);
