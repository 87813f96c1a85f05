#pragma once

// What the word list area needs of the rest of the window beyond the shared context: the
// steady clock a run is timed by, the page's time display, the performance record a
// finished run is entered in, the page's controls and steps the window's event filter
// hands the area events of, the scope summary the label shows, the form's table and the appearance on show.

#include <optional>

class QAbstractItemView;
class QAbstractSpinBox;
class QLabel;
class QString;
class QWidget;

class WordListHost {
public:
    WordListHost() = default;
    WordListHost(const WordListHost &) = delete;
    WordListHost &operator=(const WordListHost &) = delete;
    virtual ~WordListHost();

    // Seconds on the steady clock.
    virtual double word_list_clock_seconds() const = 0;
    // Shows the seconds since `started_at` on the time display and keeps them in `last`;
    // none while nothing is timed.
    virtual std::optional<double> show_word_list_elapsed_time(const std::optional<double> &started_at,
                                                              std::optional<double> &last) = 0;
    // Enters a finished run in the performance record.
    virtual void record_word_list_performance(double elapsed) = 0;

    // The minimum frequency field and the label that shows the scope; null before they
    // are made.
    virtual QAbstractSpinBox *word_list_minimum_frequency_field() const = 0;
    virtual QLabel *word_list_scope_label() const = 0;
    // The scope summary the label shows, its hover text, and whether a hover text was given.
    virtual QString word_list_scope_summary_text() const = 0;
    virtual QString word_list_scope_summary_tooltip() const = 0;
    virtual bool word_list_scope_has_details() const = 0;
    // The list's filters, minimum frequency among them, applied to the table now.
    virtual void apply_word_list_view_filters() = 0;
    // The list on show is checked against the live scope and rules.
    virtual void mark_word_list_generation_stale() = 0;
    // The form's word list table, whose viewport the empty text covers.
    virtual QAbstractItemView *word_list_table() const = 0;
    // Whether the window shows the light appearance now.
    virtual bool word_list_light_appearance() const = 0;
};
