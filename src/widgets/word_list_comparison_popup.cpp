/*
 * Fills two combo boxes with the same entries in the same order, so that equal positions mean the
 * same entry, and lets Compare finish only when the positions differ. The constructor creates the
 * widgets that the other methods then use without a null check. Cancel finishes with false at
 * once, while Compare goes through accept_comparison. Colours are applied separately by
 * apply_appearance, which leaves the selection alone.
 */
#include "widgets/word_list_comparison_popup.h"

#include "shell/shell_owner.h"
#include "widgets/middle_elided_combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WordListComparisonPopup::WordListComparisonPopup(const QVector<ScopeEntry> &scope_entries, int ngram_size,
                                                 QWidget *parent)
    : VeldranCompactActionPopup(QStringLiteral("Compare Word Lists"), parent)
{
    // Set to the same false that Cancel gives, so a caller has two outcomes to tell apart, not
    // three.
    escape_result_ = false;
    setFixedWidth(WIDTH);

    // A size of 1 ends the sentence with "per-1,000-token scale", any other size with
    // "per-1,000-sequence scale".
    const QString unit = ngram_size == 1 ? QStringLiteral("token") : QStringLiteral("sequence");
    explanation_label = new QLabel(QStringLiteral("Compare normalized frequencies so differently sized selections can "
                                                  "be evaluated on the same per-1,000-") +
                                       unit + QStringLiteral(" scale."),
                                   this);
    explanation_label->setWordWrap(true);
    auto *scope_a_label = new QLabel(QStringLiteral("Scope A"), this);
    auto *scope_b_label = new QLabel(QStringLiteral("Scope B"), this);

    // A scope's name may be a study's file name or a group's: shown whole in the open list,
    // and in its middle shortened once chosen.
    scope_a_combo = new MiddleElidedComboBox(this);
    scope_b_combo = new MiddleElidedComboBox(this);
    // The value is stored under Qt::UserRole, where selected_scopes reads it back.
    for (const ScopeEntry &entry : scope_entries) {
        scope_a_combo->addItem(entry.first, entry.second);
        scope_b_combo->addItem(entry.first, entry.second);
    }
    // A combo box selects its first item by itself, so both would start at 0. Moving B to 1 makes
    // an immediate press of Compare valid; with a single entry both stay at 0 and Compare is
    // refused.
    if (scope_b_combo->count() > 1) {
        scope_b_combo->setCurrentIndex(1);
    }

    validation_label = new QLabel(this);
    // The style sheet in apply_appearance finds the label by this name, so the two must change
    // together.
    validation_label->setObjectName(QStringLiteral("veldranValidationLabel"));

    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    compare_button = new QPushButton(QStringLiteral("Compare"), this);
    connect(cancel_button, &QPushButton::clicked, this, [this]() { finish_with(false); });
    connect(compare_button, &QPushButton::clicked, this, [this]() { accept_comparison(); });

    auto *grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(scope_a_label, 0, 0);
    grid->addWidget(scope_a_combo, 0, 1);
    grid->addWidget(scope_b_label, 1, 0);
    grid->addWidget(scope_b_combo, 1, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(cancel_button);
    buttons->addStretch(1);
    buttons->addWidget(compare_button);

    body_layout->addWidget(explanation_label);
    body_layout->addSpacing(4);
    body_layout->addLayout(grid);
    body_layout->addWidget(validation_label);
    body_layout->addSpacing(4);
    body_layout->addLayout(buttons);
}

QPair<QVariant, QVariant> WordListComparisonPopup::selected_scopes() const
{
    return {scope_a_combo->currentData(Qt::UserRole), scope_b_combo->currentData(Qt::UserRole)};
}

void WordListComparisonPopup::accept_comparison()
{
    // Two empty lists both stand at -1, which counts as equal and is refused as well.
    if (scope_a_combo->currentIndex() == scope_b_combo->currentIndex()) {
        validation_label->setText(QStringLiteral("Choose two different scopes."));
        return;
    }
    finish_with(true);
}

QList<QPushButton *> WordListComparisonPopup::action_buttons() const { return {cancel_button, compare_button}; }

QPushButton *WordListComparisonPopup::default_button() const { return compare_button; }

void WordListComparisonPopup::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // The base goes first because the rules below are appended to the sheet it leaves. Without an
    // owner there is no mode or role to read, so the combo boxes keep the colours they have.
    VeldranCompactActionPopup::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    const bool light = owner->effective_appearance_mode() == QLatin1String("light");
    const QColor field(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#26323D"));
    const QColor text(light ? QStringLiteral("#1C1C1E") : QStringLiteral("#F7F7F8"));
    const QColor border(light ? QStringLiteral("#C7CBD1") : QStringLiteral("#151719"));
    // The chosen entry in the popup's own selection: white on the accent read 1.9:1 on
    // dark Clarity's light blue.
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    // The arg call binds to the middle literal alone, so a percent sign in the existing sheet or
    // in the drop-down rules is not taken for a placeholder.
    setStyleSheet(
        styleSheet() +
        QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3; padding: 3px "
                       "7px; }\n"
                       "QComboBox QAbstractItemView { background-color: %1; color: %2; "
                       "selection-background-color: %4; selection-color: %5; }\n"
                       "QLabel#veldranValidationLabel { color: %6; background: transparent; }\n")
            .arg(field.name(), text.name(), border.name(), roles.selection, roles.selection_text, roles.accent_text) +
        combo_drop_down_rules(QStringLiteral("QComboBox"), light));
    // The palette repeats the sheet's colours for anything drawn from palette roles; the disabled
    // group is left as it was.
    for (QComboBox *combo : {scope_a_combo, scope_b_combo}) {
        QPalette palette = combo->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
                palette.setColor(group, role, field);
            }
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
                palette.setColor(group, role, text);
            }
            palette.setColor(group, QPalette::Highlight, QColor(roles.selection));
            palette.setColor(group, QPalette::HighlightedText, QColor(roles.selection_text));
        }
        combo->setPalette(palette);
        // The open list is a widget of its own, so it is given the palette separately.
        combo->view()->setPalette(palette);
    }
}
