#include "display/prompt_line.h"

void ShowPrompt(const std::string& s) // PENDING
{
    (void)s;
}

void ClearPrompt() // PENDING
{
}

void ReadPromptLine(std::string& s) // PENDING
{
    s.clear();
}

bool AskYesNo() // PENDING
{
    return false;
}

void UpperCase(std::string& s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
}

KeyCode PromptKey() // PENDING
{
    return 0;
}
