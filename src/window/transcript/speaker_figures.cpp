// The speakers' hover figures, built for the whole corpus on a thread of their own so that
// a hover never counts on the interface thread.

#include "window/transcript/transcript_area.h"

#include "window/core/window_context.h"

#include "base/python_number.h"
#include "storage/import/import_pipeline.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ss = veldran::speaker_statistics;

using SharedSpeakerStatistics = std::shared_ptr<const ss::SpeakerTooltipStatisticsMap>;
Q_DECLARE_METATYPE(SharedSpeakerStatistics)

TranscriptHost::~TranscriptHost() = default;

QString TranscriptArea::counted(std::int64_t count, const char *singular, const char *plural)
{
    return QString::fromStdString(veldran::py::group_thousands(count)) + QLatin1Char(' ') +
           QString::fromLatin1(count == 1 ? singular : plural);
}

TranscriptArea::TranscriptArea(WindowContext &context, std::unique_ptr<TranscriptHost> host)
    : _context(context), _host(std::move(host)), _speaker_tooltip_timer(new QTimer(context.context_window()))
{
    _speaker_tooltip_timer->setSingleShot(true);
    _speaker_tooltip_timer->setInterval(250);
}

TranscriptArea::~TranscriptArea() { let_speaker_figures_go(); }

namespace {

// Builds cancelled as their window went: they read tables the process lets go of as it
// exits, so the application waits for them as it ends, once no window is left to wait.
std::vector<QPointer<QThread>> &speaker_figures_left_running()
{
    static std::vector<QPointer<QThread>> threads;
    return threads;
}

}  // namespace

void TranscriptArea::wait_for_speaker_figures_left_running()
{
    std::vector<QPointer<QThread>> threads;
    threads.swap(speaker_figures_left_running());
    for (const QPointer<QThread> &thread : threads) {
        if (!thread.isNull()) {
            thread->wait();
        }
    }
}

void TranscriptArea::let_speaker_figures_go()
{
    if (_speaker_tooltip_cancel_event) {
        _speaker_tooltip_cancel_event->set();
    }
    // Not waited for here: a build stops at its next turn, but not while it gathers the
    // texts, and closing the window returns at once.
    if (_speaker_tooltip_thread.isNull() || QCoreApplication::instance() == nullptr) {
        return;
    }
    std::vector<QPointer<QThread>> &threads = speaker_figures_left_running();
    if (std::find(threads.begin(), threads.end(), _speaker_tooltip_thread) != threads.end()) {
        return;
    }
    if (threads.empty()) {
        // Called as the application is destroyed, before the process exits; the list of
        // these routines is emptied then, so each application is given its own.
        qAddPostRoutine(&TranscriptArea::wait_for_speaker_figures_left_running);
    }
    threads.push_back(_speaker_tooltip_thread);
}

void TranscriptArea::connect_speaker_figures()
{
    QObject::connect(_speaker_tooltip_timer, &QTimer::timeout, _context.context_window(),
                     [this] { start_speaker_figures(); });
    _host->on_speaker_figures_announced([this](int revision, bool keep_apostrophes, const QVariant &statistics) {
        finish_speaker_figures(revision, keep_apostrophes, statistics);
    });
}

void TranscriptArea::schedule_speaker_figures()
{
    _speaker_tooltip_statistics.clear();
    _speaker_tooltip_statistics_key.reset();
    if (_speaker_tooltip_cancel_event) {
        _speaker_tooltip_cancel_event->set();
    }
    _speaker_tooltip_build_key.reset();
    // An import changes the corpus text after text, and each change would cancel a build of
    // the whole corpus begun after the one before: the import asks for one when it ends.
    const veldran::CorpusTablePtr corpus_rows = _host->corpus_rows();
    if (!corpus_rows || corpus_rows->empty() || _host->importing()) {
        _speaker_tooltip_timer->stop();
        return;
    }
    _speaker_tooltip_timer->start();
}

void TranscriptArea::start_speaker_figures()
{
    const SpeakerTooltipKey key = _host->current_speaker_figures_key();
    if (key == _speaker_tooltip_statistics_key || key == _speaker_tooltip_build_key) {
        return;
    }
    auto cancel_event = std::make_shared<veldran::CancelEvent>();
    _speaker_tooltip_cancel_event = cancel_event;
    _speaker_tooltip_build_key = key;
    // The table is immutable: a corpus change installs a new one and cancels this build.
    const veldran::CorpusTablePtr corpus_rows = _host->corpus_rows();
    // Read only on the interface thread, where the result is delivered; the host goes
    // with the window.
    const QPointer<QWidget> window(_context.context_window());
    TranscriptHost *host = _host.get();
    const SpeakerStatisticsBuilder build = _host->speaker_statistics_builder();
    QThread *thread = QThread::create([build, window, host, corpus_rows, key, cancel_event] {
        std::optional<ss::SpeakerTooltipStatisticsMap> result;
        try {
            result = build(corpus_rows, key.second, cancel_event.get());
        } catch (...) {
            result.reset();
        }
        if (cancel_event->is_set()) {
            return;
        }
        QVariant statistics;
        if (result) {
            statistics =
                QVariant::fromValue(std::make_shared<const ss::SpeakerTooltipStatisticsMap>(std::move(*result)));
        }
        QMetaObject::invokeMethod(
            qApp,
            [window, host, key, statistics] {
                if (!window.isNull()) {
                    host->announce_speaker_figures(key.first, key.second, statistics);
                }
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("VeldranSpeakerTooltipStatistics"));
    // No parent and nobody waits: the thread deletes itself once it has ended.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _speaker_tooltip_thread = thread;
    thread->start();
}

void TranscriptArea::finish_speaker_figures(int revision, bool keep_apostrophes, const QVariant &statistics)
{
    const SpeakerTooltipKey key{revision, keep_apostrophes};
    if (_speaker_tooltip_build_key == key) {
        _speaker_tooltip_build_key.reset();
    }
    if (key != _host->current_speaker_figures_key() || !statistics.canConvert<SharedSpeakerStatistics>()) {
        return;
    }
    const SharedSpeakerStatistics map = statistics.value<SharedSpeakerStatistics>();
    if (!map) {
        return;
    }
    _speaker_tooltip_statistics.clear();
    for (const auto &[code, figures] : *map) {
        _speaker_tooltip_statistics.insert_or_assign(
            code, SpeakerTooltipFigures{figures.name, figures.words, figures.turns, figures.files});
    }
    _speaker_tooltip_statistics_key = key;
}

void TranscriptArea::shutdown_speaker_figures()
{
    _speaker_tooltip_timer->stop();
    let_speaker_figures_go();
}

QString TranscriptArea::speaker_code_tooltip(const QString &speaker_code, bool no_speaker)
{
    if (no_speaker) {
        return QStringLiteral("Text not associated with a speaker code");
    }
    const SpeakerTooltipKey current = _host->current_speaker_figures_key();
    if (_speaker_tooltip_statistics_key != current) {
        if (_speaker_tooltip_build_key != current) {
            schedule_speaker_figures();
        }
        return QStringLiteral("Preparing speaker statistics\u2026");
    }
    const SpeakerTooltipFigures *figures =
        _speaker_tooltip_statistics.get(veldran::corpus_import::casefold_text(speaker_code.trimmed()));
    if (figures == nullptr) {
        return QStringLiteral("No attributed speech found");
    }
    return counted(figures->words, "word", "words") + QStringLiteral(" spoken · ") +
           counted(figures->turns, "turn", "turns") + QStringLiteral("\nAppears in ") +
           counted(figures->files, "text file", "text files");
}
