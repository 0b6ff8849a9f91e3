#pragma once
// The marked block out to the system's clipboard, and the window's clipboard in, as UTF-8
// through the table in force (the loaded font's, char_codes.h), so that text copied out and
// pasted back in gives the same codes. Rules for callers:
// - ^K E copies the shown block: in a terminal with OSC 52 (the text goes base64-encoded, so
//   no byte of it reaches the terminal as a control code; the terminal may refuse it), in the
//   window through SDL's clipboard. Lines end in LF. Nothing of the text changes.
// - ^K P takes the window's clipboard as a paste (paste_step.h); a terminal pastes with its
//   own paste key, and ^K P there says so.
// - Row 1 tells what was done, or why nothing was (no block, no clipboard, too long).

// ^K E.
void CopyBlockToClipboard();
// ^K P.
void PasteFromClipboard();
