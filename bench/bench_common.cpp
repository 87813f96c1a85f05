#include "bench_common.h"

#include "analysis/index/parallel_items.h"
#include "base/python_text.h"
#include "storage/import/import_pipeline.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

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

// The file's bytes at the start of `buffer`, read straight into it; returns their count.
// The buffer only grows, so it is sized (and its bytes cleared) once for the largest file
// rather than once for each.
size_t read_file(const std::string &name, std::string &buffer)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat status {};
    size_t used = 0;
    if (::fstat(fd, &status) == 0) {
        // One byte more than the file's size, so that reading to the end shows the end.
        const size_t wanted = static_cast<size_t>(status.st_size) + 1;
        if (buffer.size() < wanted) {
            buffer.resize(wanted);
        }
        for (;;) {
            if (used == buffer.size()) {
                buffer.resize(buffer.size() * 2);  // the file grew since fstat
            }
            const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
            if (got <= 0) {
                break;
            }
            used += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    return used;
}

}  // namespace

void for_each_corpus_file(const std::string &folder,
                          const std::function<void(const std::string &, std::string_view)> &use)
{
    const std::vector<std::string> names = corpus_paths(folder);
    const size_t threads = std::min(names.size(), analysis_index::usable_cores());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        std::string buffer;
        for (size_t index = next++; index < names.size(); index = next++) {
            const size_t size = read_file(names[index], buffer);
            use(names[index], std::string_view(buffer.data(), size));
        }
    };
    std::vector<std::thread> helpers;
    for (size_t helper = 1; helper < threads; ++helper) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread &helper : helpers) {
        helper.join();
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

QStringList transcript_lines(std::string_view bytes)
{
    const std::optional<QString> text =
        corpus_import::decode_transcript_bytes(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
    if (!text) {
        std::fprintf(stderr, "a corpus file is not UTF-8\n");
        std::exit(1);
    }
    return py::splitlines(*text);
}

void print_result(double seconds, const std::vector<std::pair<std::string, std::size_t>> &counts)
{
    std::printf("{\"seconds\": %.6f", seconds);
    for (const auto &[name, count] : counts) {
        std::printf(", \"%s\": %zu", name.c_str(), count);
    }
    std::printf("}\n");
}

// Resident memory of this process, in bytes: now and the high-water mark.
std::pair<size_t, size_t> resident_bytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t now = 0;
    size_t peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            now = std::stoull(line.substr(6)) * 1024;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            peak = std::stoull(line.substr(6)) * 1024;
        }
    }
    return {now, peak};
}

// Reads one byte of every page of the loaded program and libraries (every file mapped with
// some part executable), so that running code for the first time adds nothing resident.
// Unchecked by the address sanitizer, which would take the reads of globals' padding for
// reads past a global.
__attribute__((no_sanitize("address"))) void page_in_program_files()
{
    struct Mapping {
        uintptr_t start;
        uintptr_t end;
        std::string path;
        bool executable;
    };
    std::vector<Mapping> mappings;
    std::set<std::string> programs;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        const size_t dash = range.find('-');
        if (path.empty() || path[0] != '/' || dash == std::string::npos || permissions[0] != 'r') {
            continue;
        }
        const bool executable = permissions[2] == 'x';
        mappings.push_back({std::stoull(range.substr(0, dash), nullptr, 16),
                            std::stoull(range.substr(dash + 1), nullptr, 16), path, executable});
        if (executable) {
            programs.insert(path);
        }
    }
    const uintptr_t page = 4096;
    unsigned char sum = 0;
    for (const Mapping &mapping : mappings) {
        if (programs.count(mapping.path) == 0) {
            continue;
        }
        for (uintptr_t address = mapping.start; address < mapping.end; address += page) {
            sum = static_cast<unsigned char>(sum + *reinterpret_cast<const volatile unsigned char *>(address));
        }
    }
    // The sum is written out so that the reads are not left out.
    static volatile unsigned char read_sum = 0;
    read_sum = static_cast<unsigned char>(read_sum + sum);
}

// Resets the high-water mark, so that the next peak is the search's own.
void reset_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace veldran::bench
