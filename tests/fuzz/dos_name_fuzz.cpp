// The DOS name fuzz target: a name as a user types it (backslashes and slashes, drive letters,
// dots, any case, long names, bytes above 127), made from pieces of the names in a tree of known
// files, resolved by DosPath and opened by the file services. The path must follow the naming
// rules, one resolution must be the last (resolving the path again gives it back), a name that
// several spellings match must be reported as such, and the file services must find exactly the
// file the path names.
#include "fuzz/fuzz_targets.h"
#include "pc/dos/dos_file.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

std::string TreeDir; // absolute, with a trailing "/"

// Names in the tree: two that differ only in case, a byte above 127 in Latin-1 and in UTF-8, a
// long one, a blank, dots, a link to a file and one to nowhere.
const char* const TreeFiles[] = {"A.TXT",
                                 "Mixed.Txt",
                                 "lower.txt",
                                 "dup.txt",
                                 "DUP.TXT",
                                 "caf\xe9.txt",
                                 "\xc3\xa9T\xc3\xa9.TXT",
                                 "A B.TXT",
                                 "...",
                                 "SUB/C.TXT",
                                 "SUB/deep/X.Y",
                                 "sub2/Z",
                                 "NOEXT",
                                 "trail."};

std::string LongName()
{
    return std::string(200, 'L') + ".TXT";
}

void MakeTree()
{
    TreeDir = FuzzScratchDir() + "dos/";
    std::error_code error;
    std::filesystem::create_directories(TreeDir + "SUB/deep", error);
    std::filesystem::create_directories(TreeDir + "sub2", error);
    for (const char* name : TreeFiles)
        WriteFuzzFile(TreeDir + name, reinterpret_cast<const uint8_t*>(name), std::strlen(name));
    WriteFuzzFile(TreeDir + LongName(), nullptr, 0);
    std::filesystem::create_symlink("A.TXT", TreeDir + "LINK.TXT", error);
    std::filesystem::create_symlink("NOWHERE.TXT", TreeDir + "DANGLING", error);
}

// Pieces a typed name is made of; any other byte stands for itself.
const char* const Pieces[] = {"\\",
                              "/",
                              "C:",
                              "c:",
                              "D:",
                              ".",
                              "..",
                              "*",
                              " ",
                              ":",
                              "A.TXT",
                              "MIXED.TXT",
                              "Lower.TXT",
                              "Dup.Txt",
                              "CAF\xc9.TXT",
                              "caf\xe9.txt",
                              "\xc3\xa9t\xc3\xa9.txt",
                              "a b.txt",
                              "...",
                              "sub",
                              "SUB",
                              "Deep",
                              "x.y",
                              "SUB2",
                              "z",
                              "noext",
                              "TRAIL.",
                              "link.txt",
                              "dangling",
                              "NEW.TXT"};

// The typed name: pieces (in a case the input chooses), raw bytes, the long name, and the
// tree's own directory in DOS spelling.
std::string TypedName(FuzzBytes& in)
{
    std::string name;
    uint8_t start = in.Next();
    if (start % 3 == 1) {
        name = TreeDir;
    } else if (start % 3 == 2) {
        // C:\TREE\ in upper case with backslashes.
        name = "C:";
        for (char c : TreeDir)
            name += c == '/' ? '\\' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    while (!in.Empty() && name.size() < 600) {
        uint8_t b = in.Next();
        if (b >= 0x20 && b != 0x7F) {
            name += static_cast<char>(b);
            continue;
        }
        if (b == 0x7F) {
            name += LongName();
            continue;
        }
        std::string piece = Pieces[b % std::size(Pieces)];
        uint8_t cases = in.Next();
        for (size_t i = 0; i < piece.size(); ++i) {
            char& c = piece[i];
            if ((cases >> (i % 8)) & 1) {
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
                else if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            }
        }
        name += piece;
    }
    return name;
}

// The components of a path, split at "/" (empty ones dropped).
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > pos)
            parts.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return parts;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// How many entries of dir have a name that differs from name only in case (or not at all).
int CaseMatches(const std::string& dir, const std::string& name)
{
    int n = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error))
        n += strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0 ? 1 : 0;
    return n;
}

// Each component of the path against the one typed: the entry of that spelling when one
// exists, else an entry that differs only in case, else the spelling typed. A name with a
// component spelled no way that exists and matched by several spellings means no one file:
// DosNameAmbiguous must say so, with spellings that all match it.
void CheckComponents(const std::string& typed, const std::string& path)
{
    std::vector<std::string> spellings;
    bool ambiguous = DosNameAmbiguous(typed, &spellings);
    bool shouldBe = false;
    std::string name = typed;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    bool rooted = !name.empty() && name[0] == '/';
    if (name.size() >= 2 && name[1] == ':') {
        name = name.substr(2);
        rooted = true;
    }
    if (rooted != (!path.empty() && path[0] == '/'))
        FuzzFinding("\"" + typed + "\" and \"" + path + "\" disagree on the root");
    std::vector<std::string> want = Components(name);
    std::vector<std::string> got = Components(path);
    if (want.size() != got.size())
        FuzzFinding("\"" + typed + "\" has " + std::to_string(want.size()) +
                    " components, its path \"" + path + "\" " + std::to_string(got.size()));
    std::string dir = rooted ? "/" : "";
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string& w = want[i];
        const std::string& g = got[i];
        bool ok = g == w;
        if (w != "." && w != ".." && !Exists(dir + w))
            ok = Exists(dir + g) ? strcasecmp(g.c_str(), w.c_str()) == 0 && g.size() == w.size()
                                 : g == w;
        if (!ok)
            FuzzFinding("component \"" + w + "\" of \"" + typed + "\" became \"" + g + "\"");
        if (!shouldBe && w != "." && w != ".." && !Exists(dir + w) && CaseMatches(dir, w) > 1) {
            shouldBe = true;
            for (const std::string& s : spellings)
                if (strcasecmp(s.c_str(), w.c_str()) != 0 || !Exists(dir + s))
                    FuzzFinding("\"" + typed + "\" is ambiguous with \"" + s + "\"");
        }
        dir += g + "/";
    }
    if (ambiguous != shouldBe)
        FuzzFinding("DosNameAmbiguous(\"" + typed + "\") says " + (ambiguous ? "yes" : "no"));
}

void CheckServices(const std::string& typed, const std::string& path)
{
    struct stat byPath;
    bool isFile = stat(path.c_str(), &byPath) == 0 && S_ISREG(byPath.st_mode);
    if (DosFileExists(typed) != isFile)
        FuzzFinding("DosFileExists(\"" + typed + "\") disagrees with its path \"" + path + "\"");
    int handle = DosOpenRead(typed);
    if ((handle >= 0) != isFile)
        FuzzFinding("DosOpenRead(\"" + typed + "\") disagrees with its path \"" + path + "\"");
    if (handle >= 0) {
        struct stat opened;
        if (fstat(handle, &opened) != 0 || opened.st_ino != byPath.st_ino ||
            opened.st_dev != byPath.st_dev)
            FuzzFinding("DosOpenRead(\"" + typed + "\") opened another file than \"" + path + "\"");
        (void)DosClose(handle);
    }
    std::string trueName = DosTrueName(typed);
    struct stat byTrueName;
    if (isFile && (stat(trueName.c_str(), &byTrueName) != 0 || byTrueName.st_ino != byPath.st_ino))
        FuzzFinding("DosTrueName(\"" + typed + "\") is \"" + trueName + "\", another file");
}

} // namespace

int FuzzDosName(const uint8_t* data, size_t size)
{
    SetFuzzInput("dos-name", data, size);
    if (TreeDir.empty())
        MakeTree();
    // Relative names are resolved in the tree; the runner's own directory comes back after.
    std::error_code error;
    std::filesystem::path startDir = std::filesystem::current_path(error);
    std::filesystem::current_path(TreeDir, error);
    if (error)
        FuzzFinding("cannot enter " + TreeDir);
    FuzzBytes in{data, size};
    std::string typed = TypedName(in);
    std::string path = DosPath(typed);
    bool otherDrive = typed.size() >= 2 && typed[1] == ':' && typed[0] != 'c' && typed[0] != 'C';
    if (otherDrive != path.empty() && !typed.empty())
        FuzzFinding("\"" + typed + "\" gives the path \"" + path + "\"");
    if (!path.empty()) {
        if (path.find('\\') != std::string::npos)
            FuzzFinding("the path \"" + path + "\" of \"" + typed + "\" holds a backslash");
        CheckComponents(typed, path);
        // A path names the file it names: resolving it again gives it back.
        if (path.size() < 2 || path[1] != ':') {
            std::string again = DosPath(path);
            if (again != path)
                FuzzFinding("the path \"" + path + "\" resolves again as \"" + again + "\"");
        }
        CheckServices(typed, path);
    }
    if (!startDir.empty())
        std::filesystem::current_path(startDir, error);
    return 0;
}
