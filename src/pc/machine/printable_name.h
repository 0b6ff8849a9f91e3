#pragma once
// Names and messages as they may be shown on a terminal: a name comes from anybody (a file
// planted in a shared directory, a command line), and its bytes must not reach the terminal as
// commands. Rules for callers: every name put into a message goes through PrintableName.

#include <string>

// text with every control character, C0 or C1, and every byte that is not part of a UTF-8
// character as "?"; everything else as it stands.
[[nodiscard]] std::string PrintableName(const std::string& text);
