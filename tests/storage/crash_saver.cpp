// Saves one generation of a project after another over the same file until it is killed:
// the child of the crash test. "full" runs the complete save, "fast" the fast save over
// the file itself. It prints "started" once the first save is about to begin.

#include "crash_payloads.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_saver PROJECT full|fast\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool fast = std::strcmp(argv[2], "fast") == 0;
    std::printf("started\n");
    std::fflush(stdout);
    for (int generation = 1;; ++generation) {
        if (fast) {
            if (!veldran::storage::save_project_from_existing(path, path,
                                                              veldran::test::crash_payload(0, generation))) {
                return 3;
            }
        } else {
            veldran::storage::save_project(path, veldran::test::crash_payload(generation, generation));
        }
    }
}
