#pragma once
// scrivel-font, the font maker: from an alphabet's Unicode table and one or more fonts (".hex" or
// BDF) it makes NAME.FNT, the 256 glyphs glyphin loads, and NAME.UNI, the table that tells a
// terminal and scrivel-text which character each code is.

// The whole program. Exit codes: 0 made, 1 an error (nothing written), 2 a wrong command line.
int FontMakerMain(int argc, char** argv);
