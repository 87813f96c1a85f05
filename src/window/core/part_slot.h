#pragma once

// A member function of one of the window's parts as a slot: what connect needs where the
// window's own member function used to be named. The part outlives every connection made
// with the window as its context, so the slot may hold the part by reference.

#include <utility>

namespace veldran::window {

template <class Part, class Result, class... Args>
auto part_slot(Part &part, Result (Part::*method)(Args...))
{
    return [&part, method](Args... args) { return (part.*method)(std::forward<Args>(args)...); };
}

template <class Part, class Result, class... Args>
auto part_slot(const Part &part, Result (Part::*method)(Args...) const)
{
    return [&part, method](Args... args) { return (part.*method)(std::forward<Args>(args)...); };
}

}  // namespace veldran::window
