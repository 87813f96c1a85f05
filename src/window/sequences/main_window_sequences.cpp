// What the window hands over to the sequences area, and what the area asks of the window:
// the steady clock and the performance record.

#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/sequences_shared.h"
#include "window/sequences/sequences_part.h"

#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_host.h"

bool Main::SequencesShared::sequence_cancel_pending() const
{
    return _window.sequences_part()._sequences_area->cancel_pending();
}

void Main::SequencesShared::note_sequence_run_failed()
{
    _window.sequences_part()._sequences_area->set_failure_pending(true);
}

std::optional<double> &Main::SequencesShared::sequence_generation_started_at()
{
    return _window.sequences_part()._sequences_area->generation_started_at();
}

void Main::finish_sequence_elapsed_time(std::optional<qint64> result_count)
{
    sequences_part()._sequences_area->finish_elapsed_time(result_count);
}

// Lends the sequences area the steady clock, the page's time display and the performance
// record.
class Main::SequencesPart::HostAdapter final : public SequencesHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    double sequence_clock_seconds() const override { return Main::DiagnosticsShared::monotonic_seconds(); }
    QTableView *sequence_table() const override { return _window.sequences_part().sequence_table_view(); }
    QWidget *sequence_rules() const override { return _window.sequences_part().calm_sequences_rules.data(); }
    void record_sequence_performance(double elapsed, std::optional<qint64> result_count) override
    {
        _window.record_performance(QStringLiteral("Sequences"), elapsed, {}, true, QString(), true,
                                   result_count ? std::optional<double>(static_cast<double>(*result_count))
                                                : std::nullopt);
    }

private:
    Main &_window;
};

std::unique_ptr<SequencesArea> Main::SequencesPart::make_sequences_area()
{
    return std::make_unique<SequencesArea>(std::make_unique<HostAdapter>(_window));
}
