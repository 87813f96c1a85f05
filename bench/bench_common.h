#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldran::bench {

using Operation = std::function<int(const std::string &corpus_folder)>;

// Operations register themselves from their own files.
std::map<std::string, Operation> &operations();

struct Registration {
    Registration(const std::string &name, Operation operation) { operations()[name] = std::move(operation); }
};

// Every .txt file of the folder, sorted by name, as raw bytes.
std::vector<std::pair<std::string, std::string>> read_corpus(const std::string &folder);

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace veldran::bench
