#pragma once

// The warning shown when a transcript's bracket and comment check found possible errors.
// It tells the count, the file and the first error at once and the rest on request, and
// only reports the user's choice: review and fix, go on unchanged, or cancel.

#include "analysis/text/transcript_validation.h"
#include "widgets/veldran_popup_window.h"

#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;

class FormattingErrorDialog : public VeldranPopupWindow {
    Q_OBJECT

public:
    using Record = veldran::text_processing::FormatDiagnostic;

    static const QString SHOW_DETAILS_TEXT;
    static const QString HIDE_DETAILS_TEXT;
    static constexpr int WIDTH = 560;
    static constexpr int EXCERPT_HEIGHT = 104;

    // `errors` holds at least one record.
    FormattingErrorDialog(const std::vector<Record> &errors, const QString &source_name, QWidget *parent = nullptr);
    // Asks about another file's problems (at least one), as if built with them: the details
    // hidden and the first problem chosen.
    void set_errors(const std::vector<Record> &errors, const QString &source_name);

    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    // An empty or missing result counts as "cancel".
    void finish_with(const QVariant &result) override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    // Indexes outside the records change nothing.
    void show_error_details(int index);
    void toggle_details();
    void set_details_visible(bool visible);
    // Fits the height to the contents, keeping the width and the top-left corner.
    void _resize_to_contents();
    void review_and_fix();
    void import_anyway();

    // Up to 75 characters either side of the error's column in the trimmed line, with "…"
    // where the line goes on.
    static QString excerpt(const Record &record);

    std::vector<Record> errors;
    QString result_action = QStringLiteral("cancel");
    int selected_error_index = 0;

    QLabel *warning_label = nullptr;
    // The bold heading beside the icon. The title strip keeps its own label, so the title
    // band stays under the strip.
    QLabel *heading_label = nullptr;
    QLabel *file_label = nullptr;
    QLabel *summary_label = nullptr;
    QPushButton *details_button = nullptr;
    QWidget *details_widget = nullptr;
    QListWidget *error_list = nullptr;
    QPlainTextEdit *error_excerpt = nullptr;
    QLabel *explanation_label = nullptr;
    QPushButton *review_button = nullptr;
    QPushButton *import_button = nullptr;
    QPushButton *cancel_button = nullptr;

protected:
    void fit_into_area(const QRect &available) override;

private:
    // The error list's own height, for up to four rows.
    int error_list_height_ = 38;
};
