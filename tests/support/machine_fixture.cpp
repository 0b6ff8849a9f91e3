#include "support/machine_fixture.h"

#include "pc/headless/headless_device.h"
#include "pc/machine/heap.h"
#include "pc/machine/paste.h"
#include "pc/machine/video.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

void ResetMachine(uint8_t mode, uint8_t rows, int64_t heapBudget)
{
    HeadlessReset(mode, rows, true);
    HeapInit(heapBudget);
    PasteReset();
}

std::string ScreenRowText(int row)
{
    std::string text;
    for (int col = 0; col < VideoCols; ++col)
        text.push_back(static_cast<char>(VideoRam[(row - 1) * VideoCols + col] & 0xFF));
    return text;
}

namespace {

std::vector<std::string>& MadeDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

void RemoveMadeDirs()
{
    std::error_code ignored;
    for (const std::string& dir : MadeDirs())
        std::filesystem::remove_all(dir, ignored);
}

} // namespace

std::string MakeTempDir(const std::string& label)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/scrivel-" +
                          label + "-XXXXXX";
    std::string buf = pattern;
    if (mkdtemp(buf.data()) == nullptr)
        return std::string();
    // The test program leaves no directories behind when it ends normally.
    if (MadeDirs().empty())
        std::atexit(RemoveMadeDirs);
    MadeDirs().push_back(buf);
    return buf;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
