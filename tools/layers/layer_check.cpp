// The layer check: reads every #include "folder/module.h" of src/ and fails when a file
// includes what the rules file does not allow it, or when modules (a .h/.cpp pair, named by its
// path without the extension) include each other in a circle the rules do not keep.
// Usage: layer_check RULES SRC [--graph | --order]
//   RULES: lines "folder: folders or folder/modules it may include besides its own folder"
//          (a folder may be a room within a folder of src/, as pc/terminal: its files then
//          follow its line, and count it as their own folder),
//          "folder/module: what that module may include, in place of its folder's line",
//          "circle: modules" for a circle that is kept; '#' starts a comment.
//   --graph: prints the folder graph and the module circles instead of checking.
//   --order: prints the editor's modules from the bottom up instead of checking: each line one
//            level, whose modules include only modules of the levels before it (a kept circle
//            counts as one module).
// Exit code 0 when the tree keeps the rules, 1 when it breaks one, 2 on a usage error.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string File;   // path of the including file, from src/
    int LineNo;         // 1-based
    std::string Target; // "folder/module", without ".h"
};

using Graph = std::map<std::string, std::set<std::string>>;

struct Rules {
    Graph Allowed;                           // folder or folder/module: what it may include
    std::set<std::set<std::string>> Circles; // circles that are kept, each a set of modules
};

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ModuleOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// The directories above a path, the nearest first: "pc/terminal/x.h" gives pc/terminal, pc.
std::vector<std::string> FoldersAbove(const std::string& path)
{
    std::vector<std::string> folders;
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        folders.push_back(path.substr(0, slash));
        if (slash == 0)
            break;
    }
    return folders;
}

// The room of a path: the nearest folder above it that has a line in the rules (a folder of
// src/ or a room within one, as pc/terminal), else its folder of src/.
std::string RoomOf(const std::string& path, const Rules& rules)
{
    for (const std::string& folder : FoldersAbove(path)) {
        if (rules.Allowed.count(folder) != 0)
            return folder;
    }
    return FolderOf(path);
}

// Whether a rule's list allows a module: the module itself, or a folder or room above it.
bool Allows(const std::set<std::string>& allowed, const std::string& target)
{
    if (allowed.count(target) != 0)
        return true;
    for (const std::string& folder : FoldersAbove(target)) {
        if (allowed.count(folder) != 0)
            return true;
    }
    return false;
}

bool ReadRules(const std::string& name, Rules& rules)
{
    std::ifstream in(name);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                std::fprintf(stderr, "%s: a line without a colon: %s\n", name.c_str(),
                             line.c_str());
            continue;
        }
        std::istringstream head(line.substr(0, colon));
        std::string key;
        head >> key;
        std::set<std::string> names;
        std::istringstream rest(line.substr(colon + 1));
        for (std::string to; rest >> to;)
            names.insert(to);
        if (key == "circle")
            rules.Circles.insert(names);
        else
            rules.Allowed[key].insert(names.begin(), names.end());
    }
    return true;
}

// Every #include "x/y.h" of the .h and .cpp files under src, in a fixed order.
std::vector<Include> ReadIncludes(const fs::path& src)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Include> includes;
    for (const fs::path& file : files) {
        std::string from = fs::relative(file, src).generic_string();
        std::ifstream in(file);
        std::string line;
        for (int lineNo = 1; std::getline(in, line); ++lineNo) {
            const std::string directive = "#include \"";
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, directive.size(), directive) != 0)
                continue;
            size_t begin = at + directive.size();
            size_t end = line.find('"', begin);
            std::string target = line.substr(begin, end - begin);
            if (target.find('/') == std::string::npos || target.size() < 3 ||
                target.compare(target.size() - 2, 2, ".h") != 0)
                continue;
            includes.push_back({from, lineNo, ModuleOf(target)});
        }
    }
    return includes;
}

// The circles of the module graph: its strongly connected components of more than one module
// (Tarjan's algorithm), each sorted, in a fixed order.
std::vector<std::vector<std::string>> Circles(const Graph& graph)
{
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = next++;
        stack.push_back(node);
        onStack.insert(node);
        auto edges = graph.find(node);
        if (edges != graph.end()) {
            for (const std::string& to : edges->second) {
                if (index.count(to) == 0) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.count(to) != 0) {
                    low[node] = std::min(low[node], index[to]);
                }
            }
        }
        if (low[node] != index[node])
            return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != node);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            circles.push_back(component);
        }
    };
    for (const auto& [node, edges] : graph) {
        if (index.count(node) == 0)
            visit(node);
    }
    std::sort(circles.begin(), circles.end());
    return circles;
}

void PrintGraph(const Graph& graph)
{
    for (const auto& [from, to] : graph) {
        std::string line = from + " ->";
        for (const std::string& t : to)
            line += " " + t;
        std::printf("%s\n", line.c_str());
    }
}

// The folders of the editor itself, whose modules --order prints.
const std::set<std::string> EditorFolders = {"alphabet", "display", "files", "menus",
                                             "search",   "shell",   "text"};

// Each module's level: 0 for one that includes no other module, else one more than the highest
// level it includes; the members of a circle share their level.
void PrintOrder(const Graph& modules, const std::vector<std::vector<std::string>>& circles)
{
    std::map<std::string, std::string> leader; // each module's circle, named by its first member
    for (const std::vector<std::string>& circle : circles) {
        for (const std::string& m : circle)
            leader[m] = circle.front();
    }
    auto nodeOf = [&](const std::string& m) {
        auto it = leader.find(m);
        return it == leader.end() ? m : it->second;
    };
    Graph nodes;
    for (const auto& [from, to] : modules) {
        nodes[nodeOf(from)];
        for (const std::string& t : to) {
            nodes[nodeOf(t)];
            if (nodeOf(t) != nodeOf(from))
                nodes[nodeOf(from)].insert(nodeOf(t));
        }
    }
    std::map<std::string, int> level;
    std::function<int(const std::string&)> levelOf = [&](const std::string& node) {
        auto known = level.find(node);
        if (known != level.end())
            return known->second;
        int l = 0;
        for (const std::string& t : nodes[node])
            l = std::max(l, levelOf(t) + 1);
        level[node] = l;
        return l;
    };
    std::set<std::string> all;
    for (const auto& [from, to] : modules) {
        all.insert(from);
        all.insert(to.begin(), to.end());
    }
    std::map<int, std::vector<std::string>> byLevel;
    for (const std::string& module : all) {
        if (EditorFolders.count(FolderOf(module)) != 0)
            byLevel[levelOf(nodeOf(module))].push_back(module);
    }
    for (const auto& [l, members] : byLevel) {
        std::string line = std::to_string(l) + ":";
        for (const std::string& m : members)
            line += " " + m;
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc == 4 ? argv[3] : "";
    if (argc < 3 || argc > 4 || (argc == 4 && mode != "--graph" && mode != "--order")) {
        std::fprintf(stderr, "usage: layer_check RULES SRC [--graph | --order]\n");
        return 2;
    }
    Rules rules;
    if (!ReadRules(argv[1], rules)) {
        std::fprintf(stderr, "layer_check: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<Include> includes = ReadIncludes(argv[2]);
    Graph folders;
    Graph modules;
    for (const Include& inc : includes) {
        std::string from = FolderOf(inc.File);
        std::string to = FolderOf(inc.Target);
        folders[from];
        if (from != to)
            folders[from].insert(to);
        std::string module = ModuleOf(inc.File);
        modules[module];
        if (module != inc.Target)
            modules[module].insert(inc.Target);
    }
    std::vector<std::vector<std::string>> circles = Circles(modules);
    if (mode == "--order") {
        PrintOrder(modules, circles);
        return 0;
    }
    if (mode == "--graph") {
        PrintGraph(folders);
        for (const std::vector<std::string>& circle : circles) {
            std::string line = "circle of " + std::to_string(circle.size()) + " modules:";
            for (const std::string& m : circle)
                line += " " + m;
            std::printf("%s\n", line.c_str());
        }
        return 0;
    }
    int broken = 0;
    for (const Include& inc : includes) {
        std::string module = ModuleOf(inc.File);
        std::string from = RoomOf(inc.File, rules);
        std::string to = RoomOf(inc.Target + ".h", rules);
        if (inc.Target == module)
            continue;
        auto rule = rules.Allowed.find(module);
        if (rule == rules.Allowed.end()) {
            if (from == to)
                continue;
            rule = rules.Allowed.find(from);
        }
        if (rule == rules.Allowed.end()) {
            std::printf("src/%s:%d: folder %s has no line in the rules\n", inc.File.c_str(),
                        inc.LineNo, from.c_str());
            ++broken;
        } else if (!Allows(rule->second, inc.Target)) {
            std::printf("src/%s:%d: %s may not include %s.h\n", inc.File.c_str(), inc.LineNo,
                        rule->first.c_str(), inc.Target.c_str());
            ++broken;
        }
    }
    std::set<std::set<std::string>> found;
    for (const std::vector<std::string>& circle : circles) {
        std::set<std::string> members(circle.begin(), circle.end());
        found.insert(members);
        if (rules.Circles.count(members) != 0)
            continue;
        std::string line = "modules that include each other in a circle:";
        for (const std::string& m : circle)
            line += " " + m;
        std::printf("%s\n", line.c_str());
        ++broken;
    }
    for (const std::set<std::string>& kept : rules.Circles) {
        if (found.count(kept) != 0)
            continue;
        std::string line = "note: a kept circle is gone, its line can go:";
        for (const std::string& m : kept)
            line += " " + m;
        std::printf("%s\n", line.c_str());
    }
    if (broken != 0)
        std::printf("%d broken layer rule(s)\n", broken);
    return broken == 0 ? 0 : 1;
}
