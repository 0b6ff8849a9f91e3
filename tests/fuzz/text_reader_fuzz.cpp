// The text reader fuzz target: any bytes as a text file, read through its DOS name into the
// scratch list and compared with the reading rules, on a heap that may run out part-way.
#include "fuzz/fuzz_targets.h"
#include "pc/machine/heap.h"
#include "shell/editor_state.h"
#include "shell/invariants.h"
#include "support/editor_fixture.h"
#include "text/line_store.h"

#include <string>
#include <vector>

namespace {

// The lines a file of these bytes holds: a line ends at CR, an LF right after the CR belongs to
// the line end, Ctrl-Z ends the file, a line longer than 255 characters goes on in the next.
std::vector<std::string> ExpectedLines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < size && data[at] != 26) {
        std::string line;
        while (at < size && data[at] != 13 && data[at] != 26 && line.size() < 255)
            line.push_back(static_cast<char>(data[at++]));
        if (at < size && data[at] != 13 && data[at] != 26) {
            lines.push_back(line); // full: the rest is the next line
            continue;
        }
        if (at < size && data[at] == 13) {
            ++at;
            if (at < size && data[at] == 10)
                ++at;
        }
        lines.push_back(line);
    }
    return lines;
}

const int64_t HeapBudgets[] = {7000, 12000, 40000, 8 * 1024 * 1024};

} // namespace

int FuzzTextReader(const uint8_t* data, size_t size)
{
    SetFuzzInput("text", data, size);
    if (size == 0)
        return 0;
    int64_t budget = HeapBudgets[data[0] % std::size(HeapBudgets)];
    int nameForm = data[0] >> 2 & 3;
    ++data;
    --size;
    StartEditor(3, 25, budget);
    std::string file = FuzzScratchDir() + "TEXT.TXT";
    WriteFuzzFile(file, data, size);
    // The file by its own name, or as a user types it: in another case, or as the editor's
    // load command passes it on, upper-cased with a drive and backslashes.
    std::string name = file;
    if (nameForm == 1) {
        name = FuzzScratchDir() + "text.txt";
    } else if (nameForm >= 2) {
        name = "C:" + file;
        for (char& c : name) {
            if (c == '/')
                c = '\\';
            else if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        }
    }
    ReadTextFile(name);
    std::string why;
    if (!CheckLineStore(&why))
        FuzzFinding(why);
    std::vector<std::string> expected = ExpectedLines(data, size);
    size_t n = 0;
    for (const LineRec* line = ScratchFirst; line != nullptr; line = line->Next, ++n) {
        std::string got(reinterpret_cast<const char*>(line->Text + 1), line->Text[0]);
        if (n >= expected.size())
            FuzzFinding("more lines than the file holds");
        if (got != expected[n])
            FuzzFinding("line " + std::to_string(n + 1) + " reads wrong");
        if (line->Capacity != RoundCapacity(static_cast<int16_t>(got.size())))
            FuzzFinding("line " + std::to_string(n + 1) + " has more room than it needs");
    }
    // Only a heap that ran out may leave lines unread, and then only with the reserve reached.
    if (n < expected.size()) {
        int64_t next = LineRecBytes + RoundCapacity(static_cast<int16_t>(expected[n].size())) + 1;
        if (LargestFreeBlock() > MemReserve + next)
            FuzzFinding("reading stopped at line " + std::to_string(n + 1) + " with room left");
    }
    FreeScratch();
    if (!CheckEditorInvariants(&why))
        FuzzFinding("after FreeScratch: " + why);
    return 0;
}
