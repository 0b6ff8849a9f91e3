#include "alphabet/program_dir.h"

std::string ProgramDir() // PENDING
{
    return std::string();
}
