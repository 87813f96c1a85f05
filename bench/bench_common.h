#pragma once

// The frame of veldran_bench, the program bench/run times our side of each figure with.
// A figure is one registered operation: it reads its input (a corpus folder, or a file
// bench/run prepared), times only the work the figure measures and prints one JSON line:
// {"seconds": ..., plus the result counts the anchor must agree with}.
//
// Add a figure with one Registration in the file of its engine area (bench_text.cpp,
// bench_index.cpp, ...) and the matching anchor in bench/figures/<area>.py.

#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldran::bench {

// The input path and the options bench/run passed as `--name value`.
struct Input {
    std::string path;
    std::map<std::string, std::string> options;

    // The option's value, or `fallback` when it was not given.
    std::string option(const std::string &name, const std::string &fallback = std::string()) const;
};

using Operation = std::function<int(const Input &input)>;

// Operations register themselves from their own files, one Registration each.
std::map<std::string, Operation> &operations();

struct Registration {
    Registration(const std::string &name, Operation operation) { operations()[name] = std::move(operation); }
};

// Every .txt file of the folder, sorted by name, as raw bytes.
std::vector<std::pair<std::string, std::string>> read_corpus(const std::string &folder);
// The same files read on one thread per core the process may use, each through a buffer
// of its own, for figures that time the reading: `use` gets each file's path and bytes,
// valid until it returns, and is called from several threads at once.
void for_each_corpus_file(const std::string &folder,
                          const std::function<void(const std::string &, std::string_view)> &use);

// A transcript file's lines as an import reads them: one leading byte order mark dropped,
// split at every line boundary of str.splitlines (CRLF is one). Exits on bytes that are
// not UTF-8, which no figure can use.
QStringList transcript_lines(std::string_view bytes);

// Prints the figure's JSON line: the seconds and each named count, in the order given.
void print_result(double seconds, const std::vector<std::pair<std::string, std::size_t>> &counts);

// Resident memory of this process, in bytes: now and the high-water mark.
std::pair<size_t, size_t> resident_bytes();
// Reads one byte of every page of the loaded program and libraries (every file mapped with
// some part executable), so that running code for the first time adds nothing resident.
void page_in_program_files();
// Resets the high-water mark, so that the next peak is the figure's own.
void reset_peak();

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace veldran::bench
