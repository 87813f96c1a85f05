#include "bench_common.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace veldran::bench {

std::string Input::option(const std::string &name, const std::string &fallback) const
{
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

std::map<std::string, Operation> &operations()
{
    static std::map<std::string, Operation> registry;
    return registry;
}

namespace {

std::vector<std::string> corpus_paths(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            names.push_back(entry.path().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The file's bytes into `bytes`, which keeps its capacity from file to file.
void read_file(const std::string &name, std::string &bytes)
{
    bytes.clear();
    if (std::FILE *in = std::fopen(name.c_str(), "rb")) {
        char chunk[1 << 16];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(in);
    }
}

}  // namespace

void for_each_corpus_file(const std::string &folder,
                          const std::function<void(const std::string &, std::string_view)> &use)
{
    std::string bytes;
    for (const std::string &name : corpus_paths(folder)) {
        read_file(name, bytes);
        use(name, bytes);
    }
}

std::vector<std::pair<std::string, std::string>> read_corpus(const std::string &folder)
{
    const std::vector<std::string> names = corpus_paths(folder);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &name : names) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(name, bytes.str());
    }
    return files;
}

void print_result(double seconds, const std::vector<std::pair<std::string, std::size_t>> &counts)
{
    std::printf("{\"seconds\": %.6f", seconds);
    for (const auto &[name, count] : counts) {
        std::printf(", \"%s\": %zu", name.c_str(), count);
    }
    std::printf("}\n");
}

}  // namespace veldran::bench
