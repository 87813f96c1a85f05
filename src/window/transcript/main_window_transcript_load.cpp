// Loading a text into the transcript view on its own thread, showing its result, and
// clearing the view.
//
// A load never waits for the one it replaces: a failing worker reports over a blocking
// connection and would wait for this thread while this thread waited for it. Replaced
// threads end on their own; their results and failures are told apart by the load number
// and dropped unseen.

#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "base/python_number.h"
#include "widgets/clickable_label.h"
#include "widgets/transcript_text_edit.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_page.h"
#include "worker/analysis_thread.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <chrono>

namespace {

// Runs each load of a transcript as a numbered worker on its own thread and puts its results into
// the view on the interface thread. load_file_view resets the speaker widgets, raises load_id and
// starts the thread; the text may arrive first through show_file_view_text, then update_file_view
// adds counts and speakers, and finish_file_view_thread runs once the thread has ended. A failure
// is flagged by handle_file_view_failure and acted on in that last step. The state these steps
// share lives in _transcript_area, and each handler first compares its own load number with
// load_id.
qint64 monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString grouped(qint64 n) { return QString::fromStdString(veldran::py::group_thousands(n)); }

// Stands for "no value", so a cleared view can be told from a text whose counts really are 0.
const QString DASH = QStringLiteral("\u2014");

}  // namespace

// The fields are moved into the worker, so the caller's copy is spent. No parent is set here;
// load_file_view hands the pointer to new_analysis_thread.
veldran::Worker *Main::new_file_view_worker(veldran::WorkerFields fields)
{
    return new veldran::Worker(std::move(fields));
}

// Loads the current list item even when it is already shown, unlike
// load_selected_file_when_file_view_opens. A waiting highlight is dropped first, or
// show_file_view_text would jump to it once a text of that name arrives.
void Main::file_view()
{
    if (no_files_uploaded()) {
        return;
    }
    QListWidgetItem *item = listview_files_conc->currentItem();
    if (item == nullptr) {
        return;
    }
    transcript_part()._transcript_area->pending_highlight().reset();
    transcript_shared().load_file_view(item->text());
}

void Main::load_selected_file_when_file_view_opens()
{
    // A pending highlight means that whoever set it is bringing its own text, so loading the
    // list's current item here would compete with it.
    if (tabWidget_Concordance->currentWidget() != tab_7 || transcript_part()._transcript_area->pending_highlight()) {
        return;
    }
    QListWidgetItem *item = listview_files_conc->currentItem();
    if (item == nullptr) {
        return;
    }
    const QString name = item->text();
    // The name alone is not enough: active_file_name is set when a load starts, before any text is
    // there. An empty document is therefore loaded again even when the names agree.
    if (transcript_part()._transcript_area->active_file_name() == name && controls().file_view_text &&
        !controls().file_view_text->document()->isEmpty()) {
        return;
    }
    transcript_shared().load_file_view(name);
}

// Must run on the interface thread, since it touches widgets and the load state without a lock. It
// returns as soon as the thread is started; the old text stays in the view until the new one
// arrives.
void Main::TranscriptShared::load_file_view(const QString &file_name)
{
    // Start of the time recorded for this load. Whichever of update_file_view and
    // handle_file_view_failure comes first takes it and resets it, so a load is timed once.
    _window.transcript_part()._transcript_area->load_started_at_ns() = monotonic_ns();
    // A flag left by an earlier failure would make finish_file_view_thread disable the edit button
    // after this load succeeded.
    _window.transcript_part()._transcript_area->set_failure_pending(false);
    _window.begin_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("reading"));
    // Set before the worker starts, because show_file_view_text compares a pending highlight's
    // source with this name.
    _window.transcript_part()._transcript_area->active_file_name() = file_name;
    _window.controls().btn_edit_file_view_transcript->setEnabled(true);
    _window.transcript_part()._transcript_area->show_title(file_name);
    _window.list_FileView_participants->clear();
    _window.controls().file_view_speakers_popover->hide();
    _window.transcript_shared().transcript_page().file_view_speaker_count->setText(
        QStringLiteral("SPEAKERS \u00b7 \u2014"));
    _window.transcript_part().rebuild_file_view_speaker_chips({});
    for (QWidget *button :
         {static_cast<QWidget *>(_window.transcript_shared().transcript_page().btn_file_view_speakers.data()),
          static_cast<QWidget *>(_window.transcript_part().btn_file_view_speakers_arrow.data())}) {
        button->setEnabled(false);
        button->hide();
    }

    // The replaced load ends by itself; only its thread is remembered, for closing.
    if (_window.transcript_part()._transcript_area->load_thread()) {
        // Only asks the thread's event loop to end; work already running goes on, which is why its
        // signals still have to be told apart by number.
        _window.transcript_part()._transcript_area->load_thread()->quit();
    }
    // Raising the number makes every earlier load stale at once. With load 4 running, this one
    // becomes 5, and the handlers that captured 4 no longer match. The handlers below capture the
    // number by value for this reason.
    const quint64 load = ++_window.transcript_part()._transcript_area->load_id();
    veldran::WorkerFields fields;
    fields.file_name = file_name;
    fields.org_df = _window.shared_state.combined_files_lines;
    fields.keep_apostrophe_forms = _window.shared_state.keep_apostrophe_forms;
    veldran::Worker *worker = _window.new_file_view_worker(std::move(fields));
    // Cleared so that update_file_view cannot mistake the replaced load's text for this one's.
    _window.transcript_part()._transcript_area->early_text().reset();
    connect(worker, &veldran::Worker::file_view_text_ready, &_window, [this, load](const QString &text) {
        if (load == _window.transcript_part()._transcript_area->load_id()) {
            _window.transcript_part().show_file_view_text(text);
            // Kept as a shared copy: QString copies point at the same characters, which lets
            // update_file_view recognise the text by its address.
            _window.transcript_part()._transcript_area->early_text() = text;
        }
    });
    connect(worker, &veldran::Worker::file_view_attributes, &_window,
            [this, load](qint64 lines, qint64 words, qint64 unique, const QStringList &speakers, const QString &text) {
                if (load == _window.transcript_part()._transcript_area->load_id()) {
                    _window.update_file_view(lines, words, unique, speakers, text);
                }
            });
    QThread *thread = veldran::new_analysis_thread(
        worker, &veldran::Worker::run_file_view_safely, &_window,
        [this, load](const QString &operation, const QString &error_type, const QVariantList &stack) {
            // Through the analyses' own route, so the crash
            // diagnostics hear of it too.
            if (load == _window.transcript_part()._transcript_area->load_id()) {
                _window.handle_analysis_worker_failure(operation, error_type, stack);
            }
        });
    connect(thread, &QThread::finished, &_window, [this, load, ended = QPointer<QThread>(thread)] {
        // Done for replaced loads too, hence outside the number check. The second removal sweeps
        // out entries whose thread object has already been deleted and whose pointers have turned
        // null.
        _window.transcript_part()._transcript_area->ending_threads().removeAll(ended);
        _window.transcript_part()._transcript_area->ending_threads().removeAll(QPointer<QThread>());
        // Without this check a replaced thread ending late would clear load_thread and load_worker
        // while they belong to its successor.
        if (load == _window.transcript_part()._transcript_area->load_id()) {
            _window.finish_file_view_thread();
        }
    });
    _window.transcript_part()._transcript_area->load_thread() = thread;
    _window.transcript_part()._transcript_area->load_worker() = worker;
    // Holds the current thread along with replaced ones until each reports that it has finished.
    _window.transcript_part()._transcript_area->ending_threads().append(thread);
    thread->start();
}

// Runs before finish_file_view_thread, which reads the flag set here. The view's text is left as
// it is.
void Main::TranscriptShared::handle_file_view_failure()
{
    if (_window.transcript_part()._transcript_area->load_started_at_ns()) {
        // Nanoseconds to seconds: a difference of 2500000000 gives 2.5.
        const double seconds =
            static_cast<double>(monotonic_ns() - *_window.transcript_part()._transcript_area->load_started_at_ns()) /
            1e9;
        _window.transcript_part()._transcript_area->load_started_at_ns().reset();
        _window.record_performance(QStringLiteral("Transcript"), seconds, {}, false);
    }
    _window.finish_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("failed"));
    _window.transcript_part()._transcript_area->set_failure_pending(true);
    // Once the analyses are shut down the failure is still recorded, but no message is shown.
    if (!_window._analyses_shut_down) {
        _window.show_toast(
            QStringLiteral("VELDRAN could not prepare this transcript for viewing. The imported text was not "
                           "changed. Please try again."),
            7000);
    }
}

// Expects the speaker list emptied by load_file_view, because the names are appended to it. Called
// only for the load that is still current.
void Main::update_file_view(qint64 number_of_lines, qint64 number_of_words, qint64 number_of_unique_words,
                            const QStringList &speaker_names, const QString &file_data)
{
    label_number_of_lines->setText(QStringLiteral("Lines: <b>") + grouped(number_of_lines) + QStringLiteral("</b>"));
    label_tot_number_of_words->setText(QStringLiteral("Total words: <b>") + grouped(number_of_words) +
                                       QStringLiteral("</b>"));
    label_tot_number_of_unique_words->setText(QStringLiteral("Unique words: <b>") + grouped(number_of_unique_words) +
                                              QStringLiteral("</b>"));
    transcript_shared().transcript_page().calm_transcript_lines_value->setText(grouped(number_of_lines));
    transcript_shared().transcript_page().calm_transcript_words_value->setText(grouped(number_of_words));
    transcript_shared().transcript_page().calm_transcript_unique_value->setText(grouped(number_of_unique_words));
    list_FileView_participants->addItems(speaker_names);
    transcript_shared().transcript_page().file_view_speaker_count->setText(QStringLiteral("SPEAKERS \u00b7 ") +
                                                                           QString::number(speaker_names.size()));
    transcript_part().rebuild_file_view_speaker_chips(speaker_names);
    transcript_shared().transcript_page().btn_file_view_speakers->setText(QStringLiteral("List of speakers"));
    const bool any = !speaker_names.isEmpty();
    QStringList preview{QStringLiteral("Speakers:")};
    preview << speaker_names.mid(0, 5);
    // With 7 names the tooltip holds the heading, five names, an empty line and "+2 more"; with
    // exactly 5 the last two are left out.
    if (speaker_names.size() > 5) {
        preview << QString() << QStringLiteral("+%1 more").arg(speaker_names.size() - 5);
    }
    for (QWidget *button : {static_cast<QWidget *>(transcript_shared().transcript_page().btn_file_view_speakers.data()),
                            static_cast<QWidget *>(transcript_part().btn_file_view_speakers_arrow.data())}) {
        button->setEnabled(any);
        button->setVisible(any);
        button->setToolTip(preview.join(QLatin1Char('\n')));
    }
    // The text that came ahead of its counts is in place already: the same shared data.
    const bool shown = transcript_part()._transcript_area->early_text() &&
                       transcript_part()._transcript_area->early_text()->constData() == file_data.constData() &&
                       transcript_part()._transcript_area->early_text()->size() == file_data.size();
    // Released only after the comparison above, which needs the early copy alive for its address
    // to mean anything.
    transcript_part()._transcript_area->early_text().reset();
    // Same address and same length prove the same text without reading it. A text in another
    // buffer is simply set again, even if its characters are equal.
    if (!shown) {
        transcript_part().show_file_view_text(file_data);
    }
    // Lets the view handle its waiting events, painting included, before the clock is read, so the
    // recorded time covers them.
    QApplication::processEvents();
    if (transcript_part()._transcript_area->load_started_at_ns()) {
        const double seconds =
            static_cast<double>(monotonic_ns() - *transcript_part()._transcript_area->load_started_at_ns()) / 1e9;
        transcript_part()._transcript_area->load_started_at_ns().reset();
        record_performance(QStringLiteral("Transcript"), seconds);
        finish_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("completed"));
    }
}

// The text has to be in place before the highlight is applied. A highlight meant for another file
// stays pending until a text of that name is shown.
void Main::TranscriptPart::show_file_view_text(const QString &file_data)
{
    _window.controls().file_view_text->set_transcript_text(file_data);
    if (_transcript_area->pending_highlight() &&
        _transcript_area->pending_highlight()->source == _transcript_area->active_file_name()) {
        // Copied, so the target stays valid whatever happens to the pending one during the call.
        const PendingFileViewHighlight target = *_transcript_area->pending_highlight();
        highlight_file_view_token(target);
        _transcript_area->pending_highlight().reset();
    }
}

// The edit button was enabled when the load began, so success leaves it alone and only a failure
// turns it off.
void Main::finish_file_view_thread()
{
    const bool failed = transcript_part()._transcript_area->failure_pending();
    transcript_part()._transcript_area->load_thread() = nullptr;
    transcript_part()._transcript_area->load_worker() = nullptr;
    if (failed) {
        transcript_part()._transcript_area->set_failure_pending(false);
        controls().btn_edit_file_view_transcript->setEnabled(false);
    }
}

// Leaves load_id unchanged, so it does not make a running load stale; drop_file_view_load is a
// separate call.
void Main::TranscriptShared::clear_file_view()
{
    _window.transcript_part()._transcript_area->active_file_name().reset();
    _window.transcript_part()._transcript_area->early_text().reset();
    _window.controls().btn_edit_file_view_transcript->setEnabled(false);
    _window.transcript_part().file_view_find_field->clear();
    _window.transcript_part()._transcript_area->navigation_selection().reset();
    _window.controls().file_view_text->clear();
    _window.list_FileView_participants->clear();
    _window.controls().file_view_speakers_popover->hide();
    _window.label_FileName->setText(DASH);
    _window.label_number_of_lines->setText(QStringLiteral("Lines: ") + DASH);
    _window.label_tot_number_of_words->setText(QStringLiteral("Total words: ") + DASH);
    _window.label_tot_number_of_unique_words->setText(QStringLiteral("Unique words: ") + DASH);
    for (QLabel *value : {_window.transcript_shared().transcript_page().calm_transcript_lines_value.data(),
                          _window.transcript_shared().transcript_page().calm_transcript_words_value.data(),
                          _window.transcript_shared().transcript_page().calm_transcript_unique_value.data()}) {
        value->setText(DASH);
    }
    _window.transcript_shared().transcript_page().file_view_speaker_count->setText(
        QStringLiteral("SPEAKERS \u00b7 \u2014"));
    _window.transcript_part().rebuild_file_view_speaker_chips({});
    _window.transcript_shared().transcript_page().btn_file_view_speakers->setEnabled(false);
    _window.transcript_shared().transcript_page().btn_file_view_speakers->hide();
    _window.transcript_part().btn_file_view_speakers_arrow->setEnabled(false);
    _window.transcript_part().btn_file_view_speakers_arrow->hide();
    // Matches the popover hidden above.
    _window.transcript_part().btn_file_view_speakers_arrow->setArrowType(Qt::RightArrow);
    _window.apply_file_view_highlights(false);
}

void Main::TranscriptShared::reset_find_options()
{
    for (QCheckBox *option :
         {transcript_page().file_view_find_case_sensitive.data(), transcript_page().file_view_find_whole_word.data()}) {
        // The pointer can be null, in which case that option is skipped.
        if (option != nullptr) {
            option->setChecked(false);
        }
    }
}

TranscriptPage &Main::TranscriptShared::transcript_page() const
{
    return _window.transcript_part()._transcript_area->page();
}

// Empty after clear_file_view. During a load it already names the requested text, although the
// view may still hold the previous one.
std::optional<QString> Main::TranscriptShared::shown_transcript_name() const
{
    return _window.transcript_part()._transcript_area->active_file_name();
}

void Main::TranscriptShared::drop_file_view_load() { _window.transcript_part()._transcript_area->drop_current_load(); }

// True means the transcript is shown or its load has begun, not that its text has arrived.
// Anything but exactly one selected file brings the message and false.
bool Main::TranscriptShared::show_selected_transcription()
{
    const QStringList selected = _window.concordance_shared().selected_corpus_file_names();
    if (selected.size() != 1) {
        _window.services_shared().display_info_box(
            QStringLiteral("Select exactly one text file to show its transcription."));
        return false;
    }
    const QString name = selected.front();
    const bool was_current = _window.tabWidget_Concordance->currentWidget() == _window.tab_7;
    // Dropped before the tab changes, since load_selected_file_when_file_view_opens does nothing
    // while a highlight is pending.
    _window.transcript_part()._transcript_area->pending_highlight().reset();
    if (!was_current) {
        _window.tabWidget_Concordance->setCurrentWidget(_window.tab_7);
    }
    // With the tab already open the text is always reloaded. Otherwise a matching name means it is
    // shown or already being loaded, perhaps through the tab change itself, and a second load is
    // spared. If the list's current item is a.txt but b.txt is selected, the names differ and
    // b.txt replaces it.
    if (was_current || _window.transcript_part()._transcript_area->active_file_name() != name) {
        load_file_view(name);
    }
    return true;
}
