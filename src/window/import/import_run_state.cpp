/*
 * Keeps the window's displays in step with an import without redoing costly work for every change.
 * Corpus refreshes are thinned out between begin_coalesced_corpus_views() and
 * end_coalesced_corpus_views(), long texts have their words counted only after a pause in editing,
 * and the index of listed texts is extended instead of rebuilt where that is possible. Timers and
 * signal connections hang on one receiver object owned by the area. The footer has to be built
 * before connect_editor() is called, since edits write to its labels. The text, the list and the
 * metadata are read through the host.
 */
#include "window/import/import_area.h"

#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"
#include "base/python_number.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "window/core/main_window_form.h"
#include "window/import/import_host.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringList>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ci = veldran::corpus_import;

// The destructor is defined out of line, which on platforms with the Itanium C++ ABI puts the
// class's vtable in this object file alone.
ImportHost::~ImportHost() = default;

// The host is kept by reference and must outlive the area. The receiver is the parent of the
// timers and the context of the connections made below, so deleting it ends them and no callback
// reaches a destroyed area.
ImportArea::ImportArea(ImportHost &host) : _host(host), _receiver(std::make_unique<QObject>()) {}

ImportArea::~ImportArea() = default;

// ---- The views of the corpus while an import runs ----------------------------------------------

void ImportArea::begin_coalesced_corpus_views()
{
    _coalescing_corpus_views = true;
    // With the clock invalid, the first change of this run refreshes at once, however recently an
    // earlier run did.
    _since_corpus_views.invalidate();
    // The files list lays out the texts added with the views' refresh below.
    _host.import_form().listview_files_conc->hold_layout(true);
}

// Ends the thinning and makes up for a refresh still held, so the views finish with the last
// change. The flag is cleared first, so a change reported by that refresh runs straight through;
// the list's layout is released before it, so the refresh works on a list that is no longer held.
void ImportArea::end_coalesced_corpus_views()
{
    _coalescing_corpus_views = false;
    _host.import_form().listview_files_conc->hold_layout(false);
    if (_corpus_views_timer != nullptr) {
        // A timeout left pending could fire during a later run and show that run's held change
        // before its interval is over.
        _corpus_views_timer->stop();
    }
    if (const std::function<void()> held = std::exchange(_held_corpus_views, nullptr)) {
        held();
    }
}

// Outside a coalesced run the refresh happens directly. Within one, at most the newest refresh is
// held and older ones are dropped unrun, so each refresh must bring the views fully up to date by
// itself. With an interval of 1000 ms, say, a change 100 ms after a refresh starts the timer for
// 900 ms, and another at 400 ms merely replaces the held one.
void ImportArea::corpus_views_changed(std::function<void()> refresh)
{
    if (!_coalescing_corpus_views) {
        refresh();
        return;
    }
    // -1 stands for no refresh yet in this run; elapsed() must not be asked of an invalid
    // QElapsedTimer.
    const qint64 since = _since_corpus_views.isValid() ? _since_corpus_views.elapsed() : -1;
    if (since < 0 || since >= CORPUS_VIEWS_INTERVAL_MS) {
        // The refresh about to run is newer than the held one, which would only repeat the work.
        _held_corpus_views = nullptr;
        // Started before the refresh, so the time the refresh takes counts towards the interval.
        _since_corpus_views.start();
        refresh();
        return;
    }
    _held_corpus_views = std::move(refresh);
    if (_corpus_views_timer == nullptr) {
        _corpus_views_timer = new QTimer(_receiver.get());
        _corpus_views_timer->setSingleShot(true);
        QObject::connect(_corpus_views_timer, &QTimer::timeout, _receiver.get(), [this] {
            // Emptied before the call, so a change reported from within the refresh can be held in
            // its turn and is not wiped afterwards.
            if (const std::function<void()> held = std::exchange(_held_corpus_views, nullptr)) {
                _since_corpus_views.start();
                held();
            }
        });
    }
    // A running timer already ends when the interval does, so further changes need no restart.
    // Here `since` is below the interval, which keeps the delay above zero.
    if (!_corpus_views_timer->isActive()) {
        _corpus_views_timer->start(static_cast<int>(CORPUS_VIEWS_INTERVAL_MS - since));
    }
}

// ---- Timings ----------------------------------------------------------------------------------

namespace {

// A dash means that no time is known, whereas a measured zero reads "0.00 s".
QString import_seconds_text(const std::optional<double> &seconds)
{
    return seconds ? QString::fromStdString(veldran::py::format_fixed(*seconds, 2)) + QStringLiteral(" s")
                   : QStringLiteral("\u2014");
}

}  // namespace

// Leaves the label as it is; the cleared times show at the next update_time_label().
void ImportArea::forget_timings()
{
    _last_import_paste_seconds.reset();
    _last_import_elapsed_seconds.reset();
    _last_import_phase_times = PhaseTimes();
}

// A new paste drops the import times, which belonged to the text before it.
void ImportArea::record_paste_time(double elapsed_seconds)
{
    _last_import_paste_seconds = std::max(0.0, elapsed_seconds);
    _last_import_elapsed_seconds.reset();
    _last_import_phase_times = PhaseTimes();
    update_time_label();
}

// Takes the time spent waiting out of the total: 5.0 s elapsed with 3.2 s waited shows 1.80 s, and
// more waiting than elapsed time shows 0.00 s. Without an elapsed time the earlier figures stay.
void ImportArea::finish_pasted_timing(std::optional<double> elapsed_seconds, double waited)
{
    if (!elapsed_seconds) {
        return;
    }
    const double shown = std::max(0.0, *elapsed_seconds - waited);
    _last_import_elapsed_seconds = shown;
    _last_import_phase_times = PhaseTimes{{QStringLiteral("Background import"), shown}};
    update_time_label();
}

void ImportArea::update_time_label()
{
    QLabel *label = _page.calm_import_time_label;
    // The label is null before the footer is built and again once Qt has deleted it.
    if (label == nullptr) {
        return;
    }
    QString summary = QStringLiteral("Time: Paste ") + import_seconds_text(_last_import_paste_seconds) +
                      QStringLiteral(" \u00B7 Import ") + import_seconds_text(_last_import_elapsed_seconds);
    QString tooltip;
    if (_last_import_elapsed_seconds && !_last_import_phase_times.empty()) {
        auto slowest = _last_import_phase_times.begin();
        QStringList lines{QStringLiteral("Import processing breakdown (dialog time excluded):")};
        for (auto entry = _last_import_phase_times.begin(); entry != _last_import_phase_times.end(); ++entry) {
            // The strict comparison lets the first of equal phases win: with 0.50, 1.20 and 1.20
            // the second is named the slowest.
            if (entry->second > slowest->second) {
                slowest = entry;
            }
            lines << entry->first + QStringLiteral(": ") + import_seconds_text(entry->second);
        }
        summary += QStringLiteral(" \u00B7 Slowest: ") + slowest->first + QLatin1Char(' ') +
                   import_seconds_text(slowest->second);
        tooltip = lines.join(QLatin1Char('\n'));
    }
    // Set even when there is no breakdown, so that an earlier import's does not linger.
    label->setToolTip(tooltip);
    label->setText(summary);
}

// ---- Footer and word count --------------------------------------------------------------------

namespace {

// Measured in UTF-16 units: 99,999 are counted on the spot, 100,000 are deferred.
constexpr int WORD_COUNT_DEFERRAL_CHARACTERS = 100000;
constexpr int WORD_COUNT_DEFERRAL_MS = 150;

QString grouped(long long n) { return QString::fromStdString(veldran::py::group_thousands(n)); }

}  // namespace

// Builds the footer as a child of the card but adds it to no layout; placing it is the caller's
// part. The starting texts match what the update methods show for no times and an empty editor.
QFrame *ImportArea::build_footer(QWidget *card)
{
    auto *footer = new QFrame(card);
    footer->setObjectName(QStringLiteral("calmImportFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setFixedHeight(38);
    auto *footer_layout = new QHBoxLayout(footer);
    footer_layout->setContentsMargins(13, 0, 13, 0);
    footer_layout->setSpacing(8);
    auto *transcript_label = new QLabel(QStringLiteral("Transcript"), footer);
    transcript_label->setObjectName(QStringLiteral("calmImportTranscriptLabel"));
    footer_layout->addWidget(transcript_label);
    _page.calm_import_time_label = new QLabel(QStringLiteral("Time: Paste \u2014 \u00B7 Import \u2014"), footer);
    _page.calm_import_time_label->setObjectName(QStringLiteral("calmImportTime"));
    footer_layout->addWidget(_page.calm_import_time_label);
    footer_layout->addStretch(1);
    _page.calm_import_word_count = new QLabel(QStringLiteral("0 words \u00B7 0 characters"), footer);
    _page.calm_import_word_count->setObjectName(QStringLiteral("calmImportWordCount"));
    footer_layout->addWidget(_page.calm_import_word_count);
    _page.calm_import_transcript_label = transcript_label;
    return footer;
}

// Meant to be called once, as a second call would connect every signal again. The timer is created
// before textChanged is connected because schedule_word_count_update() uses it unchecked.
void ImportArea::connect_editor()
{
    QObject *receiver = _receiver.get();
    _import_word_count_timer = new QTimer(receiver);
    _import_word_count_timer->setSingleShot(true);
    QObject::connect(_import_word_count_timer, &QTimer::timeout, receiver, [this] { update_word_count(); });
    QObject::connect(_host.import_editor(), &QPlainTextEdit::textChanged, receiver,
                     [this] { schedule_word_count_update(); });
    if (auto *editor = qobject_cast<LineNumberedPlainTextEdit *>(_host.import_editor())) {
        QObject::connect(editor, &LineNumberedPlainTextEdit::pasteCompleted, receiver,
                         [this](double elapsed_seconds) { record_paste_time(elapsed_seconds); });
    }
}

void ImportArea::schedule_word_count_update()
{
    // The document's own count (UTF-16, plus its closing separator) decides without
    // copying the text.
    const int characters = std::max(0, _host.import_editor()->document()->characterCount() - 1);
    if (characters < WORD_COUNT_DEFERRAL_CHARACTERS) {
        // Cancels a count still due from when the text was longer; this one is made now.
        _import_word_count_timer->stop();
        update_word_count();
        return;
    }
    // This provisional figure may drop when the count is made, since update_word_count() counts
    // code points: 100,000 units that include 10 surrogate pairs end as 99,990 characters.
    _page.calm_import_word_count->setText(QStringLiteral("Counting words\u2026 \u00B7 ") + grouped(characters) +
                                          QStringLiteral(" characters"));
    // Starting a running timer restarts it, so the count waits for 150 ms without an edit.
    _import_word_count_timer->start(WORD_COUNT_DEFERRAL_MS);
}

// Reads the editor when it runs, not when it was scheduled, so a deferred count covers the latest
// text.
void ImportArea::update_word_count()
{
    if (_page.calm_import_word_count.isNull()) {
        return;
    }
    const std::u32string text = veldran::code_points_of(_host.import_editor()->toPlainText());
    const auto words = static_cast<long long>(veldran::text_processing::count_words(std::u32string_view(text), true));
    const auto characters = static_cast<long long>(text.size());
    _page.calm_import_word_count->setText(
        grouped(words) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words")) +
        QStringLiteral(" \u00B7 ") + grouped(characters) +
        (characters == 1 ? QStringLiteral(" character") : QStringLiteral(" characters")));
}

// ---- Clipboard watch --------------------------------------------------------------------------

void ImportArea::configure_clipboard_prefetch(QTabWidget *workspaces)
{
    QObject *receiver = _receiver.get();
    _import_clipboard_prefetch_process = new QProcess(receiver);
    _import_clipboard_prefetch_process->setStandardOutputFile(QProcess::nullDevice());
    _import_clipboard_prefetch_process->setStandardErrorFile(QProcess::nullDevice());
    _import_clipboard_prefetch_pending = false;
    QObject::connect(_import_clipboard_prefetch_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                     receiver, [this] { finish_clipboard_prefetch(); });
    _import_clipboard_watch_timer = new QTimer(receiver);
    _import_clipboard_watch_timer->setInterval(200);
    QObject::connect(_import_clipboard_watch_timer, &QTimer::timeout, receiver, [this] { poll_clipboard(); });
    _import_clipboard_mime_identity = nullptr;
    QObject::connect(workspaces, &QTabWidget::currentChanged, receiver, [this] { update_clipboard_monitor(); });
    // The clipboard belongs to the application and outlives the area, so this connection has to
    // end with the receiver.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, receiver, [this] { clipboard_changed(); });
    // Comes after the timer's creation, because update_clipboard_monitor() uses the timer without
    // a null check.
    update_clipboard_monitor();
}

void ImportArea::update_clipboard_monitor() { _import_clipboard_watch_timer->stop(); }

void ImportArea::clipboard_changed()
{
    _import_clipboard_mime_identity = QApplication::clipboard()->mimeData();
    schedule_clipboard_prefetch();
}

void ImportArea::schedule_clipboard_prefetch() { QApplication::clipboard()->mimeData(); }

void ImportArea::poll_clipboard() { schedule_clipboard_prefetch(); }

void ImportArea::finish_clipboard_prefetch()
{
    _import_clipboard_prefetch_pending = false;
    schedule_clipboard_prefetch();
}

// ---- The listed texts' index ------------------------------------------------------------------

namespace {

// The text's stored content hash; null when it has none.
const std::string *stored_content_hash(const veldran::window::ImportMetadataRecord *record)
{
    if (record == nullptr || !record->is_object()) {
        return nullptr;
    }
    const veldran::ordered_json &fields = record->fields();
    const auto found = fields.find("content_sha256");
    // The tests run in this order because get_ref() needs a field that exists and is a string. An
    // empty string counts as no hash; otherwise unrelated texts would be grouped under one empty
    // key.
    if (found == fields.end() || !found->is_string() || found->get_ref<const std::string &>().empty()) {
        return nullptr;
    }
    // Points into the record's own JSON, so it is to be used before the record changes.
    return &found->get_ref<const std::string &>();
}

// Adds the text listed after all the index holds.
void index_listed_text(veldran::window::ListedTextIndex &index, const QString &name,
                       const veldran::window::ImportMetadataRecord *record)
{
    const QString folded = ci::casefold_text(name);
    // The first listed name keeps the key: after "Notes", a text named "NOTES" folds to the same
    // key and is not entered. Content hashes, in contrast, collect every name in list order.
    if (!index.by_folded_name.contains(folded)) {
        index.by_folded_name.insert(folded, name);
    }
    if (const std::string *stored = stored_content_hash(record)) {
        index.by_content_hash[*stored].push_back(name);
    } else {
        // One text without a hash is enough: a hash not found in the index then no longer proves
        // that the content is new.
        index.hashes_complete = false;
    }
}

}  // namespace

// Gives the index for the present list, walking all rows only when the revision or the row count
// differs from the stored one. The reference holds until the index is next rebuilt, extended or
// dropped. Storing a hash in the metadata table does not by itself cause a rebuild.
const ImportArea::ListedTextIndex &ImportArea::listed_text_index() const
{
    const int revision = _host.import_corpus_revision();
    const int listed = _host.listed_text_count();
    if (_listed_text_index && _listed_text_index->corpus_revision == revision && _listed_text_index->listed == listed) {
        return *_listed_text_index;
    }
    ListedTextIndex index;
    index.corpus_revision = revision;
    index.listed = listed;
    for (int row = 0; row < listed; ++row) {
        const QString name = _host.listed_text_name(row);
        index_listed_text(index, name, _host.import_metadata_record(name));
    }
    _listed_text_index = std::move(index);
    return *_listed_text_index;
}

// Extends the index by one appended text, sparing the full walk. Call it once the row, its
// metadata and the new revision are in place, and only if the append is the sole change since
// `revision_before`. An index of 3 texts at revision 7 is kept if there are now 4 rows and row 3
// bears the appended name; it then counts 4 texts at the current revision.
void ImportArea::carry_listed_text_index(int revision_before, const std::optional<QString> &appended)
{
    // The row count is tested before the name is read, so the row asked for exists. A failed test
    // drops the index, and the next listed_text_index() builds it anew; so does a change that
    // appended nothing, whose old entries could otherwise remain.
    if (!_listed_text_index || !appended || _listed_text_index->corpus_revision != revision_before ||
        _listed_text_index->listed + 1 != _host.listed_text_count() ||
        _host.listed_text_name(_listed_text_index->listed) != *appended) {
        _listed_text_index.reset();
        return;
    }
    ListedTextIndex &index = *_listed_text_index;
    index_listed_text(index, *appended, _host.import_metadata_record(*appended));
    ++index.listed;
    index.corpus_revision = _host.import_corpus_revision();
}
