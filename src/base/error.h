#pragma once

// Base of the program's typed errors. Each error records where it was thrown (file base
// name, function, line), so that failure reports can say where an analysis failed without
// carrying the message, which may hold user text.

#include <stdexcept>
#include <string>
#include <vector>

namespace veldran {

struct CodeLocation {
    std::string file;  // base name only, never a path of the build machine
    std::string function;
    int line = 0;
};

// Captures the caller's location when used as a default argument.
CodeLocation current_location(const char *file = __builtin_FILE(), const char *function = __builtin_FUNCTION(),
                              int line = __builtin_LINE());

class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message, CodeLocation where = current_location());

    // The class name that failure reports show instead of the message.
    virtual const char *type_name() const noexcept { return "Error"; }
    const CodeLocation &location() const noexcept { return location_; }

private:
    CodeLocation location_;
};

// Declares an error class with its own type name.
#define VELDRAN_DECLARE_ERROR(Name, Base)                                                                              \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        explicit Name(const std::string &message = std::string(),                                                      \
                      ::veldran::CodeLocation where = ::veldran::current_location())                                   \
            : Base(message, std::move(where))                                                                          \
        {                                                                                                              \
        }                                                                                                              \
        const char *type_name() const noexcept override { return #Name; }                                              \
    }

// The type name and throw location of any exception, for content-free failure reports.
// Errors of ours give their class name; other exceptions give a generic name.
std::string error_type_name(const std::exception &error);
std::vector<CodeLocation> error_locations(const std::exception &error);

// What a user is told of a failure: the error's own message, except where that is the
// library's name for running out of memory, which says nothing to a user.
std::string error_message(const std::exception &error);

inline const char *const OUT_OF_MEMORY_MESSAGE = "Not enough memory. Close other programs and try again.";

}  // namespace veldran
