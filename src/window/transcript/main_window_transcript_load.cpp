// Loading a text into the transcript view on its own thread, showing its result, and
// clearing the view.
//
// A load never waits for the one it replaces: a failing worker reports over a blocking
// connection and would wait for this thread while this thread waited for it. Replaced
// threads end on their own; their results and failures are told apart by the load number
// and dropped unseen.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/transcript/transcript_part.h"

#include "base/python_number.h"
#include "widgets/clickable_label.h"
#include "widgets/transcript_text_edit.h"
#include "window/transcript/transcript_area.h"
#include "worker/analysis_thread.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <chrono>

namespace {

qint64 monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString grouped(qint64 n) { return QString::fromStdString(veldran::py::group_thousands(n)); }

const QString DASH = QStringLiteral("\u2014");

}  // namespace

veldran::Worker *Main::new_file_view_worker(veldran::WorkerFields fields)
{
    return new veldran::Worker(std::move(fields));
}

void Main::file_view()
{
    if (no_files_uploaded()) {
        return;
    }
    QListWidgetItem *item = listview_files_conc->currentItem();
    if (item == nullptr) {
        return;
    }
    _transcript_area->pending_highlight().reset();
    load_file_view(item->text());
}

void Main::load_selected_file_when_file_view_opens()
{
    if (tabWidget_Concordance->currentWidget() != tab_7 || _transcript_area->pending_highlight()) {
        return;
    }
    QListWidgetItem *item = listview_files_conc->currentItem();
    if (item == nullptr) {
        return;
    }
    const QString name = item->text();
    if (_transcript_area->active_file_name() == name && controls().file_view_text &&
        !controls().file_view_text->document()->isEmpty()) {
        return;
    }
    load_file_view(name);
}

void Main::load_file_view(const QString &file_name)
{
    _transcript_area->load_started_at_ns() = monotonic_ns();
    _transcript_area->set_failure_pending(false);
    begin_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("reading"));
    _transcript_area->active_file_name() = file_name;
    controls().btn_edit_file_view_transcript->setEnabled(true);
    _transcript_area->show_title(file_name);
    list_FileView_participants->clear();
    controls().file_view_speakers_popover->hide();
    transcript_page().file_view_speaker_count->setText(QStringLiteral("SPEAKERS \u00b7 \u2014"));
    transcript_part().rebuild_file_view_speaker_chips({});
    for (QWidget *button : {static_cast<QWidget *>(transcript_page().btn_file_view_speakers.data()),
                            static_cast<QWidget *>(transcript_part().btn_file_view_speakers_arrow.data())}) {
        button->setEnabled(false);
        button->hide();
    }

    // The replaced load ends by itself; only its thread is remembered, for closing.
    if (_transcript_area->load_thread()) {
        _transcript_area->load_thread()->quit();
    }
    const quint64 load = ++_transcript_area->load_id();
    veldran::WorkerFields fields;
    fields.file_name = file_name;
    fields.org_df = combined_files_lines;
    fields.keep_apostrophe_forms = keep_apostrophe_forms;
    veldran::Worker *worker = new_file_view_worker(std::move(fields));
    _transcript_area->early_text().reset();
    connect(worker, &veldran::Worker::file_view_text_ready, this, [this, load](const QString &text) {
        if (load == _transcript_area->load_id()) {
            transcript_part().show_file_view_text(text);
            _transcript_area->early_text() = text;
        }
    });
    connect(worker, &veldran::Worker::file_view_attributes, this,
            [this, load](qint64 lines, qint64 words, qint64 unique, const QStringList &speakers, const QString &text) {
                if (load == _transcript_area->load_id()) {
                    update_file_view(lines, words, unique, speakers, text);
                }
            });
    QThread *thread = veldran::new_analysis_thread(
        worker, &veldran::Worker::run_file_view_safely, this,
        [this, load](const QString &operation, const QString &error_type, const QVariantList &stack) {
            // Through the analyses' own route, so the crash
            // diagnostics hear of it too.
            if (load == _transcript_area->load_id()) {
                handle_analysis_worker_failure(operation, error_type, stack);
            }
        });
    connect(thread, &QThread::finished, this, [this, load, ended = QPointer<QThread>(thread)] {
        _transcript_area->ending_threads().removeAll(ended);
        _transcript_area->ending_threads().removeAll(QPointer<QThread>());
        if (load == _transcript_area->load_id()) {
            finish_file_view_thread();
        }
    });
    _transcript_area->load_thread() = thread;
    _transcript_area->load_worker() = worker;
    _transcript_area->ending_threads().append(thread);
    thread->start();
}

void Main::handle_file_view_failure()
{
    if (_transcript_area->load_started_at_ns()) {
        const double seconds = static_cast<double>(monotonic_ns() - *_transcript_area->load_started_at_ns()) / 1e9;
        _transcript_area->load_started_at_ns().reset();
        record_performance(QStringLiteral("Transcript"), seconds, {}, false);
    }
    finish_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("failed"));
    _transcript_area->set_failure_pending(true);
    if (!_analyses_shut_down) {
        show_toast(QStringLiteral("VELDRAN could not prepare this transcript for viewing. The imported text was not "
                                  "changed. Please try again."),
                   7000);
    }
}

void Main::update_file_view(qint64 number_of_lines, qint64 number_of_words, qint64 number_of_unique_words,
                            const QStringList &speaker_names, const QString &file_data)
{
    label_number_of_lines->setText(QStringLiteral("Lines: <b>") + grouped(number_of_lines) + QStringLiteral("</b>"));
    label_tot_number_of_words->setText(QStringLiteral("Total words: <b>") + grouped(number_of_words) +
                                       QStringLiteral("</b>"));
    label_tot_number_of_unique_words->setText(QStringLiteral("Unique words: <b>") + grouped(number_of_unique_words) +
                                              QStringLiteral("</b>"));
    transcript_page().calm_transcript_lines_value->setText(grouped(number_of_lines));
    transcript_page().calm_transcript_words_value->setText(grouped(number_of_words));
    transcript_page().calm_transcript_unique_value->setText(grouped(number_of_unique_words));
    list_FileView_participants->addItems(speaker_names);
    transcript_page().file_view_speaker_count->setText(QStringLiteral("SPEAKERS \u00b7 ") +
                                                       QString::number(speaker_names.size()));
    transcript_part().rebuild_file_view_speaker_chips(speaker_names);
    transcript_page().btn_file_view_speakers->setText(QStringLiteral("List of speakers"));
    const bool any = !speaker_names.isEmpty();
    QStringList preview{QStringLiteral("Speakers:")};
    preview << speaker_names.mid(0, 5);
    if (speaker_names.size() > 5) {
        preview << QString() << QStringLiteral("+%1 more").arg(speaker_names.size() - 5);
    }
    for (QWidget *button : {static_cast<QWidget *>(transcript_page().btn_file_view_speakers.data()),
                            static_cast<QWidget *>(transcript_part().btn_file_view_speakers_arrow.data())}) {
        button->setEnabled(any);
        button->setVisible(any);
        button->setToolTip(preview.join(QLatin1Char('\n')));
    }
    // The text that came ahead of its counts is in place already: the same shared data.
    const bool shown = _transcript_area->early_text() &&
                       _transcript_area->early_text()->constData() == file_data.constData() &&
                       _transcript_area->early_text()->size() == file_data.size();
    _transcript_area->early_text().reset();
    if (!shown) {
        transcript_part().show_file_view_text(file_data);
    }
    QApplication::processEvents();
    if (_transcript_area->load_started_at_ns()) {
        const double seconds = static_cast<double>(monotonic_ns() - *_transcript_area->load_started_at_ns()) / 1e9;
        _transcript_area->load_started_at_ns().reset();
        record_performance(QStringLiteral("Transcript"), seconds);
        finish_diagnostic_operation(QStringLiteral("file_view"), QStringLiteral("completed"));
    }
}

void Main::TranscriptPart::show_file_view_text(const QString &file_data)
{
    _window.controls().file_view_text->setPlainText(file_data);
    if (_window._transcript_area->pending_highlight() &&
        _window._transcript_area->pending_highlight()->source == _window._transcript_area->active_file_name()) {
        const PendingFileViewHighlight target = *_window._transcript_area->pending_highlight();
        highlight_file_view_token(target);
        _window._transcript_area->pending_highlight().reset();
    }
}

void Main::finish_file_view_thread()
{
    const bool failed = _transcript_area->failure_pending();
    _transcript_area->load_thread() = nullptr;
    _transcript_area->load_worker() = nullptr;
    if (failed) {
        _transcript_area->set_failure_pending(false);
        controls().btn_edit_file_view_transcript->setEnabled(false);
    }
}

void Main::clear_file_view()
{
    _transcript_area->active_file_name().reset();
    _transcript_area->early_text().reset();
    controls().btn_edit_file_view_transcript->setEnabled(false);
    transcript_part().file_view_find_field->clear();
    _transcript_area->navigation_selection().reset();
    controls().file_view_text->clear();
    list_FileView_participants->clear();
    controls().file_view_speakers_popover->hide();
    label_FileName->setText(DASH);
    label_number_of_lines->setText(QStringLiteral("Lines: ") + DASH);
    label_tot_number_of_words->setText(QStringLiteral("Total words: ") + DASH);
    label_tot_number_of_unique_words->setText(QStringLiteral("Unique words: ") + DASH);
    for (QLabel *value :
         {transcript_page().calm_transcript_lines_value.data(), transcript_page().calm_transcript_words_value.data(),
          transcript_page().calm_transcript_unique_value.data()}) {
        value->setText(DASH);
    }
    transcript_page().file_view_speaker_count->setText(QStringLiteral("SPEAKERS \u00b7 \u2014"));
    transcript_part().rebuild_file_view_speaker_chips({});
    transcript_page().btn_file_view_speakers->setEnabled(false);
    transcript_page().btn_file_view_speakers->hide();
    transcript_part().btn_file_view_speakers_arrow->setEnabled(false);
    transcript_part().btn_file_view_speakers_arrow->hide();
    transcript_part().btn_file_view_speakers_arrow->setArrowType(Qt::RightArrow);
    apply_file_view_highlights(false);
}

TranscriptPage &Main::transcript_page() const { return _transcript_area->page(); }

std::optional<QString> Main::shown_transcript_name() const { return _transcript_area->active_file_name(); }

void Main::drop_file_view_load() { _transcript_area->drop_current_load(); }

bool Main::show_selected_transcription()
{
    const QStringList selected = selected_corpus_file_names();
    if (selected.size() != 1) {
        display_info_box(QStringLiteral("Select exactly one text file to show its transcription."));
        return false;
    }
    const QString name = selected.front();
    const bool was_current = tabWidget_Concordance->currentWidget() == tab_7;
    _transcript_area->pending_highlight().reset();
    if (!was_current) {
        tabWidget_Concordance->setCurrentWidget(tab_7);
    }
    if (was_current || _transcript_area->active_file_name() != name) {
        load_file_view(name);
    }
    return true;
}
