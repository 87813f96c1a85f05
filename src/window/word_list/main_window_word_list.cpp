// What the window hands over to the word list area, and what the area asks of the window:
// the page's time display and the performance record.

#include "window/core/main_window.h"

#include "window/common/results_card_parts.h"
#include "window/word_list/word_list_area.h"

#include <QLabel>
#include <QTimer>

bool Main::word_list_cancel_pending() const { return _word_list_area->cancel_pending(); }

bool Main::word_list_generation_stale() const { return _word_list_area->generation_stale(); }

const std::optional<Main::WordListGenerationScope> &Main::word_list_generated_scope() const
{
    return _word_list_area->generated_scope();
}

bool Main::word_list_comparison_shown() const { return _word_list_area->comparison_scopes().has_value(); }

void Main::note_word_list_run_failed() { _word_list_area->set_failure_pending(true); }

std::optional<double> &Main::word_list_generation_started_at() { return _word_list_area->generation_started_at(); }

void Main::forget_word_list_generation()
{
    _word_list_area->forget_generated_scope();
    _word_list_area->set_generation_running(false);
}

WordListPage &Main::word_list_page() const { return _word_list_area->page(); }

std::optional<double> Main::update_word_list_elapsed_time() { return _word_list_area->update_elapsed_time(); }

void Main::shutdown_word_list_run() { _word_list_area->shutdown_run(); }

double Main::word_list_clock_seconds() const { return monotonic_seconds(); }

std::optional<double> Main::show_word_list_elapsed_time(const std::optional<double> &started_at,
                                                        std::optional<double> &last)
{
    return veldran::window::show_elapsed_time(started_at, monotonic_seconds(), last,
                                              word_list_page().calm_word_list_time_label);
}

void Main::record_word_list_performance(double elapsed) { record_performance(QStringLiteral("Word list"), elapsed); }
