// Whole-operation timings for bench/run. Each operation reads a corpus folder, times only
// its own work and prints one JSON object: {"seconds": ..., plus counts that the anchor
// must agree with}.

#include "bench_common.h"

#include <cstdio>
#include <map>
#include <string>

int main(int argc, char **argv)
{
    const auto &operations = veldran::bench::operations();
    if (argc < 3 || operations.find(argv[1]) == operations.end()) {
        std::fprintf(stderr, "usage: veldran_bench OPERATION CORPUS_FOLDER\noperations:");
        for (const auto &entry : operations) {
            std::fprintf(stderr, " %s", entry.first.c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    return operations.at(argv[1])(argv[2]);
}
