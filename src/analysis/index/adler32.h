#pragma once

// The Adler-32 check value of zlib streams, as zlib's adler32() computes it, from a library
// that sums many bytes a step where the processor can. Checking a large bundle inflates
// tens of megabytes only to sum them, and zlib sums a byte at a time.

#include <cstddef>
#include <cstdint>

namespace veldran::analysis_index {

// The check value of `size` more bytes after those `adler` covers (1 for none).
std::uint32_t adler32_update(std::uint32_t adler, const unsigned char *bytes, std::size_t size);

}  // namespace veldran::analysis_index
