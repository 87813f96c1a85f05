/*
 * Continues a running Adler-32 value over further bytes by handing them to libdeflate.
 */
#include "analysis/index/adler32.h"

#include <libdeflate.h>

namespace veldran::analysis_index {

std::uint32_t adler32_update(std::uint32_t adler, const unsigned char *bytes, std::size_t size)
{
    return libdeflate_adler32(adler, bytes, size);
}

}  // namespace veldran::analysis_index
