#pragma once

// A line-numbered editor in which a user mends a transcript whose speaker codes or
// comments are malformed. It checks the text again on request, walks from problem to
// problem, and hands back the corrected text only for a text that passes the check and
// differs from the one it was given.

#include "analysis/text/transcript_validation.h"
#include "widgets/veldran_popup_window.h"

#include <optional>
#include <vector>

class LineNumberedPlainTextEdit;
class QLabel;

class TranscriptReviewDialog : public VeldranPopupWindow {
    Q_OBJECT

public:
    using Record = veldran::text_processing::FormatDiagnostic;

    TranscriptReviewDialog(const QString &file_name, const QString &text, QWidget *parent = nullptr,
                           const QString &apply_text = QStringLiteral("Apply Changes"), int initial_error_index = 0);

    bool is_resizable_popup() const override;
    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    void mark_needs_check();
    // True when the text has no problem. Lines are the editor's blocks, so a problem's line
    // number is always the line the gutter shows.
    bool check_formatting(bool announce = false, int initial_error_index = 0);
    void move_problem(int direction);
    void show_problem(int index);
    // Selects the problem's character, widened over the code or word beside a bracket, and
    // focuses the editor. Columns count code points within the line.
    void focus_error(const Record &record);
    void apply_changes();
    // True while the review is open and its editor holds text other than the text it was
    // given: text that goes with the review unless it is applied.
    bool has_unapplied_changes() const;

    // Letters, numbers and the characters speaker codes use besides them.
    static bool code_character(char32_t c);

    QString file_name;
    QString original_text;
    std::optional<QString> corrected_text;
    std::vector<Record> errors;
    int error_index = -1;

    QLabel *file_label = nullptr;
    QLabel *problem_status = nullptr;
    QPushButton *previous_problem = nullptr;
    QPushButton *next_problem = nullptr;
    QLabel *problem_explanation = nullptr;
    LineNumberedPlainTextEdit *editor = nullptr;
    QPushButton *check_button = nullptr;
    QPushButton *undo_button = nullptr;
    QPushButton *redo_button = nullptr;
    QPushButton *apply_button = nullptr;
    QPushButton *cancel_button = nullptr;
};
