// The statistics workbook, written by its background job under the heavy-operation queue.

#include "window/core/clipboard_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/services_shared.h"
#include "window/core/statistics_shared.h"
#include "window/statistics/statistics_part.h"

#include "analysis/statistics/corpus_statistics.h"
#include "base/veldran_version.h"
#include "storage/statistics_workbook_writer.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/veldran_export_progress_popup.h"
#include "window/statistics/statistics_area.h"
#include "worker/statistics_workbook_export_job.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace {

// Exports the cached corpus statistics as an Excel workbook. _export_complete_statistics turns
// away a click that cannot lead to an export, asks for a path, then freezes the metadata and a
// copy of the record in a starter. The heavy-operation queue decides whether that starter runs at
// once or later. When it runs, it creates the job and stores it in the statistics area, where the
// stored pointer marks an export as running. The job reports back through one
// StatisticsExportOwner, kept for later exports, which passes progress, messages and the end of
// the run to the window.
const QString EXPORT_KEY = QStringLiteral("statistics_export");
const QString EXPORT_LABEL = QStringLiteral("Statistics workbook export");

// The job's view of the window. The window's own operations of the same names differ in
// their results (a toast's duration, a notice's button, a freed slot's answer), so the
// job reaches them through this small adapter rather than through Main itself.
class StatisticsExportOwner : public QObject, public veldran::StatisticsWorkbookExportOwner {
public:
    // The window is the QObject parent, so Qt deletes the adapter with it and nobody here has to.
    explicit StatisticsExportOwner(Main *window) : QObject(window), window_(window) {}

    void show_statistics_export_progress(veldran::StatisticsWorkbookExportJob *job, int total) override
    {
        ExportProgressOptions options;
        options.title = veldran::STATISTICS_EXPORT_PROGRESS_TITLE;
        options.verb = QStringLiteral("Exporting");
        options.unit = QStringLiteral("rows");
        auto *popup = new VeldranExportProgressPopup(static_cast<double>(total), window_, options);
        popup->setLabelText(veldran::STATISTICS_EXPORT_FIRST_STAGE);
        popup->setProgress(0, total);
        // The job is the connection's context object: once it is destroyed the connection goes
        // too, and the captured pointer is not used afterwards.
        QObject::connect(popup, &VeldranExportProgressPopup::canceled, job, [job] { job->cancel(); });
        popup_ = popup;
        window_->services_shared().show_csv_export_progress(popup);
    }
    void update_statistics_export_progress(const QString &stage, int processed, int total) override
    {
        // Progress can still arrive after the popup has been deleted elsewhere; the QPointer is
        // null by then and the update is dropped.
        if (popup_) {
            popup_->setLabelText(stage);
            popup_->setProgress(processed, total);
        }
    }
    void set_statistics_export_cancelling() override
    {
        if (popup_) {
            popup_->setLabelText(veldran::STATISTICS_EXPORT_CANCELLING);
            if (popup_->cancel_button != nullptr) {
                // Cancelling takes a while, so the button is switched off against a second press
                // while the label says so.
                popup_->cancel_button->setEnabled(false);
            }
        }
    }
    void hide_statistics_export_progress() override
    {
        // The popup is handed over before the pointer is cleared; in the other order null would be
        // passed.
        window_->services_shared().hide_csv_export_progress(popup_.data());
        popup_ = nullptr;
    }
    void show_toast(const QString &message, int duration_ms) override { window_->show_toast(message, duration_ms); }
    void display_file_status(const QString &message) override
    {
        window_->services_shared().display_file_status(message);
    }
    void record_performance(const QString &operation, double seconds, bool success, int result_count) override
    {
        // Kept in the history and the log; the workspaces' own timings stay on screen.
        window_->record_performance(operation, seconds, {}, success, QString(), false,
                                    static_cast<double>(result_count));
    }
    void finish_heavy_operation(const QString &key) override { window_->services_shared().finish_heavy_operation(key); }
    void forget_statistics_export_job(veldran::StatisticsWorkbookExportJob *job) override
    {
        // The area holds the pointer that blocks a second export, so it has to learn which job
        // ended.
        window_->statistics_part().statistics_area().forget_export_job(job);
    }
    void refresh_statistics_actions() override
    {
        // A record without texts and speakers still counts here; _export_complete_statistics turns
        // that one down itself.
        window_->statistics_part()._set_statistics_actions(window_->statistics_shared().cached_corpus_statistics() !=
                                                           nullptr);
    }

private:
    Main *window_;
    QPointer<VeldranExportProgressPopup> popup_;
};

// Starts the workbook's writer on its own thread; false while another export runs.
bool start_statistics_workbook_export(Main &window, const QString &destination,
                                      const std::shared_ptr<const veldran::CorpusStatisticsRecord> &statistics,
                                      const veldran::StatisticsWorkbookMetadata &metadata)
{
    StatisticsArea &area = window.statistics_part().statistics_area();
    if (area.export_job() != nullptr) {
        return false;
    }
    // Made on the first export and reused by later ones.
    if (area.page()._statistics_export_owner == nullptr) {
        area.page()._statistics_export_owner = new StatisticsExportOwner(&window);
    }
    auto *job = new veldran::StatisticsWorkbookExportJob(area.page()._statistics_export_owner, &window, destination,
                                                         statistics, metadata);
    // Stored before start(): a job that ended early could otherwise be forgotten first and stored
    // afterwards, which would block later exports.
    area.set_export_job(job);
    window.statistics_part()._set_statistics_actions(true);
    job->start();
    return true;
}

}  // namespace

veldran::StatisticsWorkbookMetadata Main::StatisticsPart::statistics_workbook_metadata() const
{
    veldran::StatisticsWorkbookMetadata metadata;
    // completeBaseName drops only the last suffix: "study.v2.abc" becomes "study.v2".
    metadata.project = _window.shared_state.veldran_file_name
                           ? QFileInfo(*_window.shared_state.veldran_file_name).completeBaseName()
                           : QStringLiteral("Untitled");
    metadata.generated_at = _statistics_area->generated_at().value_or(QDateTime::currentDateTime());
    metadata.scope = QStringLiteral("Entire corpus");
    // With no recorded rule the workbook says "Separated".
    metadata.apostrophe_rule =
        _statistics_area->cached_apostrophe().value_or(false) ? QStringLiteral("Joined") : QStringLiteral("Separated");
    metadata.version = QString::fromLatin1(VELDRAN_VERSION);
    metadata.accent = _window.accent_colors().base.name();
    return metadata;
}

// Gives no value when the click was dealt with without an export (a waiting one cancelled, one
// already running, nothing to export), false when the dialog was dismissed or the start failed,
// and true when the export started or waits.
std::optional<bool> Main::StatisticsPart::_export_complete_statistics()
{
    // While the export waits, the same command takes it back out of the queue.
    if (_window.services_shared().heavy_operation_is_queued(EXPORT_KEY)) {
        _window.cancel_queued_heavy_operation(EXPORT_KEY, EXPORT_LABEL);
        return std::nullopt;
    }
    if (_statistics_area->export_job() != nullptr) {
        _window.show_toast(QStringLiteral("An export is already in progress."));
        return std::nullopt;
    }
    const veldran::CorpusStatisticsRecord *cache = _window.statistics_shared().cached_corpus_statistics();
    if (cache == nullptr || (cache->texts.empty() && cache->speakers.empty())) {
        _window.services_shared().display_file_status(
            QStringLiteral("Generate Corpus Statistics before exporting the workbook."));
        return std::nullopt;
    }
    const std::optional<QString> destination = _window.clipboard_shared().choose_xlsx_export_path(
        _window.suggested_xlsx_filename(QStringLiteral("Corpus Statistics")));
    if (!destination) {
        return false;
    }
    // Read now rather than in the starter, so that it describes the record copied below even if
    // the export waits.
    const veldran::StatisticsWorkbookMetadata metadata = statistics_workbook_metadata();
    // The export's own copy: later runs and clears do not change a waiting export.
    const auto prepared = std::make_shared<const veldran::CorpusStatisticsRecord>(*cache);
    const QString path = *destination;
    // Captured by value, since the queue may call it after this method has returned.
    const auto starter = [this, path, prepared, metadata] {
        return start_statistics_workbook_export(_window, path, prepared, metadata);
    };
    // True means the operation may run now, so the starter is called here; otherwise the queue
    // keeps it. A failed start must give the slot back, or it would stay taken with no job to
    // release it.
    if (_window.request_heavy_operation(EXPORT_KEY, EXPORT_LABEL, starter)) {
        if (!starter()) {
            _window.services_shared().finish_heavy_operation(EXPORT_KEY);
            return false;
        }
    }
    return true;
}
