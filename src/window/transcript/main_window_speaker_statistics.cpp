// The sidebar's hover figures: a text's counts, computed when asked and cached per corpus
// revision, and every speaker's counts, built for the whole corpus on a thread of their own
// so that a hover never counts on the interface thread.

#include "window/core/main_window.h"

#include "analysis/text/text_tokens.h"
#include "base/python_number.h"
#include "storage/import/import_pipeline.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <memory>

namespace ci = veldran::corpus_import;
namespace ss = veldran::speaker_statistics;

using SharedSpeakerStatistics = std::shared_ptr<const ss::SpeakerTooltipStatisticsMap>;
Q_DECLARE_METATYPE(SharedSpeakerStatistics)

namespace {

constexpr int CORPUS_FILE_TOOLTIP_CACHE_LIMIT = 256;

QString counted(std::int64_t count, const char *singular, const char *plural)
{
    return QString::fromStdString(veldran::py::group_thousands(count)) + QLatin1Char(' ') +
           QString::fromLatin1(count == 1 ? singular : plural);
}

}  // namespace

void Main::connect_speaker_tooltip_statistics()
{
    connect(_speaker_tooltip_timer, &QTimer::timeout, this, &Main::start_speaker_tooltip_statistics);
    connect(this, &Main::speakerTooltipStatisticsReady, this, &Main::finish_speaker_tooltip_statistics);
}

void Main::schedule_speaker_tooltip_statistics()
{
    if (_speaker_tooltip_timer == nullptr) {
        return;
    }
    _speaker_tooltip_statistics.clear();
    _speaker_tooltip_statistics_key.reset();
    if (_speaker_tooltip_cancel_event) {
        _speaker_tooltip_cancel_event->set();
    }
    _speaker_tooltip_build_key.reset();
    // An import changes the corpus text after text, and each change would cancel a build of
    // the whole corpus begun after the one before: the import asks for one when it ends.
    if (!combined_files_lines || combined_files_lines->empty() || project_importing()) {
        _speaker_tooltip_timer->stop();
        return;
    }
    _speaker_tooltip_timer->start();
}

Main::SpeakerStatisticsBuilder Main::speaker_statistics_builder() const
{
    return [](const veldran::CorpusTablePtr &corpus_rows, bool keep_apostrophes,
              const veldran::CancelEvent *cancel_event) {
        return ss::build_speaker_tooltip_statistics(corpus_rows.get(), keep_apostrophes, cancel_event);
    };
}

void Main::start_speaker_tooltip_statistics()
{
    const SpeakerTooltipKey key{_corpus_revision, keep_apostrophe_forms};
    if (key == _speaker_tooltip_statistics_key || key == _speaker_tooltip_build_key) {
        return;
    }
    auto cancel_event = std::make_shared<veldran::CancelEvent>();
    _speaker_tooltip_cancel_event = cancel_event;
    _speaker_tooltip_build_key = key;
    // The table is immutable: a corpus change installs a new one and cancels this build.
    const veldran::CorpusTablePtr corpus_rows = combined_files_lines;
    // Read only on the interface thread, where the result is delivered.
    const QPointer<Main> window(this);
    const SpeakerStatisticsBuilder build = speaker_statistics_builder();
    QThread *thread = QThread::create([build, window, corpus_rows, key, cancel_event] {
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
            [window, key, statistics] {
                if (!window.isNull()) {
                    emit window->speakerTooltipStatisticsReady(key.first, key.second, statistics);
                }
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("VeldranSpeakerTooltipStatistics"));
    // No parent and nobody waits: the thread deletes itself once it has ended.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _speaker_tooltip_thread = thread;
    thread->start();
}

void Main::finish_speaker_tooltip_statistics(int revision, bool keep_apostrophes, const QVariant &statistics)
{
    const SpeakerTooltipKey key{revision, keep_apostrophes};
    if (_speaker_tooltip_build_key == key) {
        _speaker_tooltip_build_key.reset();
    }
    const SpeakerTooltipKey current{_corpus_revision, keep_apostrophe_forms};
    if (key != current || !statistics.canConvert<SharedSpeakerStatistics>()) {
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

void Main::shutdown_speaker_tooltip_statistics()
{
    if (_speaker_tooltip_timer != nullptr) {
        _speaker_tooltip_timer->stop();
    }
    if (_speaker_tooltip_cancel_event) {
        _speaker_tooltip_cancel_event->set();
    }
}

QString Main::speaker_code_tooltip(const QString &speaker_code, bool no_speaker)
{
    if (no_speaker) {
        return QStringLiteral("Text not associated with a speaker code");
    }
    const SpeakerTooltipKey current{_corpus_revision, keep_apostrophe_forms};
    if (_speaker_tooltip_statistics_key != current) {
        if (_speaker_tooltip_build_key != current) {
            schedule_speaker_tooltip_statistics();
        }
        return QStringLiteral("Preparing speaker statistics\u2026");
    }
    const SpeakerTooltipFigures *figures = _speaker_tooltip_statistics.get(ci::casefold_text(speaker_code.trimmed()));
    if (figures == nullptr) {
        return QStringLiteral("No attributed speech found");
    }
    return counted(figures->words, "word", "words") + QStringLiteral(" spoken · ") +
           counted(figures->turns, "turn", "turns") + QStringLiteral("\nAppears in ") +
           counted(figures->files, "text file", "text files");
}

QString Main::corpus_file_tooltip(const QString &file_name)
{
    const veldran::ordered_json *found = import_metadata.get(file_name);
    std::optional<QString> source_type;
    if (found != nullptr && found->is_object() && found->contains("source_type") &&
        !(*found)["source_type"].is_null()) {
        const veldran::ordered_json &value = (*found)["source_type"];
        source_type =
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    }
    const QString cache_key =
        QStringList{QString::number(_corpus_revision), file_name,
                    keep_apostrophe_forms ? QStringLiteral("1") : QStringLiteral("0"), source_type.value_or(QString())}
            .join(QChar(0x1f));
    const auto cached = _corpus_file_tooltip_cache.constFind(cache_key);
    if (cached != _corpus_file_tooltip_cache.constEnd()) {
        return *cached;
    }
    std::int64_t line_count = 0;
    QSet<QString> speakers;
    for (const veldran::CorpusTable::SegmentPtr &segment : combined_files_lines->segments()) {
        if (segment->file_name != file_name) {
            continue;
        }
        line_count += static_cast<std::int64_t>(segment->size());
        for (const QStringList &cell : segment->speaker_lists()) {
            for (const QString &code : cell) {
                if (!code.isNull()) {
                    speakers.insert(code);
                }
            }
        }
    }
    const auto words = veldran::text_processing::word_statistics(corpus_text(file_name), keep_apostrophe_forms).first;
    const QString tooltip = counted(line_count, "line", "lines") + QStringLiteral(" · ") +
                            counted(static_cast<std::int64_t>(words), "word", "words") + QStringLiteral(" · ") +
                            counted(speakers.size(), "speaker", "speakers") + QStringLiteral("\nOriginal format: ") +
                            corpus_source_format_label(source_type);
    if (_corpus_file_tooltip_cache.size() >= CORPUS_FILE_TOOLTIP_CACHE_LIMIT) {
        _corpus_file_tooltip_cache.clear();
    }
    _corpus_file_tooltip_cache.insert(cache_key, tooltip);
    return tooltip;
}
