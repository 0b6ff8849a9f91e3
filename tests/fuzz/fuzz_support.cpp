#include "fuzz/fuzz_targets.h"
#include "support/machine_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const char* Target = "none";
const uint8_t* InputData = nullptr;
size_t InputSize = 0;
std::string StartDir;
std::string ScratchDir;

void RemoveScratchDir()
{
    if (!ScratchDir.empty()) {
        std::error_code ignored;
        std::filesystem::current_path(StartDir, ignored);
        std::filesystem::remove_all(ScratchDir, ignored);
    }
}

} // namespace

const FuzzTargetRec FuzzTargets[] = {
    {"Editor", FuzzEditor},
    {"KeyMap", FuzzKeyMap},
    {"TextReader", FuzzTextReader},
    {"FontLoader", FuzzFontLoader},
    {"TerminalDecoder", FuzzTerminalDecoder},
    {"UnicodeTable", FuzzUnicodeTable},
    {"CharGenFile", FuzzCharGenFile},
    {"DosName", FuzzDosName},
    {"TerminalWriter", FuzzTerminalWriter},
    {"TextTable", FuzzTextTable},
    {"TextConvert", FuzzTextConvert},
    {"FontMaker", FuzzFontMaker},
};
const size_t FuzzTargetCount = std::size(FuzzTargets);

void SetFuzzInput(const char* target, const uint8_t* data, size_t size)
{
    Target = target;
    InputData = data;
    InputSize = size;
}

void FuzzFinding(const std::string& what)
{
    std::fprintf(stderr, "fuzz %s: %s\n", Target, what.c_str());
    std::string name = StartDir.empty() ? std::string() : StartDir + "/";
    name += std::string("fuzz-finding-") + Target + ".bin";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (InputSize > 0)
            std::fwrite(InputData, 1, InputSize, f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz %s: the input (%zu bytes) is in %s\n", Target, InputSize,
                     name.c_str());
    }
    std::fflush(stderr);
    std::abort();
}

const std::string& FuzzScratchDir()
{
    if (ScratchDir.empty()) {
        std::error_code error;
        StartDir = std::filesystem::current_path(error).string();
        ScratchDir = MakeTempDir("fuzz");
        if (ScratchDir.empty())
            FuzzFinding("cannot make a scratch directory");
        ScratchDir += "/";
        std::atexit(RemoveScratchDir);
    }
    return ScratchDir;
}

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        FuzzFinding("cannot write " + path);
}
