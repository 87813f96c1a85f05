// What the window hands over to the transcript area, and what the area asks of the window
// through its host: the form and editor its panels sit on, the review of a text, and the
// corpus and signal of the speakers' hover figures.

#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_part.h"

#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_host.h"

#include <QToolButton>

// Answers each question from the window at the moment it is asked and stores no copies, so the
// area sees the current controls, corpus and settings. It holds a plain reference, so the window
// must outlive it.
class Main::TranscriptPart::HostAdapter final : public TranscriptHost {
public:
    explicit HostAdapter(Main &window) : _window(window) {}

    // The window itself serves as the form, so no separate object is handed out.
    Ui_MainWindow &transcript_form() override { return _window; }
    TranscriptTextEdit *transcript_editor() const override { return _window.controls().file_view_text; }
    QWidget *speakers_popover() const override { return _window.controls().file_view_speakers_popover; }
    QToolButton *speakers_arrow() const override { return _window.transcript_part().btn_file_view_speakers_arrow; }
    QWidget *zoom_out_button() const override { return _window.controls().file_view_zoom_out; }
    // The control is kept under a more general type; the cast gives null when it is gone or is no
    // QToolButton, so callers must allow for null.
    QToolButton *zoom_reset_button() const override
    {
        return qobject_cast<QToolButton *>(_window.controls().file_view_zoom_reset.data());
    }
    QWidget *zoom_in_button() const override { return _window.controls().file_view_zoom_in; }
    QWidget *go_to_line_button() const override { return _window.controls().file_view_go_to_line; }
    // A missing button counts as a disabled one.
    bool edit_transcript_button_enabled() const override
    {
        return _window.controls().btn_edit_file_view_transcript != nullptr &&
               _window.controls().btn_edit_file_view_transcript->isEnabled();
    }
    std::optional<PopupSurfaceColours> popup_colours() const override { return _window.popup_surface_colours(); }
    void show_info(const QString &message) override { _window.services_shared().display_info_box(message); }
    // True means the reviewed text was applied; a cancelled review and a refused apply both give
    // false, and any message has been shown by then.
    bool review_and_apply_text(const QString &file_name) override
    {
        return _window.review_and_apply_corpus_file(file_name);
    }

    veldran::CorpusTablePtr corpus_rows() const override { return _window.shared_state.combined_files_lines; }
    QString corpus_text(const QString &file_name) const override
    {
        return _window.import_shared().corpus_text(file_name);
    }
    // The area gets its own copy of the record, so changing it leaves the corpus metadata alone.
    // No record gives no value, which differs from an empty one.
    std::optional<veldran::ordered_json> import_metadata(const QString &file_name) const override
    {
        const veldran::window::ImportMetadataRecord *found = _window.shared_state.import_metadata.get(file_name);
        return found != nullptr ? std::optional<veldran::ordered_json>(found->json()) : std::nullopt;
    }
    bool keep_apostrophe_forms() const override { return _window.shared_state.keep_apostrophe_forms; }
    bool importing() const override { return _window.import_shared().project_importing(); }
    // The same two values accompany every announcement below, so finished figures can be matched
    // against the state of the corpus at that time.
    SpeakerTooltipKey current_speaker_figures_key() const override
    {
        return {_window.shared_state._corpus_revision, _window.shared_state.keep_apostrophe_forms};
    }
    SpeakerStatisticsBuilder speaker_statistics_builder() const override
    {
        return _window.speaker_statistics_builder();
    }
    // The figures travel as a signal of the window, not as a direct call, and reach whatever was
    // registered through on_speaker_figures_announced.
    void announce_speaker_figures(int revision, bool keep_apostrophes, const QVariant &statistics) override
    {
        emit _window.speakerTooltipStatisticsReady(revision, keep_apostrophes, statistics);
    }
    void on_speaker_figures_announced(std::function<void(int, bool, const QVariant &)> finish) override
    {
        // The window is both sender and context: the connection ends with it, and the callback
        // runs in its thread even if the signal is emitted from another. Each call adds a further
        // connection, so registering twice would deliver the figures twice.
        QObject::connect(&_window, &Main::speakerTooltipStatisticsReady, &_window, std::move(finish));
    }

private:
    Main &_window;
};

// The area owns its adapter, which therefore lives exactly as long as the area needs it.
std::unique_ptr<TranscriptArea> Main::TranscriptPart::make_transcript_area()
{
    return std::make_unique<TranscriptArea>(_window, std::make_unique<HostAdapter>(_window));
}

void Main::show_file_view_context_popover(const QPoint &global_position, const QPoint &viewport_position)
{
    transcript_part()._transcript_area->request_context_panel(global_position, viewport_position);
}
