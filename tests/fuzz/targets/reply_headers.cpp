// A reply's header lines as libcurl hands them to the exchange, one line at a time: what
// of a reply the program still reads itself once the library frames it. Whatever the
// lines, the check ends, refuses or asks for more, never past its bounds.

#include "fuzz_support.h"

#include "services/http_exchange.h"

#include <cstdlib>
#include <string_view>

using namespace veldran::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    ReplyHeaderCheck check;
    std::size_t fed = 0;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = input.find('\n', start);
        const std::size_t length = end == std::string_view::npos ? input.size() - start : end + 1 - start;
        fed += length;
        const ReplyHeaderCheck::Verdict verdict = check.line(input.substr(start, length));
        if (verdict == ReplyHeaderCheck::Verdict::Refused) {
            if (check.error().isEmpty()) {
                std::abort();
            }
            return 0;
        }
        // Past its bounds a reply is refused, never taken further.
        if (fed > static_cast<std::size_t>(MAX_HEADER_BYTES)) {
            std::abort();
        }
        if (verdict == ReplyHeaderCheck::Verdict::End && (check.status() < 200 || check.status() > 999)) {
            std::abort();
        }
        start += length;
    }
    return 0;
}
