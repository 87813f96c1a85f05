// The shortcuts card's grid of sections and its colours for the owner's appearance.

#include "widgets/veldran_keyboard_shortcuts_prompt.h"

#include "shell/shell_owner.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both as the key column's minimum width and as the fixed width of each cap, so the caps line
// up across sections however short their text is. Key text that needs more room does not widen its
// cap.
constexpr int KEY_WIDTH = 104;

// The key caps' style names two Mac monospace families first, which this platform's style
// sheets do not resolve; the caps carry this system's monospace face themselves, and the
// style adds only size and weight.
QFont key_cap_font(const QFont &base)
{
    // Worked out at the first call and kept for the rest of the run, so a later change of the
    // system's fixed font does not reach new cards. The first call needs a running QApplication,
    // since the font database is queried.
    static const QString family = [] {
        QFont probe = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // QFontInfo describes the font that was really matched, while QFont holds just the
        // request; asking the QFont itself could report a fixed pitch the screen does not show.
        if (!QFontInfo(probe).fixedPitch()) {
            // Some platform themes name no fixed font of their own.
            probe = QFont(QStringLiteral("monospace"));
            probe.setStyleHint(QFont::TypeWriter);
        }
        return QFontInfo(probe).family();
    }();
    // Starts from the label's own font, so size, weight and the rest carry over and the family and
    // its fallback hint are all that change.
    QFont font = base;
    font.setFamily(family);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace

// Lays everything into one two-column grid, with grid_row as the next free row. Sections of two
// rows and one row give: title in row 0, commands in 1 and 2, divider in 3, title in 4, command in
// 5. The sections are read here once; a changed shortcut needs a new prompt.
VeldranKeyboardShortcutsPrompt::VeldranKeyboardShortcutsPrompt(const QList<Section> &sections, QWidget *parent)
    : VeldranPopupWindow(QStringLiteral("Keyboard Shortcuts"), parent)
{
    // The base class hands this value out on Escape and on closing the window, so both match the
    // Close button.
    escape_result_ = int(QMessageBox::Ok);
    setFixedWidth(440);

    shortcuts_card = new QFrame(this);
    // The object names given in this constructor are the selectors of the rules in
    // apply_appearance; rename one and its rule silently stops matching.
    shortcuts_card->setObjectName(QStringLiteral("keyboardShortcutsCard"));
    shortcuts_card->setAttribute(Qt::WA_StyledBackground, true);
    card_layout = new QGridLayout(shortcuts_card);
    card_layout->setContentsMargins(16, 14, 16, 14);
    card_layout->setHorizontalSpacing(22);
    card_layout->setVerticalSpacing(7);
    // The command column takes all spare width, which pushes the key column to the right edge of
    // the card.
    card_layout->setColumnStretch(0, 1);
    card_layout->setColumnMinimumWidth(1, KEY_WIDTH);

    int grid_row = 0;
    for (int position = 0; position < sections.size(); ++position) {
        const Section &section = sections.at(position);
        // A divider goes before each section but the first, so none stands at the top of the card
        // or after the last row.
        if (position != 0) {
            auto *container = new QWidget(shortcuts_card);
            container->setObjectName(QStringLiteral("keyboardShortcutDividerContainer"));
            auto *container_layout = new QVBoxLayout(container);
            // The container adds 8 pixels above the line to the grid's row spacing of 7: 15 pixels
            // separate it from the section before, 7 from the title after.
            container_layout->setContentsMargins(0, 8, 0, 0);
            container_layout->setSpacing(0);
            auto *divider = new QFrame(container);
            divider->setObjectName(QStringLiteral("keyboardShortcutDivider"));
            divider->setAttribute(Qt::WA_StyledBackground, true);
            divider->setFixedHeight(1);
            container_layout->addWidget(divider);
            card_layout->addWidget(container, grid_row, 0, 1, 2);
            section_dividers.append(divider);
            ++grid_row;
        }
        auto *title = new QLabel(section.first.toUpper(), shortcuts_card);
        title->setObjectName(QStringLiteral("keyboardShortcutSection"));
        card_layout->addWidget(title, grid_row, 0, 1, 2);
        section_labels.append(title);
        ++grid_row;
        for (const Row &row : section.second) {
            auto *command = new QLabel(row.first, shortcuts_card);
            command->setObjectName(QStringLiteral("keyboardShortcutCommand"));
            command->setContentsMargins(10, 0, 0, 0);
            auto *key = new QLabel(row.second, shortcuts_card);
            key->setObjectName(QStringLiteral("keyboardShortcutKey"));
            key->setAttribute(Qt::WA_StyledBackground, true);
            key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            key->setFixedWidth(KEY_WIDTH);
            key->setFont(key_cap_font(key->font()));
            card_layout->addWidget(command, grid_row, 0);
            card_layout->addWidget(key, grid_row, 1);
            command_labels.append(command);
            shortcut_labels.append(key);
            ++grid_row;
        }
    }
    // Tests the rows rather than the sections, so sections without rows end up here too; their
    // titles stay and the line goes below them. Otherwise command_labels and shortcut_labels match
    // index by index; here they hold one label and none.
    if (command_labels.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No keyboard shortcuts are currently assigned."), shortcuts_card);
        // Shares the commands' object name and so takes their text colour and size.
        empty->setObjectName(QStringLiteral("keyboardShortcutCommand"));
        card_layout->addWidget(empty, grid_row, 0, 1, 2);
        command_labels.append(empty);
    }

    close_button = new QPushButton(QStringLiteral("Close"), this);
    close_button->setFixedWidth(92);
    connect(close_button, &QPushButton::clicked, this, [this] { finish_with(int(QMessageBox::Ok)); });

    button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 4, 0, 0);
    button_row->addStretch(1);
    button_row->addWidget(close_button);

    body_layout->setContentsMargins(18, 16, 18, 14);
    body_layout->setSpacing(8);
    body_layout->addWidget(shortcuts_card);
    body_layout->addLayout(button_row);
}

QList<QPushButton *> VeldranKeyboardShortcutsPrompt::action_buttons() const { return {close_button}; }

QPushButton *VeldranKeyboardShortcutsPrompt::default_button() const { return close_button; }

void VeldranKeyboardShortcutsPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // The base step runs first because the rules below are appended to whatever style sheet it
    // leaves. With no owner there are no colours to read, and the card keeps the look it has.
    VeldranPopupWindow::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    title_label->setStyleSheet(QStringLiteral("font-weight:400;"));
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    const QColor accent = owner->accent_colors().base;
    // name() writes #RRGGBB and drops any alpha, so caps and dividers are painted opaque.
    const QString key_background = owner->blend_colors(QColor(roles.field), accent, 0.16).name();
    const QString key_border = owner->blend_colors(QColor(roles.border), accent, 0.38).name();
    const QString divider = QColor(roles.border).name();

    // Each line also carries its colour in a sheet of its own, which takes precedence over the
    // sheets of its ancestors.
    for (QFrame *line : section_dividers) {
        line->setStyleSheet(QStringLiteral("background-color: ") + divider + QStringLiteral("; border: none;"));
    }
    // One arg() call fills all seven places, so the argument order must follow the numbers; %4,
    // the text colour, serves both commands and keys.
    const QString rules =
        QStringLiteral("QFrame#keyboardShortcutsCard { background-color: %1; border: 1px solid %2; "
                       "border-radius: 10px; }\n"
                       "QLabel#keyboardShortcutSection { background: transparent; color: %3; "
                       "border: none; font-size: 10px; font-weight: 700; }\n"
                       "QLabel#keyboardShortcutCommand { background: transparent; color: %4; "
                       "border: none; font-size: 12px; }\n"
                       "QLabel#keyboardShortcutKey { background-color: %5; color: %4; "
                       "border: 1px solid %6; border-radius: 5px; padding: 3px 8px; "
                       "font-family: \"SF Mono\", Menlo, monospace; font-size: 11px; "
                       "font-weight: 600; }\n"
                       "QFrame#keyboardShortcutDivider { background-color: %7; border: none; }\n")
            .arg(roles.field, roles.border, roles.accent_text, roles.text, key_background, key_border, divider);
    setStyleSheet(styleSheet() + QLatin1Char('\n') + rules);
    // The window's own sheet names frames and labels of every descendant; the panel's sheet
    // is the nearest to the card's widgets, so these rules win there whatever the window says.
    shortcuts_card->setStyleSheet(rules);
}
