/*
 * Reduces a caught exception to what a failure report or a user message needs, by testing its
 * dynamic type. Errors derived from Error answer for themselves through their virtual name and
 * stored location. Standard exceptions are matched against a short list and carry no location.
 */
#include "base/error.h"

#include <cstring>
#include <new>

namespace veldran {

CodeLocation current_location(const char *file, const char *function, int line)
{
    // Keeps what follows the last slash, so "src/base/error.cpp" becomes "error.cpp"; a null file
    // gives an empty name.
    const char *slash = file ? std::strrchr(file, '/') : nullptr;
    return CodeLocation{slash ? std::string(slash + 1) : std::string(file ? file : ""),
                        function ? std::string(function) : std::string(), line};
}

Error::Error(const std::string &message, CodeLocation where) : std::runtime_error(message), location_(std::move(where))
{
}

std::string error_type_name(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error)) {
        return own->type_name();
    }
    if (dynamic_cast<const std::bad_alloc *>(&error)) {
        return "MemoryError";
    }
    if (dynamic_cast<const std::out_of_range *>(&error)) {
        return "IndexError";
    }
    if (dynamic_cast<const std::invalid_argument *>(&error)) {
        return "ValueError";
    }
    if (dynamic_cast<const std::overflow_error *>(&error)) {
        return "OverflowError";
    }
    // Reached by every type not tested above, a plain std::runtime_error included.
    return "RuntimeError";
}

std::vector<CodeLocation> error_locations(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error)) {
        return {own->location()};
    }
    return {};
}

std::string error_message(const std::exception &error)
{
    if (dynamic_cast<const std::bad_alloc *>(&error)) {
        return OUT_OF_MEMORY_MESSAGE;
    }
    return error.what();
}

}  // namespace veldran
