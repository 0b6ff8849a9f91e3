#pragma once
// The character generator of the display adapter: the 256 glyphs that text
// mode shows (CharGenerator in video.h), and the Unicode character that each
// code stands for, for devices that show characters instead of pixels.
// Like a real adapter it outlives the programs: a loaded font is kept for the
// user in a file (mode 0600) of the user's runtime directory, and every
// display that shows the PC picks it up at once.
// Rules for callers:
// - Devices call CharGenRefresh before they present.
// - A missing, unreadable or damaged file means the power-on font, and so
//   does a file that may not be the user's own: anything but a regular file
//   (a link is not followed), another owner's, or one that group or others
//   may write. Nothing is said about it.
// - The file is written as a new file (exclusive create, no link followed)
//   that then takes the name.

#include <cstdint>
#include <string>

// The character table that goes with the glyphs: code page 437 at power-on.
extern char32_t CharGenUnicode[256];

// INT 10h AX = 1100h: load `count` glyphs of `bytesPerGlyph` bytes, starting
// at code `first`, into block `block` (only block 0 is shown). The table is
// kept for the user; `unicode` (may be null: unchanged) is the character
// table that goes with it. False when the font could not be kept.
bool BiosLoadUserFont(const uint8_t* glyphs, int count, int first, int bytesPerGlyph, int block,
                      const char32_t* unicode);

// Rereads the user's character generator when it changed since the last
// look; true when CharGenerator or CharGenUnicode changed.
bool CharGenRefresh();

// The power-on font, forgetting the user's file until it changes again.
void CharGenReset();

// Where the user's character generator is kept: $SCRIVEL_CHARGEN, else
// $XDG_RUNTIME_DIR/scrivel-chargen, else chargen in the user's private
// directory scrivel-<uid> (0700) of $TMPDIR or /tmp. Empty when that
// directory's name is taken by anybody else's directory, a link or a file:
// then no font is kept.
std::string CharGenPath();
// Why the last BiosLoadUserFont could not keep the font, in the system's words.
std::string CharGenKeepFailure();
