// veldran_bench OPERATION INPUT [--name value ...]: runs one registered figure and prints
// its JSON line (see bench_common.h).

#include "bench_common.h"

#include <cstdio>
#include <string>

// Runs one figure by name: it checks the arguments, gathers the option pairs into an Input and
// returns the registered function's result as the exit code. Bad usage gives 2.
int main(int argc, char **argv)
{
    const auto &operations = veldran::bench::operations();
    // A valid argc is odd: program, OPERATION, INPUT, then whole name and value pairs, so one
    // option makes 5.
    if (argc < 3 || argc % 2 == 0 || operations.find(argv[1]) == operations.end()) {
        std::fprintf(stderr, "usage: veldran_bench OPERATION INPUT [--name value ...]\noperations:");
        for (const auto &entry : operations) {
            std::fprintf(stderr, " %s", entry.first.c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    veldran::bench::Input input;
    input.path = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0) {
            std::fprintf(stderr, "veldran_bench: expected an option, got %s\n", argv[i]);
            return 2;
        }
        input.options[name.substr(2)] = argv[i + 1];
    }
    return operations.at(argv[1])(input);
}
