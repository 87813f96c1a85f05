#pragma once

// The peak memory and the time a piece of work takes in the test's own process: for tests
// that hand the program a hostile file and hold it to a generous bound on what a refusal
// may cost.

#include <QElapsedTimer>
#include <QFile>

#include <cstdint>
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
        clock_.start();
    }

    // How far the peak resident size rose above the size at the start, in bytes.
    std::int64_t peak_growth() const { return status_bytes("VmHWM:") - resident_before_; }
    // Whether the peak rose by less than `bytes`. Under the address sanitizer the resident
    // size is mostly the sanitizer's own, its shadow of the heap and the freed blocks it
    // holds back: no bound on the program's memory can be told from it there.
    bool grew_less_than(std::int64_t bytes) const { return !RESIDENT_SIZE_IS_THE_PROGRAMS || peak_growth() < bytes; }
    double seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    // Whether less than `limit` seconds have gone by. The sanitizers slow the program
    // several times over, so no bound on its time holds under them.
    bool took_less_than(double limit) const { return !TIME_IS_THE_PROGRAMS || seconds() < limit; }

    static constexpr std::int64_t MiB = 1024 * 1024;
    static constexpr bool RESIDENT_SIZE_IS_THE_PROGRAMS = !VELDRAN_TEST_ADDRESS_SANITIZER;
    static constexpr bool TIME_IS_THE_PROGRAMS = !VELDRAN_TEST_ADDRESS_SANITIZER;

private:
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
    QElapsedTimer clock_;
};

}  // namespace veldran::test
