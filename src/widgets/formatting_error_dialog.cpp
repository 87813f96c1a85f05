/*
 * Shows suspected formatting errors and records the user's answer as "review", "import" or
 * "cancel". The constructor builds the widgets once and leaves their content to set_errors, which
 * is written so that it can run again on the same widgets. Choosing a row fills the excerpt
 * through show_error_details, and the details button opens or closes the lower section and has the
 * dialog measured again. The three action buttons end in finish_with, which stores the answer
 * before the base class takes over.
 */
#include "widgets/formatting_error_dialog.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "shell/shell_owner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

const QString FormattingErrorDialog::SHOW_DETAILS_TEXT = QStringLiteral("Show details  \u203A");
const QString FormattingErrorDialog::HIDE_DETAILS_TEXT = QStringLiteral("Hide details  \u2304");

namespace {

QString line_and_message(const FormattingErrorDialog::Record &record)
{
    return record.unit + QLatin1Char(' ') + QString::number(record.number) + QStringLiteral(": ") + record.message;
}

}  // namespace

namespace {

// A free function because the base class constructor needs the title before any member of the
// dialog exists; set_errors calls it again for later counts.
QString title_for(std::size_t count)
{
    return count == 1 ? QStringLiteral("Possible Formatting Error") : QStringLiteral("Possible Formatting Errors");
}

}  // namespace

FormattingErrorDialog::FormattingErrorDialog(const std::vector<Record> &errors_, const QString &source_name,
                                             QWidget *parent)
    : VeldranPopupWindow(title_for(errors_.size()), parent)
{
    escape_result_ = QStringLiteral("cancel");

    auto *header_row = new QHBoxLayout();
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(10);
    warning_label = new QLabel(this);
    configure_semantic_icon(warning_label, QStringLiteral("warning"), 0.0);
    header_row->addWidget(warning_label, 0, Qt::AlignTop);

    auto *message_column = new QVBoxLayout();
    message_column->setContentsMargins(0, 0, 0, 0);
    message_column->setSpacing(0);
    heading_label = new QLabel(this);
    // File names come from outside: shown as written, never read as markup.
    file_label = new QLabel(this);
    file_label->setTextFormat(Qt::PlainText);
    summary_label = new QLabel(this);
    summary_label->setTextFormat(Qt::PlainText);
    summary_label->setWordWrap(true);
    message_column->addWidget(heading_label);
    message_column->addWidget(file_label);
    message_column->addWidget(summary_label);
    header_row->addLayout(message_column, 1);
    body_layout->addLayout(header_row);

    details_button = new QPushButton(SHOW_DETAILS_TEXT, this);
    details_button->setObjectName(QStringLiteral("formattingDetailsButton"));
    connect(details_button, &QPushButton::clicked, this, &FormattingErrorDialog::toggle_details);
    body_layout->addSpacing(4);
    body_layout->addWidget(details_button, 0, Qt::AlignLeft);

    details_widget = new QWidget(this);
    details_widget->setObjectName(QStringLiteral("formattingDetailsWidget"));
    auto *details_layout = new QVBoxLayout(details_widget);
    details_layout->setContentsMargins(0, 0, 0, 0);
    details_layout->setSpacing(8);
    auto *divider = new QFrame(details_widget);
    divider->setFrameShape(QFrame::HLine);
    details_layout->addWidget(divider);

    error_list = new QListWidget(details_widget);
    error_list->setObjectName(QStringLiteral("formattingErrorList"));
    error_list->setSelectionMode(QAbstractItemView::SingleSelection);
    error_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Connected before the list has rows, which is why set_errors blocks the list's signals while
    // it fills it.
    connect(error_list, &QListWidget::currentRowChanged, this, &FormattingErrorDialog::show_error_details);
    // Deliberately not in details_layout yet: set_errors inserts it when there is more than one
    // record.
    error_list->hide();

    error_excerpt = new QPlainTextEdit(details_widget);
    error_excerpt->setObjectName(QStringLiteral("formattingErrorExcerpt"));
    error_excerpt->setReadOnly(true);
    error_excerpt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    error_excerpt->setFixedHeight(EXCERPT_HEIGHT);
    details_layout->addWidget(error_excerpt);

    explanation_label = new QLabel(
        QStringLiteral("Speaker codes require matching square brackets [ ]. Comments require matching parentheses ( "
                       ").<br><br>Corrections made in VELDRAN affect the imported corpus only; the original file is "
                       "not changed."),
        details_widget);
    explanation_label->setWordWrap(true);
    details_layout->addWidget(explanation_label);
    details_widget->hide();
    body_layout->addWidget(details_widget);

    auto *action_row = new QHBoxLayout();
    action_row->setContentsMargins(0, 0, 0, 0);
    action_row->setSpacing(10);
    review_button = new QPushButton(QStringLiteral("Review and Fix"), this);
    import_button = new QPushButton(QStringLiteral("Import Anyway"), this);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    review_button->setDefault(true);
    review_button->setAutoDefault(true);
    connect(cancel_button, &QPushButton::clicked, this, [this]() { finish_with(QStringLiteral("cancel")); });
    connect(import_button, &QPushButton::clicked, this, &FormattingErrorDialog::import_anyway);
    connect(review_button, &QPushButton::clicked, this, &FormattingErrorDialog::review_and_fix);
    action_row->addWidget(review_button);
    action_row->addWidget(import_button);
    action_row->addWidget(cancel_button);
    action_row->addStretch(1);
    body_layout->addSpacing(8);
    body_layout->addLayout(action_row);

    // Has to follow the building above, since it writes to the labels, the list, the excerpt and
    // the details layout.
    set_errors(errors_, source_name);
    setFixedWidth(WIDTH);
}

void FormattingErrorDialog::set_errors(const std::vector<Record> &errors_, const QString &source_name)
{
    // Kept as a copy, because show_error_details looks records up by row long after this call. At
    // least one record is required: front() is undefined on an empty vector.
    errors = errors_;
    // Back to "cancel", so that an answer given for earlier errors is not read as the answer for
    // these.
    result_action = QStringLiteral("cancel");
    title_label->setText(title_for(errors.size()));
    const QString heading = errors.size() == 1
                                ? QStringLiteral("Possible formatting error")
                                : QString::number(errors.size()) + QStringLiteral(" possible formatting errors");
    // QLabel detects the tags and shows the text in bold. Only a count and fixed words go in here,
    // so nothing from a file is read as markup.
    heading_label->setText(QStringLiteral("<b>") + heading + QStringLiteral("</b>"));
    file_label->setText(source_name);
    summary_label->setText(line_and_message(errors.front()));

    {
        // Filled without a report of each row: the first is chosen below.
        const QSignalBlocker quiet(error_list);
        error_list->clear();
        for (const Record &record : errors) {
            error_list->addItem(record.unit + QLatin1Char(' ') + QString::number(record.number) +
                                QStringLiteral(" \u2014 ") + record.message);
        }
        error_list->setCurrentRow(0);
    }
    const int rows = std::min<int>(4, static_cast<int>(errors.size()));
    // At most four rows are in sight and the rest scroll. With rows 17 px tall, three records give
    // 17 * 3 + 6 = 57; one gives 23, which is raised to 38. The height is kept in a member because
    // _resize_to_contents sets it again.
    error_list_height_ = std::max(38, error_list->sizeHintForRow(0) * rows + 6);
    error_list->setFixedHeight(error_list_height_);
    // A single problem is shown by the excerpt alone; the list stands under the divider.
    auto *details_layout = static_cast<QVBoxLayout *>(details_widget->layout());
    // indexOf returns -1 for a widget that is not in the layout. Testing it lets repeated calls go
    // from one record to several and back without inserting the list twice.
    const bool listed = details_layout->indexOf(error_list) >= 0;
    if (errors.size() > 1 && !listed) {
        // Position 1 is after the divider at 0 and before the excerpt.
        details_layout->insertWidget(1, error_list);
        error_list->show();
    } else if (errors.size() <= 1 && listed) {
        details_layout->removeWidget(error_list);
        // Leaving the layout does not change the parent, so without this the list would stay on
        // show at its old place.
        error_list->hide();
    }
    // Closed directly and not through set_details_visible, which would also resize the dialog.
    details_widget->hide();
    details_button->setText(SHOW_DETAILS_TEXT);
    // The signal for row 0 was blocked above, so the excerpt is filled by this call, which also
    // resets selected_error_index.
    show_error_details(0);
}

QList<QPushButton *> FormattingErrorDialog::action_buttons() const
{
    return {details_button, review_button, import_button, cancel_button};
}

QPushButton *FormattingErrorDialog::default_button() const { return review_button; }

QString FormattingErrorDialog::excerpt(const Record &record)
{
    // Works in code points, so a character outside the basic plane counts as one place and a cut
    // cannot split a surrogate pair. The view refers to a temporary that ends with this statement,
    // hence the string of its own.
    const std::u32string line(veldran::py::strip(std::u32string_view(veldran::code_points_of(record.text))));
    // Signed, so that offset - 75 can fall below zero and be raised to 0.
    const long long length = static_cast<long long>(line.size());
    const long long offset = std::max(0, record.column - 1);
    // Up to 75 characters on each side of the column, 151 in all. In a line of 300, column 100
    // gives offset 99 and the range 24 to 175, with an ellipsis at both ends; column 10 gives 0 to
    // 85, with one at the end only.
    const long long start = std::max(0LL, offset - 75);
    const long long end = std::min(length, offset + 76);
    // A column far past the end leaves start beyond end, where substr would throw. For 20
    // characters and column 200, start is 124 and end 20: the text is empty and only the leading
    // ellipsis is shown.
    QString text = start < end ? veldran::qstring_from_code_points(std::u32string_view(line).substr(
                                     static_cast<size_t>(start), static_cast<size_t>(end - start)))
                               : QString();
    if (start > 0) {
        text.prepend(QStringLiteral("\u2026"));
    }
    if (end < length) {
        text.append(QStringLiteral("\u2026"));
    }
    return text;
}

void FormattingErrorDialog::show_error_details(int index)
{
    // The list reports row -1 when it has no current row; the excerpt and the selected index then
    // stay as they were.
    if (index < 0 || index >= static_cast<int>(errors.size())) {
        return;
    }
    selected_error_index = index;
    const Record &record = errors[static_cast<size_t>(index)];
    error_excerpt->setPlainText(record.unit + QLatin1Char(' ') + QString::number(record.number) +
                                QStringLiteral(", column ") + QString::number(record.column) + QLatin1Char('\n') +
                                record.message + QStringLiteral("\n\n") + excerpt(record));
}

// isHidden reads the widget's own flag. isVisible would also be false while the dialog itself is
// not on screen, and the toggle would then open details that are already open.
void FormattingErrorDialog::toggle_details() { set_details_visible(details_widget->isHidden()); }

void FormattingErrorDialog::set_details_visible(bool visible)
{
    details_widget->setVisible(visible);
    details_button->setText(visible ? HIDE_DETAILS_TEXT : SHOW_DETAILS_TEXT);
    _resize_to_contents();
}

void FormattingErrorDialog::_resize_to_contents()
{
    // Taken before any size changes, so that the dialog is placed from where it stood.
    const QPoint origin = pos();
    const int stable_width = width();
    // Frees the height while the width stays pinned; a height fixed earlier would otherwise limit
    // the new layout.
    setMinimumSize(stable_width, 0);
    setMaximumSize(stable_width, QWIDGETSIZE_MAX);
    // Measured at their own heights, which a low screen may have taken from them before.
    error_list->setFixedHeight(error_list_height_);
    error_excerpt->setFixedHeight(EXCERPT_HEIGHT);
    details_widget->updateGeometry();
    if (layout()) {
        // Drops the cached size hints and lays out at once instead of at the next pass of the
        // event loop, so the heights read below belong to the present state of the details.
        layout()->invalidate();
        layout()->activate();
    }
    // Word-wrapped labels are as tall as the width makes them: ask the layout at the width
    // the dialog keeps, not at the width of its own size hint.
    QLayout *contents = layout();
    const int desired = !contents                       ? sizeHint().height()
                        : contents->hasHeightForWidth() ? contents->totalHeightForWidth(stable_width)
                                                        : contents->totalSizeHint().height();
    fix_size_on_screen(stable_width, desired, origin, {{error_excerpt, 40}, {error_list, 38}});
}

void FormattingErrorDialog::fit_into_area(const QRect &available)
{
    // Shown, the details are what gives way on a low screen; hidden, the dialog keeps the
    // size it opened at and only moves.
    if (details_widget->isHidden()) {
        VeldranPopupWindow::fit_into_area(available);
        return;
    }
    _resize_to_contents();
}

void FormattingErrorDialog::review_and_fix() { finish_with(QStringLiteral("review")); }

void FormattingErrorDialog::import_anyway() { finish_with(QStringLiteral("import")); }

void FormattingErrorDialog::finish_with(const QVariant &result)
{
    // The outcome is the first one: a late call must not rewrite what the caller reads.
    if (is_finished()) {
        return;
    }
    const QString action = result.toString();
    // An invalid or empty result counts as "cancel" here, while the base class still gets the
    // value as it came. Stored before that call, so code that runs during it already finds the
    // outcome.
    result_action = action.isEmpty() ? QStringLiteral("cancel") : action;
    VeldranPopupWindow::finish_with(result);
}

void FormattingErrorDialog::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // Its runner frees its size before each run. Asked again in the same look, its sheets
    // are as they were.
    setFixedWidth(WIDTH);
    if (!apply_look_if_new(owner, dialog_styler)) {
        return;
    }
    // Without an owner the dark colours apply.
    const bool light = owner && owner->effective_appearance_mode() == QLatin1String("light");
    const QString field = light ? QStringLiteral("#FFFFFF") : QStringLiteral("#202020");
    const QString text = light ? QStringLiteral("#1C1C1E") : QStringLiteral("#F7F7F8");
    const QString border = light ? QStringLiteral("#C7CBD1") : QStringLiteral("#151719");
    const QString selection = light ? QStringLiteral("#D9E9FA") : QStringLiteral("#0B64B5");
    // The selectors depend on the object names given in the constructor: a name changed only there
    // would lose its colours without any error. %4 serves both the selected row and the keyboard
    // focus border.
    details_widget->setStyleSheet(
        QStringLiteral("QListWidget#formattingErrorList, QPlainTextEdit#formattingErrorExcerpt { background-color: "
                       "%1; color: %2; border: 1px solid %3; }"
                       " QListWidget#formattingErrorList::item:selected { background-color: %4; color: %2; }"
                       " QListWidget#formattingErrorList[keyboardFocus=\"true\"]:focus,"
                       " QPlainTextEdit#formattingErrorExcerpt[keyboardFocus=\"true\"]:focus { border: 2px solid %4; }")
            .arg(field, text, border, selection));
    setFixedWidth(WIDTH);
}
