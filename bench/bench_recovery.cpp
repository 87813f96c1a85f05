// The interface thread's part of a recovery copy of a project of transcript lines: the
// payload with its corpus, up to the hand-over to the recovery thread. The write itself
// is left out; its cost is the full save's.

#include "bench_application.h"
#include "bench_common.h"

#include "storage/vdn_storage.h"
#include "window/core/main_window.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"

#include <cstdio>

namespace veldran::bench {
namespace {

// The window whose copies are never written: only the interface thread's part is timed.
class UnwrittenCopies : public Main {
public:
    using Main::Main;

protected:
    void write_recovery_copy(const QString &, const storage::ProjectPayload &, const QString &) override {}
};

int recovery_snapshot_prepare(const Input &input)
{
    const WindowApplication application;

    // The project opened as the user has it, so the copy collects its lists, state and
    // clipboard too; the copy's write is left out, its cost is the anchor's.
    UnwrittenCopies window;
    if (!window.load_state(QString::fromStdString(input.path))) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    window.mark_project_dirty();

    const Stopwatch watch;
    const bool queued = window.create_recovery_snapshot();
    const double seconds = watch.seconds();
    window.project_part().shutdown_recovery();
    if (!queued) {
        std::fprintf(stderr, "no recovery copy was queued\n");
        return 1;
    }
    print_result(seconds, {{"rows", window.shared_state.combined_files_lines->row_count()}});
    return 0;
}

const Registration recovery_snapshot_prepare_registration("recovery_snapshot_prepare", recovery_snapshot_prepare);

}  // namespace
}  // namespace veldran::bench
