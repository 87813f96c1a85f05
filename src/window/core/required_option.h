#pragma once

// An option of a record that has no default: a caller that leaves one out does not compile,
// which matters where every colour or flag of a call must be chosen on purpose.

#include <utility>

namespace veldran::window {

template <typename T>
struct RequiredOption {
    RequiredOption(T option) : value(std::move(option)) {}  // implicit, so that options read as values
    T value;
};

}  // namespace veldran::window
