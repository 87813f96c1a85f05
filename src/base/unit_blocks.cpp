/*
 * Holds the process-wide switch for the AVX2 scans, which starts from what the processor supports
 * and cannot be turned on without that support.
 */
#include "base/unit_blocks.h"

#include <atomic>

namespace veldran {

namespace {

bool processor_has_wide_blocks()
{
#if defined(VELDRAN_WIDE_BLOCKS)
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool> &wide_blocks()
{
    // Built on first use, so the processor is asked before any answer is given.
    static std::atomic<bool> enabled{processor_has_wide_blocks()};
    return enabled;
}

}  // namespace

bool wide_blocks_enabled() { return wide_blocks().load(std::memory_order_relaxed); }

void set_wide_blocks_enabled(bool enabled)
{
    wide_blocks().store(enabled && processor_has_wide_blocks(), std::memory_order_relaxed);
}

}  // namespace veldran
