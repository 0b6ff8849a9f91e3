#pragma once
// scrivel-text, the text converter: a scrivel text to UTF-8 and back, through the Unicode table
// (".UNI") of an alphabet, reading a file or standard input and writing a file or standard
// output. A file is written whole or not at all.

// The whole program. Exit codes: 0 converted, 1 an error (nothing written), 2 a wrong command
// line.
int TextConverterMain(int argc, char** argv);
