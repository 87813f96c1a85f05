#pragma once

// The two process-wide places an error that nobody caught is handed to: one for the
// interface thread (the application's event dispatch and code before the event loop) and
// one for every other thread. Each holds one hook at a time; installing returns the hook
// it replaced, so that the new owner can call on it and put it back. std::terminate is
// routed here too: an exception that leaves a thread's entry reaches the hook of its
// thread before the previous terminate handler ends the process.

#include "base/error.h"

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace veldran {

// What a crash report may say of an uncaught error: its type and where it happened,
// outermost frame first. Never its message.
struct UncaughtError {
    std::string type_name;
    std::vector<CodeLocation> stack;
    // Reported from the terminate handler: the process ends right after the hook.
    bool terminating = false;
};

struct UncaughtErrorHook {
    std::function<void(const UncaughtError &error)> call;
    // Who installed it, so that an owner can tell whether its hook is still in place.
    const void *owner = nullptr;
    explicit operator bool() const { return static_cast<bool>(call); }
};

UncaughtErrorHook install_process_error_hook(UncaughtErrorHook hook);
UncaughtErrorHook install_thread_error_hook(UncaughtErrorHook hook);
UncaughtErrorHook process_error_hook();
UncaughtErrorHook thread_error_hook();

// The thread the process hook serves; the others go to the thread hook. Set once by the
// application's thread at start.
void mark_interface_thread();
bool on_interface_thread();

// Hands an error caught at the top of an event dispatch or a thread entry to the hook of
// the calling thread; false when no hook is installed or the hook failed. The locations
// are those the error's trail recorded.
bool report_uncaught_error(const std::exception *error, const std::type_info *type,
                           std::vector<CodeLocation> locations);

// Installs the terminate handler that reports the exception in flight (with the stack of
// its throw, innermost 40 frames) and then calls the handler it replaced. Returns that
// handler; installing again while ours is in place changes nothing.
std::terminate_handler install_terminate_recorder();
// Puts `previous` back when the installed terminate handler is still ours.
void remove_terminate_recorder(std::terminate_handler previous);

// A type name in the form crash reports accept: [A-Za-z_][A-Za-z0-9_.]{0,79}, scopes
// joined by "." (std::bad_alloc gives std.bad_alloc), template arguments and other
// punctuation dropped; "UnknownError" when nothing is left.
std::string crash_type_name(const std::string &demangled);
// The demangled name of a type, or of the error's own type for the program's errors.
std::string uncaught_type_name(const std::exception *error, const std::type_info *type);
// The bare function name of a demangled symbol: no scope, no parameters, no template
// arguments.
std::string bare_function_name(const std::string &demangled);

}  // namespace veldran
