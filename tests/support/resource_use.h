#pragma once

// The peak memory and the processor time a piece of work takes in the test's own process:
// for tests that hand the program a hostile file and hold it to a generous bound on what a
// refusal may cost.

#include <QFile>

#include <cstdint>
#include <ctime>
#include <malloc.h>

// Whether the address sanitizer is built in, as g++ and clang each tell it.
#if defined(__SANITIZE_ADDRESS__)
#define VELDRAN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDRAN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VELDRAN_TEST_ADDRESS_SANITIZER
#define VELDRAN_TEST_ADDRESS_SANITIZER 0
#endif

namespace veldran::test {

class ResourceUse {
public:
    // Starts measuring: freed heap goes back to the system and the kernel's peak resident
    // size is reset to the present size, so neither what earlier tests of the process used
    // nor heap they left free hides what the work uses.
    ResourceUse()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
        resident_before_ = status_bytes("VmRSS:");
        cpu_before_ = cpu_seconds();
    }

    // How far the peak resident size rose above the size at the start, in bytes.
    std::int64_t peak_growth() const { return status_bytes("VmHWM:") - resident_before_; }
    // Whether the peak rose by less than `bytes`. Under the address sanitizer the resident
    // size is mostly the sanitizer's own, its shadow of the heap and the freed blocks it
    // holds back: no bound on the program's memory can be told from it there.
    bool grew_less_than(std::int64_t bytes) const { return !RESIDENT_SIZE_IS_THE_PROGRAMS || peak_growth() < bytes; }
    // The processor time the process has spent since the start, user and system, on all
    // its threads. Not the time gone by: the tests run beside others on a shared machine,
    // where the same work can wait for a core many times as long as it takes. The work
    // the bounds are set for runs on the calling thread (preparing one imported file
    // starts no thread), so this is its own time; work spread over threads counts every
    // thread's share, a bound on the work done rather than on the wait for it.
    double seconds() const { return cpu_seconds() - cpu_before_; }
    // Whether less than `limit` seconds of processor time went to the work. The sanitizers
    // slow the program several times over, so no bound on its time holds under them.
    bool took_less_than(double limit) const { return !TIME_IS_THE_PROGRAMS || seconds() < limit; }

    static constexpr std::int64_t MiB = 1024 * 1024;
    static constexpr bool RESIDENT_SIZE_IS_THE_PROGRAMS = !VELDRAN_TEST_ADDRESS_SANITIZER;
    static constexpr bool TIME_IS_THE_PROGRAMS = !VELDRAN_TEST_ADDRESS_SANITIZER;

private:
    static double cpu_seconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    static std::int64_t status_bytes(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field)) {
                return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').front().toLongLong() * 1024;
            }
        }
        return 0;
    }

    std::int64_t resident_before_ = 0;
    double cpu_before_ = 0;
};

}  // namespace veldran::test
