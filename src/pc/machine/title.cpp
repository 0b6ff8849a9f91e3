#include "pc/machine/title.h"

namespace {

std::string Title;
uint32_t Serial = 0;

} // namespace

void SetProgramTitle(const std::string& title)
{
    std::string cut = title.substr(0, ProgramTitleMax);
    if (Serial != 0 && cut == Title)
        return;
    Title = cut;
    ++Serial;
}

const std::string& ProgramTitle()
{
    return Title;
}

uint32_t ProgramTitleSerial()
{
    return Serial;
}
