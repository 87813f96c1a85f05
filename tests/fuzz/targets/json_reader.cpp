// JSON text through each reader that takes it from outside: the project's Python-style
// reader (with what it writes read back the same), the strict reader of service replies,
// and the cache's own reader of the index's shapes, counted pairs included.

#include "fuzz_support.h"

#include "analysis/index/index_blobs.h"
#include "base/python_json.h"
#include "services/http_exchange.h"

#include <cstdlib>
#include <string>
#include <string_view>

using namespace veldran;
using analysis_index::JsonTextReader;

namespace {

void python_reader(std::string_view text)
{
    ordered_json value;
    try {
        value = py::loads(text);
    } catch (const Error &) {
        return;
    }
    // What the reader accepted and the writer wrote must read back to the same text.
    const std::string written = py::dumps(value);
    if (py::dumps(py::loads(written)) != written) {
        std::abort();
    }
}

// Arrays of ["word",count] pairs, read by the fast path where it applies and one by one
// otherwise, as the cache reads a text's counts; anything else is skipped as one value.
void index_reader(std::string_view text)
{
    try {
        JsonTextReader json(text);
        if (json.at('[')) {
            json.expect('[');
            if (!json.empty_container(']')) {
                std::string scratch;
                do {
                    std::string_view bytes;
                    std::int64_t count = 0;
                    if (!json.compact_pair(bytes, count)) {
                        json.expect('[');
                        json.string_bytes(scratch);
                        json.expect(',');
                        json.integer();
                        json.expect(']');
                    }
                } while (json.next_element(']'));
            }
        } else {
            json.skip_value();
        }
        json.finish();
    } catch (const Error &) {
    }
    try {
        JsonTextReader json(text);
        json.skip_value();
        json.finish();
    } catch (const Error &) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    python_reader(text);
    services::parse_strict_json(text);
    index_reader(text);
    try {
        analysis_index::decode_json(analysis_index::compress_blob(text));
    } catch (const Error &) {
    }
    return 0;
}
