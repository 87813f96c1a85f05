// The Import workspace: one card holding the name toolbar, the line-numbered paste editor
// and the import area's footer with the timing line and the live word count, plus the
// clipboard watch set up beside it.

#include "window/core/main_window.h"

#include "widgets/calm_hairline_frame.h"
#include "widgets/flip_action_button.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/rounded_clip_frame.h"
#include "window/import/import_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The parent owns the line. Both dividers share one object name, so a single style rule can reach
// them.
CalmHairlineFrame *hairline(QWidget *parent)
{
    auto *line = new CalmHairlineFrame(parent);
    line->setObjectName(QStringLiteral("calmImportDivider"));
    return line;
}

}  // namespace

// Swaps the form's editor for a line-numbered one in the same layout slot, carrying over its name,
// style and size limits but not its text or signal connections. Call it before
// configure_import_workspace: that method moves the editor out of verticalLayout_12, after which
// indexOf would give -1 and the new editor would be appended below the card.
void Main::configure_import_text_editor()
{
    QPlainTextEdit *old_editor = plainTextEdit;
    // Taken while the old editor is still in the layout. With the old editor at 2, the new one
    // goes in at 2 and pushes the old one to 3, and removing that leaves the new one in its place.
    const int index = verticalLayout_12->indexOf(old_editor);
    auto *editor = new LineNumberedPlainTextEdit(tab_8);
    editor->setObjectName(old_editor->objectName());
    editor->setStyleSheet(old_editor->styleSheet());
    editor->setSizePolicy(old_editor->sizePolicy());
    editor->setMinimumSize(old_editor->minimumSize());
    editor->setMaximumSize(old_editor->maximumSize());
    verticalLayout_12->insertWidget(index, editor);
    verticalLayout_12->removeWidget(old_editor);
    old_editor->hide();
    // Detaching takes effect at once, so tab_8 does not keep two children with the same object
    // name, while deleteLater waits for the event loop in case events for the old editor are still
    // being handled.
    old_editor->setParent(nullptr);
    old_editor->deleteLater();
    plainTextEdit = editor;
}

// Rebuilds the tab around one card: the layout is emptied, the old buttons retired, then toolbar,
// editor and footer are stacked in the card. The name field and editor are moved rather than
// recreated, so their contents and connections survive.
void Main::configure_import_workspace()
{
    // takeAt hands over ownership of the layout item, so it must be deleted here. This frees only
    // the layout's wrapper; the widgets stay alive as children of their parent, ready to be moved
    // below.
    while (verticalLayout_12->count() > 0) {
        delete verticalLayout_12->takeAt(0);
    }
    verticalLayout_12->setContentsMargins(0, 0, 0, 0);
    verticalLayout_12->setSpacing(0);
    gridLayout_10->setContentsMargins(0, 0, 0, 0);
    gridLayout_10->setHorizontalSpacing(0);
    gridLayout_10->setVerticalSpacing(0);
    label_FileName_3->hide();
    label_FileName_2->hide();

    // The form's tile-style buttons go; plain buttons take their members.
    for (QPushButton *old_button : {btn_import_text, btn_import_clear}) {
        // Counting down keeps removal from skipping entries: if index 2 of 4 goes, the old index 3
        // slides into its place, but it has already been checked. The entry must go before the
        // button is deleted, so the list keeps no reference to it.
        for (int i = _flip_action_buttons.size() - 1; i >= 0; --i) {
            if (_flip_action_buttons[i].data() == old_button) {
                _flip_action_buttons.removeAt(i);
            }
        }
        old_button->hide();
        old_button->setParent(nullptr);
        // Until the new buttons are assigned below, both members still point at the retired ones,
        // so nothing in between may use them.
        old_button->deleteLater();
    }

    auto *card = new RoundedClipFrame(12, tab_8);
    card->setObjectName(QStringLiteral("calmImportEditorCard"));
    auto *card_layout = new QVBoxLayout(card);
    // One pixel on each side keeps the toolbar, editor and footer off the card's outer edge.
    card_layout->setContentsMargins(1, 1, 1, 1);
    card_layout->setSpacing(0);

    auto *toolbar = new QFrame(card);
    toolbar->setObjectName(QStringLiteral("calmImportToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    toolbar->setFixedHeight(52);
    auto *toolbar_layout = new QHBoxLayout(toolbar);
    // The fixed height of 52 less the margins of 8 above and below leaves 36, exactly the height
    // of the clear button; the field and submit button, at 34, fit inside.
    toolbar_layout->setContentsMargins(14, 8, 10, 8);
    toolbar_layout->setSpacing(10);

    auto *name_label = new QLabel(QStringLiteral("Text name"), toolbar);
    name_label->setObjectName(QStringLiteral("calmImportFieldLabel"));
    toolbar_layout->addWidget(name_label);

    lineEdit_FileName->setParent(toolbar);
    lineEdit_FileName->setObjectName(QStringLiteral("calmImportName"));
    lineEdit_FileName->setPlaceholderText(QStringLiteral("Enter a text name\u2026"));
    lineEdit_FileName->setMinimumWidth(180);
    // Lifts any width limit from the form, so that the stretch factor below can let the field take
    // the spare width.
    lineEdit_FileName->setMaximumWidth(QWIDGETSIZE_MAX);
    lineEdit_FileName->setFixedHeight(34);
    lineEdit_FileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty style sheet drops the form's own rules, leaving the field to inherited styles that
    // match its new object name.
    lineEdit_FileName->setStyleSheet(QString());
    toolbar_layout->addWidget(lineEdit_FileName, 1);

    // A new button has no connections, so whatever was connected to the form's button must be
    // connected again.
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
    plainTextEdit->setStyleSheet(QString());
    plainTextEdit->setPlaceholderText(QStringLiteral("Paste or type your text here\u2026"));
    plainTextEdit->document()->setDocumentMargin(12);
    plainTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the editor has a stretch factor in the card, so extra height goes to it and not to the
    // toolbar or footer.
    card_layout->addWidget(plainTextEdit, 1);

    QFrame *footer_divider = hairline(card);
    card_layout->addWidget(footer_divider);

    QFrame *footer = _import_area->build_footer(card);
    card_layout->addWidget(footer);

    verticalLayout_12->addWidget(card, 1);
    // These members only observe the widgets; the card and its contents are owned through the
    // parent chain from tab_8.
    calm_import_editor_card = card;
    calm_import_toolbar = toolbar;
    calm_import_toolbar_divider = toolbar_divider;
    calm_import_footer_divider = footer_divider;
    calm_import_footer = footer;
    _import_area->page().calm_import_name_label = name_label;

    // These calls come last because the members now point at the final editor, buttons and footer;
    // connecting earlier could attach to widgets that have been retired.
    _import_area->connect_editor();
    _import_area->configure_clipboard_prefetch(tabWidget_Concordance);
    _import_area->forget_timings();
    _import_area->update_word_count();
}

void Main::update_import_clipboard_monitor() { _import_area->update_clipboard_monitor(); }

void Main::schedule_import_clipboard_prefetch() { _import_area->schedule_clipboard_prefetch(); }

void Main::finish_import_clipboard_prefetch() { _import_area->finish_clipboard_prefetch(); }
