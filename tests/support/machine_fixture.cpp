#include "support/machine_fixture.h"

#include "pc/headless_device.h"
#include "pc/heap.h"
#include "pc/paste.h"
#include "pc/video.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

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

std::string MakeTempDir(const std::string& label)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/scrivel-" +
                          label + "-XXXXXX";
    std::string buf = pattern;
    if (mkdtemp(buf.data()) == nullptr)
        return std::string();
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
