/*
 * Builds the review window and runs a cycle of checking, editing and applying over one editor. A
 * check feeds the editor's blocks to a validator and stores what it finds in errors; show_problem
 * then fills the labels from one record and focus_error selects its place in the text. An edit
 * turns Apply off until the next check, and applying runs a check of its own before it stores
 * corrected_text and finishes. error_index is -1 after a check that finds nothing and otherwise
 * stays inside the list.
 */
#include "widgets/transcript_review_dialog.h"

#include "base/code_point_text.h"
#include "base/python_number.h"
#include "base/unicode.h"
#include "shell/shell_owner.h"
#include "widgets/exact_plain_text.h"
#include "widgets/line_numbered_plain_text_edit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

TranscriptReviewDialog::TranscriptReviewDialog(const QString &file_name_, const QString &text, QWidget *parent,
                                               const QString &apply_text, int initial_error_index)
    : VeldranPopupWindow(QStringLiteral("Review Transcript \u2014 ") + file_name_, parent), file_name(file_name_),
      original_text(text)
{
    escape_result_ = int(QDialog::Rejected);
    resize(820, 620);
    setMinimumSize(620, 440);
    body_layout->setContentsMargins(16, 12, 16, 14);
    body_layout->setSpacing(10);

    // The name comes from outside: escaped so it shows as written inside the bold markup.
    file_label = new QLabel(QStringLiteral("File: <b>") + file_name.toHtmlEscaped() + QStringLiteral("</b>"), this);
    file_label->setTextFormat(Qt::RichText);
    problem_status = new QLabel(QStringLiteral("Checking formatting\u2026"), this);
    problem_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    previous_problem = new QPushButton(QStringLiteral("Previous"), this);
    next_problem = new QPushButton(QStringLiteral("Next"), this);
    problem_explanation = new QLabel(this);
    // Plain text shows an angle bracket in a message as a character, never as markup.
    problem_explanation->setTextFormat(Qt::PlainText);
    problem_explanation->setWordWrap(true);
    editor = new LineNumberedPlainTextEdit(this);
    check_button = new QPushButton(QStringLiteral("Check Formatting"), this);
    undo_button = new QPushButton(QStringLiteral("Undo"), this);
    redo_button = new QPushButton(QStringLiteral("Redo"), this);
    apply_button = new QPushButton(apply_text, this);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);

    body_layout->addWidget(file_label);
    auto *problem_row = new QHBoxLayout();
    problem_row->setContentsMargins(0, 0, 0, 0);
    problem_row->addWidget(problem_status, 1);
    problem_row->addWidget(previous_problem);
    problem_row->addWidget(next_problem);
    body_layout->addLayout(problem_row);
    body_layout->addWidget(problem_explanation);
    editor->setObjectName(QStringLiteral("transcriptReviewEditor"));
    editor->setPlainText(text);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setUndoRedoEnabled(true);
    body_layout->addWidget(editor, 1);
    auto *action_row = new QHBoxLayout();
    action_row->setContentsMargins(0, 0, 0, 0);
    action_row->addWidget(check_button);
    action_row->addWidget(undo_button);
    action_row->addWidget(redo_button);
    action_row->addStretch(1);
    action_row->addWidget(apply_button);
    action_row->addWidget(cancel_button);
    body_layout->addLayout(action_row);

    connect(previous_problem, &QPushButton::clicked, this, [this]() { move_problem(-1); });
    connect(next_problem, &QPushButton::clicked, this, [this]() { move_problem(1); });
    connect(check_button, &QPushButton::clicked, this, [this]() { check_formatting(true, 0); });
    connect(undo_button, &QPushButton::clicked, editor, &QPlainTextEdit::undo);
    connect(redo_button, &QPushButton::clicked, editor, &QPlainTextEdit::redo);
    connect(apply_button, &QPushButton::clicked, this, &TranscriptReviewDialog::apply_changes);
    connect(cancel_button, &QPushButton::clicked, this, [this]() { finish_with(int(QDialog::Rejected)); });
    // Connected after setPlainText, so loading the text does not count as an edit.
    connect(editor, &QPlainTextEdit::textChanged, this, &TranscriptReviewDialog::mark_needs_check);
    connect(editor, &QPlainTextEdit::undoAvailable, undo_button, &QPushButton::setEnabled);
    connect(editor, &QPlainTextEdit::redoAvailable, redo_button, &QPushButton::setEnabled);

    // The two signals above tell only of later changes, so the state of an empty history is set by
    // hand.
    undo_button->setEnabled(false);
    redo_button->setEnabled(false);
    check_formatting(false, initial_error_index);
    // Must follow the check, which can turn the button on; the review opens with Apply off
    // whatever the check found.
    apply_button->setEnabled(false);
}

bool TranscriptReviewDialog::is_resizable_popup() const { return true; }

QList<QPushButton *> TranscriptReviewDialog::action_buttons() const
{
    return {previous_problem, next_problem, check_button, undo_button, redo_button, apply_button, cancel_button};
}

QPushButton *TranscriptReviewDialog::default_button() const { return apply_button; }

bool TranscriptReviewDialog::code_character(char32_t c)
{
    return veldran::unicode::is_letter(c) || veldran::unicode::is_number(c) || c == U'_' || c == U'-' || c == U'\'' ||
           c == U'\u2019';
}

// Runs at each change of the text, undo and redo included. The records in errors stay, so Previous
// and Next go on stepping through the last check's problems, whose places may have moved since.
void TranscriptReviewDialog::mark_needs_check()
{
    problem_status->setText(QStringLiteral("Changes not checked"));
    problem_explanation->setText(QStringLiteral("Choose Check Formatting before applying these changes."));
    apply_button->setEnabled(false);
}

bool TranscriptReviewDialog::check_formatting(bool announce, int initial_error_index)
{
    veldran::text_processing::FormatValidator validator(QStringLiteral("Line"));
    const QTextDocument *document = editor->document();
    // An empty document still holds one empty block; skipping it gives the validator no unit at
    // all instead of one empty line.
    if (!document->isEmpty()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            validator.add_unit(block.text());
        }
    }
    errors = validator.finish();
    if (errors.empty()) {
        error_index = -1;
        problem_status->setText(QStringLiteral("No formatting problems found"));
        problem_explanation->setText(
            QStringLiteral("Speaker codes and comments use matching brackets and parentheses."));
        previous_problem->setEnabled(false);
        next_problem->setEnabled(false);
        // Passing is not enough: a text equal to the given one leaves nothing to apply.
        apply_button->setEnabled(exact_plain_text(*editor->document()) != original_text);
        if (announce) {
            // With a parent that is no ShellOwner there is no message, and the labels alone carry
            // the result.
            if (auto *owner = dynamic_cast<ShellOwner *>(parentWidget())) {
                owner->show_standard_message(QMessageBox::Information, QStringLiteral("Formatting Check Complete"),
                                             QStringLiteral("No formatting problems were found."));
            }
        }
        return true;
    }
    const int count = static_cast<int>(errors.size());
    // A caller's index is brought into the list: of 3 problems, 7 picks the last (index 2) and -1
    // the first.
    error_index = std::max(0, std::min(initial_error_index, count - 1));
    apply_button->setEnabled(false);
    show_problem(error_index);
    return false;
}

void TranscriptReviewDialog::move_problem(int direction)
{
    if (errors.empty()) {
        return;
    }
    // Python's remainder wraps both ways: with 3 problems, 2 + 1 gives 0 and 0 - 1 gives 2. The %
    // of C++ would give -1, which show_problem raises to 0, so Previous would stick at the first
    // problem.
    error_index = static_cast<int>(veldran::py::mod(error_index + direction, static_cast<int>(errors.size())));
    show_problem(error_index);
}

void TranscriptReviewDialog::show_problem(int index)
{
    if (errors.empty()) {
        return;
    }
    const int count = static_cast<int>(errors.size());
    error_index = std::max(0, std::min(index, count - 1));
    const Record &record = errors[static_cast<size_t>(error_index)];
    problem_status->setText(
        QStringLiteral("Problem %1 of %2").arg(QString::number(error_index + 1), QString::number(count)));
    // Passing the three strings to one arg call fills the markers in a single pass, so a "%1"
    // within the message stays as written.
    problem_explanation->setText(
        QStringLiteral("Line %1, column %2: %3")
            .arg(QString::number(record.number), QString::number(record.column), record.message));
    // With a single problem, a step either way would only come back to it.
    previous_problem->setEnabled(count > 1);
    next_problem->setEnabled(count > 1);
    focus_error(record);
}

// Turns a record's line and column, both counted from 1, into a selection. The record may be older
// than the text, since an edit does not clear errors, so both are checked against the text as it
// is now.
void TranscriptReviewDialog::focus_error(const Record &record)
{
    const QTextBlock block = editor->document()->findBlockByNumber(std::max(0, record.number - 1));
    // The line may have been deleted since the check; the selection and focus then stay as they
    // are.
    if (!block.isValid()) {
        return;
    }
    const QString block_text = block.text();
    // Columns count code points but cursor positions count UTF-16 units, so the range is worked
    // out on code points and turned back at the end. After an emoji at the start of a line, index
    // 1 is position 2.
    const std::u32string line = veldran::code_points_of(block_text);
    const int length = static_cast<int>(line.size());
    // Column 9 of a line of 5 picks index 4. On an empty line start and end are both 0, which
    // leaves a bare caret.
    const int column = std::min(std::max(0, record.column - 1), std::max(0, length - 1));
    int start = column;
    int end = std::min(length, column + 1);
    if (!line.empty()) {
        const char32_t at = line[static_cast<size_t>(column)];
        // A closing bracket takes in the code before it: for "MOT] hi" at column 4, start goes
        // from 3 to 0 and "MOT]" is selected.
        if (at == U']' || at == U')') {
            while (start > 0 && code_character(line[static_cast<size_t>(start - 1)])) {
                --start;
            }
        } else if (at == U'[' || at == U'(') {
            while (end < length && code_character(line[static_cast<size_t>(end)])) {
                ++end;
            }
        }
    }
    QTextCursor cursor(block);
    // The first call sets the anchor, the second moves only the caret, which makes the selection.
    cursor.setPosition(block.position() + veldran::utf16_position(block_text, static_cast<size_t>(start)));
    cursor.setPosition(block.position() + veldran::utf16_position(block_text, static_cast<size_t>(end)),
                       QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Centres on the editor's own cursor, so the new one has to be set before.
    editor->centerCursor();
    editor->setFocus();
}

void TranscriptReviewDialog::apply_changes()
{
    // Checks the text as it stands now rather than relying on the button's state. A failure shows
    // the first problem and keeps the review open.
    if (!check_formatting(false, 0)) {
        return;
    }
    const QString text = exact_plain_text(*editor->document());
    if (text == original_text) {
        return;
    }
    // Stored before finishing, so whoever learns of the acceptance finds the text there;
    // cancelling leaves it unset.
    corrected_text = text;
    finish_with(int(QDialog::Accepted));
}

bool TranscriptReviewDialog::has_unapplied_changes() const
{
    return !is_finished() && exact_plain_text(*editor->document()) != original_text;
}

void TranscriptReviewDialog::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // The base goes first because the rule for disabled buttons is added to the end of the style
    // sheet it leaves. Without an owner there are no colour roles, and the base's work is all that
    // is done.
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    setStyleSheet(styleSheet() + QStringLiteral(" QPushButton:disabled { color: %1; }").arg(roles.muted));
    update();
    editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit#transcriptReviewEditor { background-color: %1; color: %2; border: 1px solid "
                       "%3; selection-background-color: %4; selection-color: %5; }"
                       " QPlainTextEdit#transcriptReviewEditor[keyboardFocus=\"true\"]:focus { border: 2px solid "
                       "%4; }")
            .arg(roles.editor, roles.text, roles.border, roles.selection, roles.selection_text));
    // The same roles go into the palette as well, for drawing that reads the palette and not the
    // style sheet.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, QColor(roles.editor));
    palette.setColor(QPalette::AlternateBase, QColor(roles.editor));
    palette.setColor(QPalette::Text, QColor(roles.text));
    palette.setColor(QPalette::Highlight, QColor(roles.selection));
    palette.setColor(QPalette::HighlightedText, QColor(roles.selection_text));
    editor->setPalette(palette);
    editor->viewport()->setPalette(palette);
    editor->viewport()->setAutoFillBackground(true);
    editor->viewport()->setStyleSheet(QStringLiteral("background-color: ") + roles.editor + QLatin1Char(';'));
    // The gutter is a widget of its own and takes the window colour, not the editor's.
    QPalette gutter = editor->line_number_area->palette();
    gutter.setColor(QPalette::Window, QColor(roles.window));
    gutter.setColor(QPalette::WindowText, QColor(roles.text));
    editor->line_number_area->setPalette(gutter);
    editor->line_number_area->setAutoFillBackground(true);
    editor->line_number_area->update();
}
