/*
 * Keeps one hook for the interface thread and one for the other threads, and hands a report of an
 * uncaught error to the one that fits the calling thread. Errors arrive in two ways: from a caller
 * that caught one and passes its recorded locations, or through the terminate handler, which walks
 * the stack itself. Both reduce the error to a type name and at most forty frames. One mutex
 * guards the hooks and the thread mark; a hook is copied out under it and called after it is
 * released, so a hook may itself install or fetch hooks.
 */
#include "base/uncaught_error_hooks.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace veldran {

namespace {

constexpr std::size_t MAX_FRAMES = 40;

std::mutex hooks_mutex;
UncaughtErrorHook process_hook;
UncaughtErrorHook thread_hook;
// Until a thread is marked this is the default id, which equals no running thread's, so errors go
// to the thread hook.
std::thread::id interface_thread;
std::atomic<std::terminate_handler> replaced_terminate{nullptr};
std::atomic<bool> recorder_installed{false};

std::string demangled(const char *name)
{
    if (name == nullptr) {
        return std::string();
    }
    int status = 0;
    char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || text == nullptr) {
        return name;
    }
    // The demangler allocates with malloc: the text is copied, then released with free.
    std::string result(text);
    std::free(text);
    return result;
}

std::string base_name(const char *path)
{
    if (path == nullptr || *path == '\0') {
        return "?";
    }
    std::string text(path);
    const std::size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Compares prefixes, so an ordinary function named "abort_transfer" would match too;
// stack_of_throw() therefore asks only about the innermost frames, up to the first that does not
// match.
bool is_unwinding_machinery(const std::string &function)
{
    for (const char *prefix : {"__cxa", "__gxx", "_Unwind", "__cxxabiv1", "terminate", "record_terminate", "backtrace",
                               "stack_of_throw", "abort", "raise"}) {
        if (function.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The calling thread's stack, outermost first, without the frames of the terminate
// machinery; the innermost MAX_FRAMES of them.
std::vector<CodeLocation> stack_of_throw()
{
    void *addresses[256];
    const int count = ::backtrace(addresses, 256);
    std::vector<CodeLocation> innermost_first;
    bool inside_machinery = true;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        CodeLocation where;
        // dladdr names the loaded object (program or shared library) and the nearest symbol, so
        // the file here is a binary, not a source file. An address without a symbol has a null
        // name, which ends up as "?".
        if (::dladdr(addresses[i], &info) != 0) {
            where.file = base_name(info.dli_fname);
            where.function = bare_function_name(demangled(info.dli_sname));
        } else {
            where.file = "?";
        }
        if (where.function.empty()) {
            where.function = "?";
        }
        if (inside_machinery) {
            // Frame 0 is where backtrace was called, skipped whatever its name resolves to.
            if (is_unwinding_machinery(where.function) || i < 1) {
                continue;
            }
            inside_machinery = false;
        }
        innermost_first.push_back(std::move(where));
        if (innermost_first.size() == MAX_FRAMES) {
            break;
        }
    }
    // backtrace lists the innermost frame first; reports want the outermost first.
    return std::vector<CodeLocation>(innermost_first.rbegin(), innermost_first.rend());
}

bool call_hook(const UncaughtErrorHook &hook, const UncaughtError &error)
{
    if (!hook) {
        return false;
    }
    // Nothing a hook throws may leave here: one caller is the terminate handler, the other reports
    // an error that has already reached the top.
    try {
        hook.call(error);
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void record_terminate()
{
    // Reported once: a hook that terminates again must not loop.
    static std::atomic<bool> reporting{false};
    if (!reporting.exchange(true)) {
        // Terminate can also be called with no exception in flight; nothing is reported then and
        // the previous handler runs directly.
        if (const std::exception_ptr in_flight = std::current_exception()) {
            UncaughtError error;
            error.terminating = true;
            const std::type_info *type = abi::__cxa_current_exception_type();
            const std::exception *as_exception = nullptr;
            // Rethrowing is the way to see the exception as a std::exception; anything else, such
            // as a thrown int, is named from its type_info alone.
            try {
                std::rethrow_exception(in_flight);
            } catch (const std::exception &caught) {
                as_exception = &caught;
                error.type_name = crash_type_name(uncaught_type_name(as_exception, type));
            } catch (...) {
                error.type_name = crash_type_name(uncaught_type_name(nullptr, type));
            }
            error.stack = stack_of_throw();
            call_hook(on_interface_thread() ? process_error_hook() : thread_error_hook(), error);
        }
    }
    const std::terminate_handler previous = replaced_terminate.load();
    if (previous != nullptr) {
        previous();
    }
    // Reached when there was no previous handler or it returned, since a terminate handler must
    // not return.
    std::abort();
}

}  // namespace

UncaughtErrorHook install_process_error_hook(UncaughtErrorHook hook)
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    // The swap leaves the replaced hook in the parameter, which is returned. An empty hook clears
    // the slot.
    std::swap(process_hook, hook);
    return hook;
}

UncaughtErrorHook install_thread_error_hook(UncaughtErrorHook hook)
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    std::swap(thread_hook, hook);
    return hook;
}

UncaughtErrorHook process_error_hook()
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    return process_hook;
}

UncaughtErrorHook thread_error_hook()
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    return thread_hook;
}

void mark_interface_thread()
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    interface_thread = std::this_thread::get_id();
}

bool on_interface_thread()
{
    const std::lock_guard<std::mutex> lock(hooks_mutex);
    return interface_thread == std::this_thread::get_id();
}

bool report_uncaught_error(const std::exception *error, const std::type_info *type, std::vector<CodeLocation> locations)
{
    UncaughtError report;
    report.type_name = crash_type_name(uncaught_type_name(error, type));
    if (locations.size() > MAX_FRAMES) {
        // The innermost locations are at the end, so the excess goes from the front: of 45, the
        // first 5 are dropped.
        locations.erase(locations.begin(), locations.end() - static_cast<std::ptrdiff_t>(MAX_FRAMES));
    }
    report.stack = std::move(locations);
    return call_hook(on_interface_thread() ? process_error_hook() : thread_error_hook(), report);
}

std::terminate_handler install_terminate_recorder()
{
    // Setting the handler twice would record record_terminate as its own predecessor, and it would
    // then call itself without end.
    if (recorder_installed.exchange(true)) {
        return replaced_terminate.load();
    }
    const std::terminate_handler previous = std::set_terminate(&record_terminate);
    replaced_terminate.store(previous);
    return previous;
}

void remove_terminate_recorder(std::terminate_handler previous)
{
    // If another handler has been installed over ours, it stays, and the recorder still counts as
    // installed.
    if (std::get_terminate() == &record_terminate) {
        std::set_terminate(previous);
        recorder_installed.store(false);
    }
}

std::string crash_type_name(const std::string &demangled_name)
{
    std::string text;
    int depth = 0;
    for (std::size_t i = 0; i < demangled_name.size(); ++i) {
        const char c = demangled_name[i];
        if (c == '<') {
            ++depth;
            continue;
        }
        if (c == '>') {
            // Held at zero so that a stray ">" cannot offset the next "<" and let template
            // arguments through.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth > 0) {
            continue;
        }
        if (c == ':' && i + 1 < demangled_name.size() && demangled_name[i + 1] == ':') {
            text += '.';
            ++i;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // The first character must be a letter or underscore; digits and dots count only after it.
        if (letter || ((digit || c == '.') && !text.empty())) {
            text += c;
        }
    }
    // "(anonymous namespace)" leaves "anonymousnamespace"; a leading "." from a global
    // scope operator is dropped by the rule above.
    const std::string anonymous = "anonymousnamespace.";
    for (std::size_t at = text.find(anonymous); at != std::string::npos; at = text.find(anonymous)) {
        text.erase(at, anonymous.size());
    }
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (text.size() > 80) {
        text.resize(80);
    }
    // The cut at 80 can leave a dot at the end again.
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text.empty() ? "UnknownError" : text;
}

std::string uncaught_type_name(const std::exception *error, const std::type_info *type)
{
    // A null error fails this cast and the next test, leaving the name to the type; with neither,
    // the result is empty and crash_type_name() makes it "UnknownError".
    if (const auto *own = dynamic_cast<const Error *>(error)) {
        return own->type_name();
    }
    if (error != nullptr) {
        return demangled(typeid(*error).name());
    }
    return type != nullptr ? demangled(type->name()) : std::string();
}

std::string bare_function_name(const std::string &demangled_name)
{
    std::string text = demangled_name;
    const std::string anonymous = "(anonymous namespace)::";
    // Removed first because its "(" would be taken for the start of the parameter list:
    // "ns::(anonymous namespace)::run(int)" would stop at "ns::" and lose the name.
    for (std::size_t at = text.find(anonymous); at != std::string::npos; at = text.find(anonymous)) {
        text.erase(at, anonymous.size());
    }
    // Up to the parameter list, with template arguments left out.
    std::string scoped;
    int depth = 0;
    for (const char c : text) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0) {
            if (c == '(' && !scoped.empty() && scoped.rfind("operator", std::string::npos) == std::string::npos) {
                break;
            }
            scoped += c;
        }
    }
    const std::size_t scope = scoped.rfind("::");
    std::string bare = scope == std::string::npos ? scoped : scoped.substr(scope + 2);
    // Return types of template functions come before the name.
    const std::size_t blank = bare.rfind(' ');
    // "int twice<int>(int)" has become "int twice" here and gives "twice"; "operator bool" keeps
    // its blank, which is part of the name.
    if (blank != std::string::npos && bare.rfind("operator", 0) != 0) {
        bare = bare.substr(blank + 1);
    }
    std::string plain;
    // Only printable ASCII is kept, and before the cut, so the cut cannot split a multi-byte
    // character.
    for (const char c : bare) {
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) {
            plain += c;
        }
    }
    if (plain.size() > 80) {
        plain.resize(80);
    }
    return plain.empty() ? "?" : plain;
}

}  // namespace veldran
