#pragma once

// What the transcript area needs of the rest of the window beyond the shared context: the
// form and the editor the workspace's panels sit on, the look of popups, the review of a
// text, the corpus its summaries and its speakers' hover figures are counted from, and the window's signal
// that brings a finished count back to the interface thread.

#include "analysis/corpus/corpus_table.h"
#include "analysis/sequences/speaker_statistics.h"
#include "base/cancel_event.h"
#include "base/python_json.h"
#include "shell/shell_owner.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QToolButton;
class QWidget;
class TranscriptTextEdit;
class Ui_MainWindow;

class TranscriptHost {
public:
    // Corpus revision and apostrophe rule the speaker figures were or are being built for.
    using SpeakerTooltipKey = std::pair<int, bool>;
    // What a build runs on its thread; it must not touch the window, which may be gone.
    using SpeakerStatisticsBuilder =
        std::function<std::optional<veldran::speaker_statistics::SpeakerTooltipStatisticsMap>(
            const veldran::CorpusTablePtr &corpus_rows, bool keep_apostrophes,
            const veldran::CancelEvent *cancel_event)>;

    TranscriptHost() = default;
    TranscriptHost(const TranscriptHost &) = delete;
    TranscriptHost &operator=(const TranscriptHost &) = delete;
    virtual ~TranscriptHost();

    // The window's generated form: the central widget, the text list, the speakers list.
    virtual Ui_MainWindow &transcript_form() = 0;
    // The transcript editor; null before the workspace is built.
    virtual TranscriptTextEdit *transcript_editor() const = 0;
    // The header's speakers popover and the arrow beside its button; null before the
    // header is built.
    virtual QWidget *speakers_popover() const = 0;
    virtual QToolButton *speakers_arrow() const = 0;
    // The view's zoom buttons and Go to Line; null before the workspace is built.
    virtual QWidget *zoom_out_button() const = 0;
    virtual QToolButton *zoom_reset_button() const = 0;
    virtual QWidget *zoom_in_button() const = 0;
    virtual QWidget *go_to_line_button() const = 0;
    // Whether the header's Edit Transcript button exists and is enabled.
    virtual bool edit_transcript_button_enabled() const = 0;
    // The colours of the window's popup surfaces; none before the appearance is known.
    virtual std::optional<PopupSurfaceColours> popup_colours() const = 0;
    virtual void show_info(const QString &message) = 0;
    // The review popup over the text; true only when the corrected text was applied.
    virtual bool review_and_apply_text(const QString &file_name) = 0;

    // The corpus on show; replaced as a whole on every change.
    virtual veldran::CorpusTablePtr corpus_rows() const = 0;
    // The text of a corpus text as the corpus holds it now.
    virtual QString corpus_text(const QString &file_name) const = 0;
    // Where and how a text was imported and edited; none for a text with no record.
    virtual std::optional<veldran::ordered_json> import_metadata(const QString &file_name) const = 0;
    // Whether words keep their apostrophe forms when counted.
    virtual bool keep_apostrophe_forms() const = 0;
    // An import is under way; it asks for the figures once it ends.
    virtual bool importing() const = 0;
    // The corpus revision and apostrophe rule of the corpus on show.
    virtual SpeakerTooltipKey current_speaker_figures_key() const = 0;
    // Tests make builds slow or failing through the window.
    virtual SpeakerStatisticsBuilder speaker_statistics_builder() const = 0;
    // Announces a finished build on the interface thread: tests watch and fake the
    // announcement, and the area takes its figures from it (`statistics` is invalid for a
    // failed build).
    virtual void announce_speaker_figures(int revision, bool keep_apostrophes, const QVariant &statistics) = 0;
    // Calls `finish` with each announcement, from now on.
    virtual void on_speaker_figures_announced(std::function<void(int, bool, const QVariant &)> finish) = 0;
};
