#pragma once

// The steps of the two project saves, named so that tests can make any one of them fail
// and check that the destination survives it.

#include <functional>

namespace veldran::storage {

enum class SaveStep {
    validate_source,  // fast save: the source is validated before anything is created
    copy_source,      // fast save: the source's bytes and metadata onto the temporary file
    connect,
    create_schema,  // full save
    write_payload,  // full save: corpus tables, then groups, clipboard rows and state
    read_names,     // fast save: the stored text file names and speaker codes
    write_extras,   // fast save: groups, clipboard rows and state replaced
    commit,
    close_connection,
    sync_file,
    validate,
    rename,
    sync_folder,  // after the rename; a failure here is ignored
};

// Called at the start of every step with the step's name; whatever it throws is what that
// step fails with. For tests only: null (the default) does nothing. Not thread-safe to
// change while a save runs.
using SaveStepHook = std::function<void(SaveStep step)>;
void set_save_step_hook(SaveStepHook hook);

// Runs the hook for `step`, if one is set.
void reach_save_step(SaveStep step);

}  // namespace veldran::storage
