// The problem report form: its fields from a draft, its value, the review checks and its
// colours for the owner's appearance.

#include "widgets/veldran_problem_report_prompt.h"

#include "base/problem_report_fields.h"
#include "base/python_text.h"
#include "shell/shell_owner.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives an empty text for a missing key or a value that is not a string, so a malformed draft
// leaves a field blank and raises no JSON type error.
QString draft_text(const veldran::ordered_json &draft, const char *key)
{
    if (!draft.is_object()) {
        return {};
    }
    const auto found = draft.find(key);
    if (found == draft.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

// Code points, so a character outside the Basic Multilingual Plane counts once.
int code_point_length(const QString &text) { return text.toUcs4().size(); }

// The parent owns the label, so callers may keep the pointer without deleting it.
QLabel *word_wrapped_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Fills one colour group: the three background roles share the field colour and the three text
// roles the text colour. Groups that the caller does not pass keep what they had.
void set_palette_group(QPalette &palette, QPalette::ColorGroup group, const QColor &field, const QColor &text,
                       const QColor &muted, const QColor &selection, const QColor &selection_text)
{
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(group, role, field);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(group, role, text);
    }
    palette.setColor(group, QPalette::Highlight, selection);
    palette.setColor(group, QPalette::HighlightedText, selection_text);
#if QT_VERSION >= QT_VERSION_CHECK(5, 12, 0)
    // The PlaceholderText role exists from Qt 5.12 on; with older versions the muted colour has no
    // role to go to.
    palette.setColor(group, QPalette::PlaceholderText, muted);
#else
    Q_UNUSED(muted)
#endif
}

}  // namespace

// The lengths are passed along with the data, so the conversion does not depend on a terminating
// zero.
QVector<QPair<QString, QString>> VeldranProblemReportPrompt::categories()
{
    QVector<QPair<QString, QString>> out;
    for (const veldran::ProblemReportCategory &category : veldran::PROBLEM_REPORT_CATEGORIES) {
        out.append({QString::fromUtf8(category.label.data(), int(category.label.size())),
                    QString::fromUtf8(category.key.data(), int(category.key.size()))});
    }
    return out;
}

// From here on the fields are filled from draft_, which is an object whatever was passed in. The
// widgets are created in the order in which they are laid out, and Qt takes its default Tab order
// from creation, so a new field should be placed alike in both.
VeldranProblemReportPrompt::VeldranProblemReportPrompt(const veldran::ordered_json &draft, QWidget *parent)
    : VeldranPopupWindow(QStringLiteral("Report a Problem"), parent),
      draft_(draft.is_object() ? draft : veldran::ordered_json::object())
{
    // The same result that the Cancel button passes to finish_with.
    escape_result_ = false;
    setFixedWidth(580);

    auto *introduction = word_wrapped_label(
        QStringLiteral("Describe the problem below. Nothing will be sent until you review the report and choose "
                       "Send Report."),
        this);
    auto *category_heading = new QLabel(QStringLiteral("Category"), this);
    category_combo = new QComboBox(this);
    category_combo->setObjectName(QStringLiteral("problemReportCategory"));
    for (const auto &category : categories()) {
        // The key travels as item data: findData below selects by it and value() reads it back, so
        // the shown label can change freely.
        category_combo->addItem(category.first, category.second);
    }
    // findData returns -1 for a key that is not in the list; max turns that into 0, the first
    // category.
    category_combo->setCurrentIndex(std::max(0, category_combo->findData(draft_text(draft_, "category"))));

    auto *description_heading = new QLabel(QStringLiteral("What happened?"), this);
    description_field = new QPlainTextEdit(this);
    // Both editors carry this object name, so a single style rule in apply_appearance covers them.
    description_field->setObjectName(QStringLiteral("problemReportText"));
    description_field->setPlaceholderText(QStringLiteral("Describe what went wrong and what you expected to happen."));
    // The text is not cut here, however long; validate_and_accept checks the length.
    description_field->setPlainText(draft_text(draft_, "description"));
    description_field->setFixedHeight(92);

    auto *steps_heading = new QLabel(QStringLiteral("Steps to reproduce it (optional)"), this);
    steps_field = new QPlainTextEdit(this);
    steps_field->setObjectName(QStringLiteral("problemReportText"));
    steps_field->setPlaceholderText(QStringLiteral("List the actions that make the problem occur."));
    steps_field->setPlainText(draft_text(draft_, "steps"));
    steps_field->setFixedHeight(72);

    auto *email_heading = new QLabel(QStringLiteral("Reply email (optional)"), this);
    email_field = new QLineEdit(this);
    email_field->setObjectName(QStringLiteral("problemReportEmail"));
    email_field->setPlaceholderText(QStringLiteral("name@example.com"));
    email_field->setText(draft_text(draft_, "reply_email"));
    // After the text, so a longer pre-filled address is cut to the limit.
    email_field->setMaxLength(MAX_EMAIL_LENGTH);

    diagnostics_checkbox = new QCheckBox(QStringLiteral("Include sanitized technical diagnostics"), this);
    const auto include = draft_.find("include_diagnostics");
    // Ticked when the draft does not mention the choice. A value that is present is judged by
    // py::truth, so it need not be a boolean.
    diagnostics_checkbox->setChecked(include == draft_.end() || veldran::py::truth(*include));

    auto *privacy = word_wrapped_label(
        QStringLiteral("Technical diagnostics exclude searched words, corpus and transcript content, filenames, "
                       "speaker names, folder paths, clipboard contents, and project names."),
        this);
    privacy->setObjectName(QStringLiteral("problemReportPrivacy"));
    // Starts empty; validate_and_accept writes the message of a failed check into it.
    validation_label = word_wrapped_label(QString(), this);
    validation_label->setObjectName(QStringLiteral("veldranValidationLabel"));

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    review_button = new QPushButton(QStringLiteral("Review Report"), this);
    connect(cancel_button, &QPushButton::clicked, this, [this] { finish_with(false); });
    connect(review_button, &QPushButton::clicked, this, [this] { validate_and_accept(); });
    // Created without a parent; addLayout at the end hands it over to body_layout.
    auto *button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 4, 0, 0);
    button_row->setSpacing(10);
    button_row->addWidget(cancel_button);
    // The stretch takes up the free width and so pushes the two buttons to opposite edges.
    button_row->addStretch(1);
    button_row->addWidget(review_button);

    body_layout->setSpacing(7);
    body_layout->addWidget(introduction);
    body_layout->addSpacing(3);
    body_layout->addWidget(category_heading);
    body_layout->addWidget(category_combo);
    body_layout->addWidget(description_heading);
    body_layout->addWidget(description_field);
    body_layout->addWidget(steps_heading);
    body_layout->addWidget(steps_field);
    body_layout->addWidget(email_heading);
    body_layout->addWidget(email_field);
    body_layout->addSpacing(3);
    body_layout->addWidget(diagnostics_checkbox);
    body_layout->addWidget(privacy);
    body_layout->addWidget(validation_label);
    body_layout->addLayout(button_row);
}

bool VeldranProblemReportPrompt::is_resizable_popup() const { return false; }

QList<QPushButton *> VeldranProblemReportPrompt::action_buttons() const { return {cancel_button, review_button}; }

QPushButton *VeldranProblemReportPrompt::default_button() const { return review_button; }

// Reads the widgets afresh on each call and leaves draft_ untouched. The keys are the ones the
// constructor looks up, so both places must change together.
veldran::ordered_json VeldranProblemReportPrompt::value() const
{
    veldran::ordered_json out = veldran::ordered_json::object();
    // Without a selected item currentData is an invalid variant, which gives an empty key.
    out["category"] = category_combo->currentData().toString().toStdString();
    out["description"] = veldran::py::strip(description_field->toPlainText()).toStdString();
    out["steps"] = veldran::py::strip(steps_field->toPlainText()).toStdString();
    out["reply_email"] = veldran::py::strip(email_field->text()).toStdString();
    out["include_diagnostics"] = diagnostics_checkbox->isChecked();
    return out;
}

void VeldranProblemReportPrompt::validate_and_accept()
{
    // All checks look at this one snapshot, whose texts are already stripped, so a description
    // made only of blanks counts as empty. value() sets every key read below; operator[] on a
    // const object does not add a missing one.
    const veldran::ordered_json current = value();
    // Back to QString, because the length of the UTF-8 string would be in bytes: "é" is one code
    // point but two bytes.
    const QString description = QString::fromStdString(current["description"].get<std::string>());
    const QString steps = QString::fromStdString(current["steps"].get<std::string>());
    if (!veldran::is_problem_report_category(current["category"].get<std::string>())) {
        validation_label->setText(QStringLiteral("Choose a valid problem category."));
        return;
    }
    if (description.isEmpty()) {
        validation_label->setText(QStringLiteral("Describe what happened."));
        description_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Exactly MAX_DESCRIPTION_LENGTH passes: 3000 code points are accepted, 3001 are not. The
    // message spells the number out, so it must be changed along with the constant.
    if (code_point_length(description) > MAX_DESCRIPTION_LENGTH) {
        validation_label->setText(QStringLiteral("Keep the problem description to 3,000 characters or fewer."));
        return;
    }
    // Steps are optional, so there is no check for empty text; the number in this message also has
    // to follow its constant.
    if (code_point_length(steps) > MAX_STEPS_LENGTH) {
        validation_label->setText(QStringLiteral("Keep the reproduction steps to 2,000 characters or fewer."));
        return;
    }
    // The JSON value itself is handed over, not a converted text. As with the empty description, a
    // failure moves the focus to the field to be corrected.
    if (!veldran::valid_problem_report_email(current["reply_email"])) {
        validation_label->setText(QStringLiteral("Enter a valid reply email address or leave it blank."));
        email_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    finish_with(true);
}

// Colours the form in two ways, by style rules and by palettes, then measures it again because the
// rules change paddings and borders.
void VeldranProblemReportPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // The base class goes first, as the form's own rules are appended to the style sheet that is
    // set when it returns.
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    const QString accent = owner->accent_colors().base.name();
    const QColor field(roles.field);
    const QColor text(roles.text);
    const QColor muted(roles.muted);
    const QColor selection(roles.selection);
    const QColor selection_text(roles.selection_text);

    // All seven values go into one arg call, which replaces the markers in a single pass; a marker
    // may repeat, as %1 and %2 do.
    const QString rules =
        QStringLiteral("QPlainTextEdit#problemReportText, QLineEdit#problemReportEmail, "
                       "QComboBox#problemReportCategory { background-color: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 6px; padding: 4px 7px; }\n"
                       "QComboBox#problemReportCategory { min-height: 22px; }\n"
                       "QComboBox#problemReportCategory QAbstractItemView { background-color: %1; color: %2; "
                       "selection-background-color: %4; selection-color: %5; }\n"
                       "QCheckBox { background: transparent; color: %2; }\n"
                       "QLabel#problemReportPrivacy { color: %6; }\n"
                       "QLabel#veldranValidationLabel { color: %7; }\n")
            .arg(roles.field, roles.text, roles.border, roles.selection, roles.selection_text, roles.muted, accent);
    // Appended last, the form's rules win over earlier ones of equal specificity. The newline
    // keeps them apart from the existing text.
    setStyleSheet(styleSheet() + QLatin1Char('\n') + rules +
                  combo_drop_down_rules(QStringLiteral("QComboBox#problemReportCategory"),
                                        owner->effective_appearance_mode() == QLatin1String("light")));

    // The palettes repeat the colours of the rules and add the placeholder colour, which the rules
    // do not set.
    for (QWidget *control : std::initializer_list<QWidget *>{category_combo, description_field, steps_field,
                                                             email_field, diagnostics_checkbox}) {
        QPalette palette = control->palette();
        // Both groups are set so the colours stay the same when the window loses focus; the
        // Disabled group is not changed.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            set_palette_group(palette, group, field, text, muted, selection, selection_text);
        }
        control->setPalette(palette);
    }
    // The text area of an editor is a separate viewport widget with a palette of its own, so it is
    // coloured too and told to fill its background.
    for (QPlainTextEdit *editor : {description_field, steps_field}) {
        QWidget *viewport = editor->viewport();
        QPalette palette = viewport->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, field);
            palette.setColor(group, QPalette::Base, field);
            palette.setColor(group, QPalette::Text, text);
        }
        viewport->setPalette(palette);
        viewport->setAutoFillBackground(true);
    }
    // The drop-down list is a widget of its own as well; Highlight and HighlightedText colour its
    // selected row.
    if (QAbstractItemView *view = category_combo->view()) {
        QPalette palette = view->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Window, field);
            palette.setColor(group, QPalette::Base, field);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::Highlight, selection);
            palette.setColor(group, QPalette::HighlightedText, selection_text);
        }
        view->setPalette(palette);
    }
    // Drops the cached sizes and lays out again at once, so that sizeHint below already counts the
    // new paddings and borders.
    if (QLayout *top = layout()) {
        top->invalidate();
        top->activate();
    }
    // Keeps the form from being made lower than its content; the width was fixed in the
    // constructor.
    setMinimumHeight(sizeHint().height());
}
