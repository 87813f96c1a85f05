// The interface thread's part of a recovery copy of a project of transcript lines: the
// payload with its corpus, up to the hand-over to the recovery thread. The write itself
// is left out; its cost is the full save's.

#include "bench_common.h"

#include "storage/vdn_storage.h"
#include "window/main_window.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace veldran::bench {
namespace {

int recovery_snapshot_prepare(const Input &input)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home.filePath(QStringLiteral("Recovery"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "veldran_bench";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);

    const QString path = QString::fromStdString(input.path);
    const storage::ProjectPayload payload = storage::load_project(path);
    Main window;
    window.combined_files_lines = std::make_shared<const CorpusTable>(payload.corpus_rows);
    window.veldran_file_name = path;
    window.recovery_seams.save_project = [](const QString &, const storage::ProjectPayload &) {};
    window.mark_project_dirty();

    const Stopwatch watch;
    const bool queued = window.create_recovery_snapshot();
    const double seconds = watch.seconds();
    window.shutdown_recovery();
    if (!queued) {
        std::fprintf(stderr, "no recovery copy was queued\n");
        return 1;
    }
    print_result(seconds, {{"rows", payload.corpus_rows.row_count()}});
    return 0;
}

const Registration recovery_snapshot_prepare_registration("recovery_snapshot_prepare", recovery_snapshot_prepare);

}  // namespace
}  // namespace veldran::bench
