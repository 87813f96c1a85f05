// The body of an update manifest reply: parsed and checked, and a manifest that passes
// must validate again to itself and compare with the installed version.

#include "fuzz_support.h"

#include "services/update_manifest.h"

#include <cstdlib>
#include <string_view>

using namespace veldran;
using namespace veldran::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    UpdateManifest manifest;
    try {
        manifest = parse_update_manifest(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const Error &) {
        return 0;
    }
    if (!(validate_manifest(manifest.to_json()) == manifest)) {
        std::abort();
    }
    is_newer_version(manifest.version, "2.0.0");
    is_newer_version("2.0.0", manifest.version);
    return 0;
}
