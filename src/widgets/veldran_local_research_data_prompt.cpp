/*
 * Shows one check box per category of local data, all ticked at first, and turns the ticks into a
 * list of keys that becomes the popup's result. The option_checkboxes map is the shared state: the
 * constructor fills it, and layout, styling and selected_categories walk it in the same order. A
 * toggle runs refresh_clear_button, and the Clear Data button goes through accept_selection to
 * finish_with. The wrapped labels depend on the popup's width and fonts, so their heights are
 * fitted at the end of construction and again after styling.
 */
#include "widgets/veldran_local_research_data_prompt.h"

#include "appearance/colour_blending.h"
#include "shell/shell_owner.h"
#include "widgets/veldran_settings_check_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Plain text format shows any markup characters literally. A label made without an object name,
// such as the intro line, is not matched by the named rules in apply_appearance.
QLabel *wrapped_label(const QString &text, QWidget *parent, const QString &object_name = QString())
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!object_name.isEmpty()) {
        label->setObjectName(object_name);
    }
    return label;
}

}  // namespace

VeldranLocalResearchDataPrompt::VeldranLocalResearchDataPrompt(QWidget *parent)
    : VeldranCompactActionPopup(QStringLiteral("Clear Local Research Data"), parent)
{
    // An invalid QVariant stands for "nothing chosen". It cannot be confused with a selection,
    // because accept_selection passes on just non-empty lists.
    escape_result_ = QVariant();
    // Set before the labels are fitted below, since update_wrapped_label_heights starts from
    // width().
    setFixedWidth(WIDTH);

    warning_icon = new QLabel(this);
    configure_semantic_icon(warning_icon, QStringLiteral("warning"));
    intro_label = wrapped_label(QStringLiteral("Select what you want to remove:"), this);

    // The order of this table is the order of the boxes on screen and of the keys in the result.
    const std::pair<QString, QString> categories[] = {
        {ANALYSIS_CACHE, QStringLiteral("Analysis cache")},
        {RECOVERY_COPIES, QStringLiteral("Unsaved-work recovery copies")},
        {RECENT_HISTORY, QStringLiteral("Recent projects and remembered folders")},
        {TEMPORARY_FILES, QStringLiteral("Temporary files from earlier sessions")},
        {CRASH_DIAGNOSTICS, QStringLiteral("Crash diagnostic reports")},
    };
    for (const auto &[key, text] : categories) {
        option_checkboxes.insert_or_assign(key, new VeldranSettingsCheckBox(text, this));
    }
    for (auto &entry : option_checkboxes) {
        // Ticked before the signal is connected: clear_button is still null at this point, and
        // refresh_clear_button would dereference it.
        entry.second->setChecked(true);
        entry.second->setFixedHeight(27);
        connect(entry.second, &QCheckBox::stateChanged, this, [this]() { refresh_clear_button(); });
    }

    protection_label = wrapped_label(QStringLiteral("Your project files and imported transcripts will not be deleted."),
                                     this, QStringLiteral("localDataProtectionLabel"));
    recovery_warning_label =
        wrapped_label(QStringLiteral("Recovery copies may contain unsaved work. If a project stays open, VELDRAN "
                                     "may store temporary data again."),
                      this, QStringLiteral("localDataWarningLabel"));

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    clear_button = new QPushButton(QStringLiteral("Clear Data"), this);
    clear_button->setProperty("veldranDialogRole", QStringLiteral("destructive"));
    connect(cancel_button, &QPushButton::clicked, this, [this]() { finish_with(QVariant()); });
    connect(clear_button, &QPushButton::clicked, this, [this]() { accept_selection(); });

    auto *options = new QVBoxLayout();
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(2);
    options->addWidget(intro_label);
    options->addSpacing(4);
    for (const auto &entry : option_checkboxes) {
        options->addWidget(entry.second);
    }
    options->addSpacing(6);
    options->addWidget(protection_label);
    options->addWidget(recovery_warning_label);

    auto *content = new QHBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    // The same 14 is subtracted as a literal in update_wrapped_label_heights; change both
    // together, or the labels no longer fit the column beside the icon.
    content->setSpacing(14);
    content->addWidget(warning_icon, 0, Qt::AlignTop);
    content->addLayout(options, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel_button);
    buttons->addWidget(clear_button);

    body_layout->addLayout(content);
    body_layout->addLayout(buttons);

    // Needs the margins and the icon set up above; it reads the body layout, the outer layout and
    // the icon's width.
    update_wrapped_label_heights();
    refresh_clear_button();
}

QStringList VeldranLocalResearchDataPrompt::selected_categories() const
{
    QStringList keys;
    for (const auto &entry : option_checkboxes) {
        if (entry.second->isChecked()) {
            keys << entry.first;
        }
    }
    return keys;
}

void VeldranLocalResearchDataPrompt::refresh_clear_button()
{
    clear_button->setEnabled(!selected_categories().isEmpty());
}

void VeldranLocalResearchDataPrompt::accept_selection()
{
    // Checked here as well as through the button's enabled state, because this method is public
    // and can be called without a click.
    const QStringList keys = selected_categories();
    if (!keys.isEmpty()) {
        finish_with(keys);
    }
}

void VeldranLocalResearchDataPrompt::update_wrapped_label_heights()
{
    const QMargins body = body_layout->contentsMargins();
    const QMargins outer = layout()->contentsMargins();
    // What remains of the popup's width beside the icon, but at least 180. With outer margins of
    // 1, body margins of 18 and an icon 32 wide, 620 - 2 - 36 - 32 - 14 gives 536.
    const int column =
        std::max(180, width() - outer.left() - outer.right() - body.left() - body.right() - warning_icon->width() - 14);
    for (QLabel *label : {intro_label, protection_label, recovery_warning_label}) {
        // Minimum and maximum are both pinned so that the text wraps at exactly the width its
        // height is fitted for.
        label->setMinimumWidth(column);
        label->setMaximumWidth(column);
        fit_wrapped_label(label, column);
    }
}

QList<QPushButton *> VeldranLocalResearchDataPrompt::action_buttons() const { return {cancel_button, clear_button}; }

// Makes Cancel, not the button that clears, the preferred one when the popup window picks its
// first focus.
QPushButton *VeldranLocalResearchDataPrompt::default_button() const { return cancel_button; }

void VeldranLocalResearchDataPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    VeldranCompactActionPopup::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    const veldran::appearance::IndicatorInks indicator = veldran::appearance::indicator_inks(
        popup_background(), QColor(roles.field), QColor(roles.border), owner->accent_colors().base);
    // The indicator colours are handed to each box directly, while its style sheet sets just the
    // label text and spacing.
    for (auto &entry : option_checkboxes) {
        entry.second->set_indicator_colours(indicator.field, indicator.outline, indicator.checked, indicator.mark);
        entry.second->setStyleSheet(QStringLiteral("QCheckBox { background: transparent; color: %1; border: none; "
                                                   "spacing: 7px; font-weight: 400; }")
                                        .arg(roles.text));
    }
    setStyleSheet(styleSheet() + QStringLiteral("QLabel#localDataProtectionLabel { color: %1; font-weight: 400; }\n"
                                                "QLabel#localDataWarningLabel { color: %2; font-weight: 400; }\n")
                                     .arg(roles.text, roles.muted));
    // Comes last, because the style sheets set above can change the label fonts and with them the
    // height the wrapped text needs.
    update_wrapped_label_heights();
}
