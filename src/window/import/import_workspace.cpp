// The Import workspace: one card holding the name toolbar, the line-numbered paste editor
// and the import area's footer with the timing line and the live word count, plus the
// clipboard watch set up beside it; its inputs locked while an import runs, emptied, or
// holding a text under review.

#include "window/import/import_area.h"

#include "base/code_point_text.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/rounded_clip_frame.h"
#include "window/core/main_window_form.h"
#include "window/import/import_host.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

using veldran::code_points_of;
using veldran::qstring_from_code_points;

namespace {

// Rebuilds the import tab as one card and works the widgets inside it. configure_text_editor has
// to run before configure_workspace, which moves the editor it finds in the form into the card.
// Both write their new widgets back into the form's own pointers, and the later methods fetch the
// form afresh on each call, so they reach the live widgets. prepare_text_review fills the same
// name field and editor and selects the place of one error.
CalmHairlineFrame *hairline(QWidget *parent)
{
    auto *line = new CalmHairlineFrame(parent);
    line->setObjectName(QStringLiteral("calmImportDivider"));
    return line;
}

}  // namespace

void ImportArea::configure_text_editor()
{
    Ui_MainWindow &form = _host.import_form();
    // A reference to the form's pointer, so the assignment at the end changes the form itself. A
    // plain copy would leave the form naming an editor that is about to be deleted.
    QPlainTextEdit *&plainTextEdit = form.plainTextEdit;
    QVBoxLayout *verticalLayout_12 = form.verticalLayout_12;
    QPlainTextEdit *old_editor = plainTextEdit;
    const int index = verticalLayout_12->indexOf(old_editor);
    auto *editor = new LineNumberedPlainTextEdit(form.tab_8);
    editor->setObjectName(old_editor->objectName());
    editor->setStyleSheet(old_editor->styleSheet());
    editor->setSizePolicy(old_editor->sizePolicy());
    editor->setMinimumSize(old_editor->minimumSize());
    editor->setMaximumSize(old_editor->maximumSize());
    // The new editor takes the old one's index and pushes it down one place, so the order in the
    // layout is kept once the old one is removed.
    verticalLayout_12->insertWidget(index, editor);
    verticalLayout_12->removeWidget(old_editor);
    old_editor->hide();
    // deleteLater frees the editor only when the event loop gets to it. Until then, left under the
    // tab, it would be a second child with the same object name.
    old_editor->setParent(nullptr);
    old_editor->deleteLater();
    plainTextEdit = editor;
}

void ImportArea::configure_workspace()
{
    Ui_MainWindow &form = _host.import_form();
    QVBoxLayout *verticalLayout_12 = form.verticalLayout_12;
    QGridLayout *gridLayout_10 = form.gridLayout_10;
    QLineEdit *lineEdit_FileName = form.lineEdit_FileName;
    // The two buttons are replaced, so their form pointers are held by reference. The name field
    // and the editor are only moved, and a plain pointer does for them.
    QPushButton *&btn_import_clear = form.btn_import_clear;
    QPushButton *&btn_import_text = form.btn_import_text;
    QPlainTextEdit *plainTextEdit = form.plainTextEdit;
    // takeAt hands over the layout item, which must be deleted here. For a widget that item is
    // only a wrapper, so the widget itself lives on under its parent.
    while (verticalLayout_12->count() > 0) {
        delete verticalLayout_12->takeAt(0);
    }
    verticalLayout_12->setContentsMargins(0, 0, 0, 0);
    verticalLayout_12->setSpacing(0);
    gridLayout_10->setContentsMargins(0, 0, 0, 0);
    gridLayout_10->setHorizontalSpacing(0);
    gridLayout_10->setVerticalSpacing(0);
    form.label_FileName_3->hide();
    form.label_FileName_2->hide();

    // The form's tile-style buttons go; plain buttons take their members.
    for (QPushButton *old_button : {btn_import_text, btn_import_clear}) {
        _host.forget_import_tile(old_button);
        old_button->hide();
        old_button->setParent(nullptr);
        // The form's members still name the old buttons here. Deletion waits for the event loop,
        // and both members get their new buttons further down before control returns to it.
        old_button->deleteLater();
    }

    auto *card = new RoundedClipFrame(12, form.tab_8);
    card->setObjectName(QStringLiteral("calmImportEditorCard"));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(1, 1, 1, 1);
    card_layout->setSpacing(0);

    auto *toolbar = new QFrame(card);
    toolbar->setObjectName(QStringLiteral("calmImportToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    // The 52 pixels less the 8 above and 8 below leave 36, just the height of the clear button,
    // the tallest control in the row. A larger control needs a taller toolbar.
    toolbar->setFixedHeight(52);
    auto *toolbar_layout = new QHBoxLayout(toolbar);
    toolbar_layout->setContentsMargins(14, 8, 10, 8);
    toolbar_layout->setSpacing(10);

    auto *name_label = new QLabel(QStringLiteral("Text name"), toolbar);
    name_label->setObjectName(QStringLiteral("calmImportFieldLabel"));
    toolbar_layout->addWidget(name_label);

    lineEdit_FileName->setParent(toolbar);
    lineEdit_FileName->setObjectName(QStringLiteral("calmImportName"));
    lineEdit_FileName->setPlaceholderText(QStringLiteral("Enter a text name\u2026"));
    lineEdit_FileName->setMinimumWidth(180);
    // Lifts any maximum width set on the field before, which would otherwise keep the stretch of 1
    // below from giving it the toolbar's spare width.
    lineEdit_FileName->setMaximumWidth(QWIDGETSIZE_MAX);
    lineEdit_FileName->setFixedHeight(34);
    lineEdit_FileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lineEdit_FileName->setStyleSheet(QString());
    toolbar_layout->addWidget(lineEdit_FileName, 1);

    btn_import_clear = new QPushButton(toolbar);
    btn_import_clear->setObjectName(QStringLiteral("calmImportClear"));
    btn_import_clear->setProperty("quietGlassControl", true);
    btn_import_clear->setProperty("calmIconOnly", true);
    btn_import_clear->setAccessibleName(QStringLiteral("Clear imported text"));
    btn_import_clear->setToolTip(QStringLiteral("Clear the text name and transcript"));
    btn_import_clear->setCursor(Qt::PointingHandCursor);
    btn_import_clear->setFixedSize(36, 36);
    toolbar_layout->addWidget(btn_import_clear);

    btn_import_text = new QPushButton(QStringLiteral("Add to corpus"), toolbar);
    btn_import_text->setObjectName(QStringLiteral("calmImportSubmit"));
    btn_import_text->setCursor(Qt::PointingHandCursor);
    btn_import_text->setFixedSize(145, 34);
    toolbar_layout->addWidget(btn_import_text);

    card_layout->addWidget(toolbar);
    QFrame *toolbar_divider = hairline(card);
    card_layout->addWidget(toolbar_divider);

    plainTextEdit->setParent(card);
    plainTextEdit->setObjectName(QStringLiteral("calmImportEditor"));
    plainTextEdit->setFrameShape(QFrame::NoFrame);
    plainTextEdit->setLineWidth(0);
    // Drops the sheet configure_text_editor copied from the form's editor, so that rules from
    // ancestors or the application style it under its new name.
    plainTextEdit->setStyleSheet(QString());
    plainTextEdit->setPlaceholderText(QStringLiteral("Paste or type your text here\u2026"));
    plainTextEdit->document()->setDocumentMargin(12);
    plainTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The only item in the card with a stretch, so extra height goes to the editor and not to the
    // toolbar or footer.
    card_layout->addWidget(plainTextEdit, 1);

    QFrame *footer_divider = hairline(card);
    card_layout->addWidget(footer_divider);

    QFrame *footer = build_footer(card);
    card_layout->addWidget(footer);

    verticalLayout_12->addWidget(card, 1);
    _host.import_workspace_built({card, toolbar, toolbar_divider, footer_divider, footer});
    _page.calm_import_name_label = name_label;

    // These steps come after the swaps above, so whatever they take from the form is the final
    // widget and not one waiting for deletion.
    connect_editor();
    configure_clipboard_prefetch(form.tabWidget_Concordance);
    forget_timings();
    update_word_count();
}

void ImportArea::clear_imported_text()
{
    Ui_MainWindow &form = _host.import_form();
    form.plainTextEdit->clear();
    form.lineEdit_FileName->clear();
    forget_timings();
    update_time_label();
}

// The flag is not counted: one call with false unlocks everything, however many calls with true
// came before. The text inputs become read-only instead of disabled, so their text can still be
// selected and scrolled during an import.
void ImportArea::set_controls_busy(bool busy)
{
    Ui_MainWindow &form = _host.import_form();
    for (QWidget *button :
         {static_cast<QWidget *>(form.btn_import_text), static_cast<QWidget *>(form.btn_import_clear)}) {
        if (button != nullptr) {
            button->setEnabled(!busy);
        }
    }
    if (form.lineEdit_FileName != nullptr) {
        form.lineEdit_FileName->setReadOnly(busy);
    }
    if (form.plainTextEdit != nullptr) {
        form.plainTextEdit->setReadOnly(busy);
    }
}

namespace {

// Tests one UTF-16 unit. A code such as O'Neil-2 passes whole, with a straight or a curly
// apostrophe, while a space, colon or bracket ends it.
bool is_code_character(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('\'') ||
           c == QChar(0x2019);
}

}  // namespace

void ImportArea::prepare_text_review(const QString &file_name, const QString &text, const FormatDiagnostics &errors,
                                     int focus_error_index)
{
    Ui_MainWindow &form = _host.import_form();
    QPlainTextEdit *plainTextEdit = form.plainTextEdit;
    form.lineEdit_FileName->setText(file_name);
    plainTextEdit->setPlainText(text);
    form.tabWidget_Concordance->setCurrentWidget(form.tab_8);
    if (errors.empty()) {
        return;
    }
    // An index out of range is pulled to the nearest error: with three errors, -1 gives the first
    // and 9 the last. The empty check above must stay ahead of this, as there would be no valid
    // range to clamp to.
    const auto &error = errors[static_cast<size_t>(std::clamp(focus_error_index, 0, int(errors.size()) - 1))];
    const int line_number = std::max(1, error.review_line.value_or(error.number));
    const QTextBlock block = plainTextEdit->document()->findBlockByNumber(line_number - 1);
    if (!block.isValid()) {
        plainTextEdit->setFocus();
        return;
    }
    // Columns count code points; the editor's positions count UTF-16 units.
    const std::u32string line = code_points_of(block.text());
    const auto length = static_cast<int>(line.size());
    const int column = std::max(0, error.review_column.value_or(error.column) - 1);
    // Keeps the selection on a real character: on a line of 5, column 9 becomes index 8, then
    // start 4 and end 5. An empty line gives 0 and 0, a bare cursor.
    int start = std::min(column, std::max(0, length - 1));
    int end = std::min(length, start + 1);
    if (length > 0) {
        // A code point that needs two UTF-16 units does not count as a code character, so widening
        // stops there.
        const auto code_character = [&line](int at) {
            const QString one = qstring_from_code_points(std::u32string(1, line[static_cast<size_t>(at)]));
            return one.size() == 1 && is_code_character(one.at(0));
        };
        const char32_t at = line[static_cast<size_t>(start)];
        // From a bracket the selection grows over the code beside it. In "[AB1]", an error at the
        // closing bracket starts at 4 and walks back to 1, selecting "AB1]"; one at the opening
        // bracket moves the end from 1 to 4, selecting "[AB1".
        if (at == U']' || at == U')') {
            while (start > 0 && code_character(start - 1)) {
                --start;
            }
        } else if (at == U'[' || at == U'(') {
            while (end < length && code_character(end)) {
                ++end;
            }
        }
    }
    // Measures the line's beginning after turning it back into UTF-16. With one character above
    // U+FFFF in front, code point offset 1 becomes editor offset 2.
    const auto utf16_offset = [&line](int code_points) {
        return qstring_from_code_points(std::u32string_view(line).substr(0, static_cast<size_t>(code_points))).size();
    };
    QTextCursor cursor(plainTextEdit->document());
    cursor.setPosition(block.position() + utf16_offset(start));
    // The first setPosition moved anchor and cursor together; KeepAnchor now moves the cursor
    // alone, which makes the selection.
    cursor.setPosition(block.position() + utf16_offset(end), QTextCursor::KeepAnchor);
    plainTextEdit->setTextCursor(cursor);
    plainTextEdit->centerCursor();
    plainTextEdit->setFocus();
}
