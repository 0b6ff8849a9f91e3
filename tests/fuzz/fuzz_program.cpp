#include "fuzz/fuzz_program.h"

#include "fuzz/fuzz_targets.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIVEL_FUZZ_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SCRIVEL_FUZZ_SANITIZER 1
#endif
#ifdef SCRIVEL_FUZZ_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

int RunFuzzProgram(int (*programMain)(int, char**), const std::vector<std::string>& args,
                   std::string* err)
{
    static const std::string errFile = FuzzScratchDir() + "program-stderr";
    static const int realStderr = dup(2);
#ifdef SCRIVEL_FUZZ_SANITIZER
    static bool reportsSet = false;
    if (!reportsSet) {
        // A crash inside the program is reported where everyone sees it, not in errFile.
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realStderr)));
        reportsSet = true;
    }
#endif
    std::vector<std::string> words = {"program"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(stderr);
    int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || realStderr < 0)
        FuzzFinding("cannot keep a program's standard error");
    dup2(fd, 2);
    close(fd);
    int code = programMain(static_cast<int>(words.size()), argv.data());
    std::fflush(stderr);
    dup2(realStderr, 2);
    *err = ReadFuzzFile(errFile);
    return code;
}

const std::string& FuzzTargetDir(const char* name)
{
    static std::map<std::string, std::string> dirs;
    std::string& dir = dirs[name];
    if (dir.empty()) {
        dir = FuzzScratchDir() + name + "/";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
    }
    return dir;
}

bool FuzzFileExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string ReadFuzzFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long FuzzNumberAt(const std::string& text, size_t* pos)
{
    long n = -1;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9' && n < 100000000)
        n = (n < 0 ? 0 : n * 10) + (text[(*pos)++] - '0');
    return n;
}
