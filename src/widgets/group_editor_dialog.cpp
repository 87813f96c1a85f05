/*
 * Builds the popup from a name field, a list of checkable rows and a line for complaints, and
 * keeps no copy of what the user enters. The accept button and the two key shortcuts all lead to
 * validate_and_accept, which counts the checked rows and either closes through finish_with or
 * writes a message. Cancel closes without that check. selected_members and group_name read the
 * widgets anew at each call, and apply_appearance puts this popup's own rules on top of the base's
 * styling.
 */
#include "widgets/group_editor_dialog.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"
#include "shell/shell_owner.h"
#include "widgets/whole_character_validator.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Colour strings that go into the style sheet as they are. Both places that fill this use braces,
// so the field order matters: background, text, border.
struct MemberListColours {
    QString background;
    QString text;
    QString border;
};

// The calm style's own list colours: its light border is a shade darker than the popup
// roles', so the checkable rows stand apart from the card.
MemberListColours calm_member_list_colours(bool light)
{
    if (light) {
        return {QStringLiteral("#FFFFFF"), QStringLiteral("#1C1C1E"), QStringLiteral("#C7CBD1")};
    }
    return {QStringLiteral("#26323D"), QStringLiteral("#F7F7F8"), QStringLiteral("#151719")};
}

}  // namespace

GroupEditorDialog::GroupEditorDialog(const QString &title, const QString &member_label_text,
                                     const QStringList &available_members, const QStringList &selected_members,
                                     const QString &group_name, int minimum, QWidget *parent)
    : VeldranPopupWindow(title, parent), minimum_members(minimum)
{
    // The same value the Cancel button passes to finish_with.
    escape_result_ = static_cast<int>(QDialog::Rejected);
    resize(520, 460);
    setMinimumSize(430, 350);

    auto *name_label = new QLabel(QStringLiteral("Group name (optional)"), this);
    name_field = new QLineEdit(this);
    name_field->setText(group_name);
    name_field->setPlaceholderText(QStringLiteral("Leave blank to use an automatic preview"));
    // Counted in characters: a name of 80 emoji is as long as one of 80 letters.
    name_field->setValidator(new WholeCharacterValidator(80, name_field));

    // Member names are file names and speaker codes, never markup.
    member_label = new QLabel(member_label_text, this);
    member_label->setTextFormat(Qt::PlainText);
    member_list = new QListWidget(this);
    // The style rules in apply_appearance select the list and the validation label by these object
    // names, so a name must change in both places.
    member_list->setObjectName(QStringLiteral("veldranGroupMemberList"));
    member_list->setMinimumHeight(150);
    // Names match by their exact text, case included: with A and B offered and "B", "B", "x"
    // selected, only B starts checked.
    const QSet<QString> checked(selected_members.begin(), selected_members.end());
    for (const QString &member : available_members) {
        auto *item = new QListWidgetItem(member);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Set for unchecked rows too: a list item shows no check box until it has a check state.
        item->setCheckState(checked.contains(member) ? Qt::Checked : Qt::Unchecked);
        member_list->addItem(item);
    }

    validation_label = new QLabel(QString(), this);
    validation_label->setObjectName(QStringLiteral("veldranValidationLabel"));
    validation_label->setWordWrap(true);

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    // A minimum of 2 or more reads "Create", a minimum of 1 or 0 reads "Save".
    accept_button = new QPushButton(minimum_members > 1 ? QStringLiteral("Create") : QStringLiteral("Save"), this);

    // Qt has separate key codes for the main Return key and the keypad's Enter, so each needs its
    // own shortcut.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &GroupEditorDialog::validate_and_accept);
        accept_shortcuts.append(shortcut);
    }
    connect(cancel_button, &QPushButton::clicked, this, [this]() { finish_with(static_cast<int>(QDialog::Rejected)); });
    connect(accept_button, &QPushButton::clicked, this, &GroupEditorDialog::validate_and_accept);

    // Has no parent until addLayout below hands it to body_layout, which then owns it.
    auto *button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 0, 0, 0);
    button_row->setSpacing(10);
    button_row->addWidget(cancel_button);
    // Takes up the spare width, so Cancel stays at the left edge and the accept button at the
    // right.
    button_row->addStretch(1);
    button_row->addWidget(accept_button);

    body_layout->setSpacing(8);
    body_layout->addWidget(name_label);
    body_layout->addWidget(name_field);
    body_layout->addSpacing(2);
    body_layout->addWidget(member_label);
    // The stretch of 1 gives the list the height gained when the popup is enlarged.
    body_layout->addWidget(member_list, 1);
    body_layout->addWidget(validation_label);
    body_layout->addSpacing(2);
    body_layout->addLayout(button_row);
}

bool GroupEditorDialog::is_resizable_popup() const { return true; }

QList<QPushButton *> GroupEditorDialog::action_buttons() const { return {cancel_button, accept_button}; }

QPushButton *GroupEditorDialog::default_button() const { return accept_button; }

QStringList GroupEditorDialog::selected_members() const
{
    QStringList members;
    for (int row = 0; row < member_list->count(); ++row) {
        const QListWidgetItem *item = member_list->item(row);
        if (item->checkState() == Qt::Checked) {
            members.append(item->text());
        }
    }
    return members;
}

// Composing comes first, on code points: "Cafe" typed with a separate combining acute accent and a
// trailing space comes back as the four characters "Café".
QString GroupEditorDialog::group_name() const
{
    const std::u32string composed = veldran::unicode::nfc(veldran::code_points_of(name_field->text()));
    return veldran::qstring_from_code_points(veldran::py::strip(std::u32string_view(composed)));
}

// Only the number of checked rows decides; the name is not looked at. With a minimum of 2 and one
// row checked, the label reads "Select at least 2 members." and the popup stays open.
void GroupEditorDialog::validate_and_accept()
{
    if (selected_members().size() < minimum_members) {
        const QString noun = minimum_members == 1 ? QStringLiteral("member") : QStringLiteral("members");
        validation_label->setText(QStringLiteral("Select at least %1 %2.").arg(QString::number(minimum_members), noun));
        return;
    }
    finish_with(static_cast<int>(QDialog::Accepted));
}

void GroupEditorDialog::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    // Mode, style and accent all come from the owner, so without one only the base's part is
    // applied.
    if (owner == nullptr) {
        return;
    }
    const bool light = owner->effective_appearance_mode() == QLatin1String("light");
    const QString style = owner->visual_style();
    MemberListColours colours = calm_member_list_colours(light);
    // Any style name other than these two keeps the calm colours chosen above.
    if (style == QLatin1String("aurora") || style == QLatin1String("clarity")) {
        const PopupAppearanceRoles roles = appearance_roles(*owner);
        colours = {roles.field, roles.text, roles.border};
    }
    QColor accent = owner->accent_colors().base;
    // An invalid QColor gives its name as "#000000", which would turn the focus border black.
    if (!accent.isValid()) {
        accent = QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR));
    }
    const QString accent_name = accent.name(QColor::HexRgb).toUpper();
    // The thick accent border needs both the keyboardFocus property and real focus; focus alone
    // leaves the thin one. All five values go into one arg call, so a "%" inside a value is not
    // taken for a placeholder.
    const QString rules =
        QStringLiteral("QListWidget#veldranGroupMemberList { background-color: %1; color: %2; border: 1px solid %3; }\n"
                       "QListWidget#veldranGroupMemberList[keyboardFocus=\"true\"]:focus { border: 2px solid %4; }\n"
                       "QLabel#veldranValidationLabel { color: %5; background: transparent; }\n")
            .arg(colours.background, colours.text, colours.border, accent_name, appearance_roles(*owner).accent_text);
    // setStyleSheet replaces the whole sheet, so the present text is carried over. Standing last,
    // these rules win over earlier ones of equal specificity.
    setStyleSheet(styleSheet() + QLatin1Char('\n') + rules);
}
