#pragma once

// Tests that run a text scan through both block widths pick one per case and must leave
// the width as the process had it, whatever the case did or skipped.

#include "base/unit_blocks.h"

namespace veldran::test {

class KeptBlockWidth {
public:
    KeptBlockWidth() : was_(wide_blocks_enabled()) {}
    ~KeptBlockWidth() { set_wide_blocks_enabled(was_); }
    KeptBlockWidth(const KeptBlockWidth &) = delete;
    KeptBlockWidth &operator=(const KeptBlockWidth &) = delete;

private:
    bool was_;
};

// Turns the 32-byte block forms on or off; false when they were asked for and the
// processor has no AVX2.
inline bool choose_wide_blocks(bool wide)
{
    set_wide_blocks_enabled(wide);
    return !wide || wide_blocks_enabled();
}

}  // namespace veldran::test
