// What the window hands over to the word list area, and what the area asks of the window:
// the page's time display and the performance record, through an adapter so that `Main`
// lists none of the host's overrides.

#include "window/core/appearance_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/word_list/word_list_part.h"

#include "window/common/results_card_parts.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_host.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>

// Carries calls both ways between the window and its word list area. The WordListShared and
// WordListPart methods pass the window's questions and orders on to `_word_list_area`, which holds
// the state of a run, so an area has to exist before they are called. HostAdapter runs the other
// way: the area asks it for the clock, labels, table and scope summary, and it reads them from the
// window at the time of the call. make_word_list_area() joins the two.
bool Main::WordListShared::word_list_cancel_pending() const
{
    return _window.word_list_part()._word_list_area->cancel_pending();
}

bool Main::WordListShared::word_list_generation_stale() const
{
    return _window.word_list_part()._word_list_area->generation_stale();
}

const std::optional<Main::WordListGenerationScope> &Main::WordListShared::word_list_generated_scope() const
{
    return _window.word_list_part()._word_list_area->generated_scope();
}

// There is no separate flag for this: a comparison counts as shown for as long as the area holds
// comparison scopes.
bool Main::WordListShared::word_list_comparison_shown() const
{
    return _window.word_list_part()._word_list_area->comparison_scopes().has_value();
}

void Main::WordListShared::note_word_list_run_failed()
{
    _window.word_list_part()._word_list_area->set_failure_pending(true);
}

// Hands out a reference to the area's own optional, so a caller can set or clear the start time
// through it.
std::optional<double> &Main::WordListShared::word_list_generation_started_at()
{
    return _window.word_list_part()._word_list_area->generation_started_at();
}

// Clears the scope and the running flag together, so that the area isn't left marked as running
// after its scope is forgotten.
void Main::WordListShared::forget_word_list_generation()
{
    _window.word_list_part()._word_list_area->forget_generated_scope();
    _window.word_list_part()._word_list_area->set_generation_running(false);
}

WordListPage &Main::WordListShared::word_list_page() const { return _window.word_list_part()._word_list_area->page(); }

std::optional<double> Main::WordListPart::update_word_list_elapsed_time()
{
    return _word_list_area->update_elapsed_time();
}

void Main::WordListPart::shutdown_word_list_run() { _word_list_area->shutdown_run(); }

// Refers to the window without owning it, so an adapter must not outlive the window.
class Main::WordListPart::HostAdapter final : public WordListHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    // The elapsed time display below reads this same clock, which keeps a start time taken here
    // comparable with the "now" passed there.
    double word_list_clock_seconds() const override { return Main::DiagnosticsShared::monotonic_seconds(); }
    std::optional<double> show_word_list_elapsed_time(const std::optional<double> &started_at,
                                                      std::optional<double> &last) override
    {
        return veldran::window::show_elapsed_time(
            started_at, Main::DiagnosticsShared::monotonic_seconds(), last,
            _window.word_list_shared().word_list_page().calm_word_list_time_label);
    }
    void record_word_list_performance(double elapsed) override
    {
        _window.record_performance(QStringLiteral("Word list"), elapsed);
    }
    QAbstractSpinBox *word_list_minimum_frequency_field() const override
    {
        return _window.controls().word_list_min_frequency;
    }
    QLabel *word_list_scope_label() const override { return _window.label_file_name; }
    QString word_list_scope_summary_text() const override
    {
        return _window.transcript_shared()._word_list_scope_summary_text;
    }
    QString word_list_scope_summary_tooltip() const override
    {
        return _window.word_list_shared()._word_list_scope_summary_tooltip;
    }
    bool word_list_scope_has_details() const override
    {
        return _window.word_list_shared()._word_list_scope_has_details;
    }
    void apply_word_list_view_filters() override { _window.apply_word_list_view_filters(); }
    void mark_word_list_generation_stale() override { _window.word_list_shared().mark_word_list_generation_stale(); }
    QAbstractItemView *word_list_table() const override { return _window.tableWidget_word_list; }
    bool word_list_light_appearance() const override
    {
        return _window.appearance_shared().appearance.appearance_mode == QLatin1String("light");
    }

private:
    Main &_window;
};

std::unique_ptr<WordListArea> Main::WordListPart::make_word_list_area()
{
    // The adapter is handed over as a unique_ptr, so its ownership passes to the area and the
    // window keeps no pointer to it here.
    return std::make_unique<WordListArea>(_window, std::make_unique<HostAdapter>(_window));
}
