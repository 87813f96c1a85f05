// The body of the diagnostic service's reply to a report, as the delivery reads it.

#include "fuzz_support.h"

#include "services/report_delivery.h"

using namespace veldran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        services::read_report_reply(fuzz::bytes_of(data, size));
    } catch (const Error &) {
    }
    return 0;
}
