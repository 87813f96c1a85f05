/*
 * Builds a fixed-width prompt whose long details stay folded away until the user asks for them.
 * Toggling flips one flag, shows or hides the view and then refits the height; a request to fit a
 * screen area takes the same refit while the details are shown. Styling runs the base first, then
 * colours the details view and breaks overlong words, because the breaks depend on the fonts that
 * styling leaves on the labels. The original statement and information are kept so that each
 * styling can start from them again.
 */
#include "widgets/veldran_expandable_summary_prompt.h"

#include "shell/shell_owner.h"
#include "widgets/veldran_decision_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

const QString VeldranExpandableSummaryPrompt::SHOW_DETAILS_TEXT = QStringLiteral("Show Details  \u203A");
const QString VeldranExpandableSummaryPrompt::HIDE_DETAILS_TEXT = QStringLiteral("Hide Details  \u2304");

VeldranExpandableSummaryPrompt::VeldranExpandableSummaryPrompt(const QString &title, const QString &statement,
                                                               const QString &information, const QString &details,
                                                               const PromptActions &actions,
                                                               const QVariant &default_result,
                                                               const QVariant &escape_result, const QString &icon,
                                                               QWidget *parent)
    : VeldranCompactActionPopup(title, parent), _default_result(default_result), _statement(statement),
      _information(information)
{
    // The field belongs to the base class, so it is assigned here and cannot stand in the
    // initialiser list.
    escape_result_ = escape_result;

    summary_icon = new QLabel(this);
    configure_semantic_icon(summary_icon, icon);
    statement_label = VeldranDecisionPrompt::make_statement_label(this, statement, true);
    information_label = VeldranDecisionPrompt::make_information_label(this, information);

    auto *summary_text = new QVBoxLayout();
    summary_text->setContentsMargins(0, 0, 0, 0);
    summary_text->setSpacing(7);
    summary_text->setAlignment(Qt::AlignTop);
    summary_text->addWidget(statement_label);
    summary_text->addWidget(information_label);
    auto *summary_row = new QHBoxLayout();
    summary_row->setContentsMargins(0, 0, 0, 0);
    summary_row->setSpacing(14);
    summary_row->addWidget(summary_icon, 0, Qt::AlignTop);
    summary_row->addLayout(summary_text, 1);
    body_layout->addLayout(summary_row);

    details_button = new QPushButton(SHOW_DETAILS_TEXT, this);
    connect(details_button, &QPushButton::clicked, this, [this]() { toggle_details(); });
    body_layout->addSpacing(2);
    body_layout->addWidget(details_button, 0, Qt::AlignLeft);

    details_view = new QPlainTextEdit(this);
    details_view->setObjectName(QStringLiteral("veldranPopupDetails"));
    details_view->setReadOnly(true);
    // Read from the keyboard too: Tab reaches it and the arrows, Page Up and Down scroll it,
    // for problems listed below its first lines are what the user must act on.
    details_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    details_view->setFocusPolicy(Qt::StrongFocus);
    details_view->setTabChangesFocus(true);
    details_view->setPlainText(details);
    // Lines of the details keep their own breaks; one wider than the view is reached by scrolling
    // sideways.
    details_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    details_view->setFixedHeight(DETAILS_HEIGHT);
    // Starts hidden to agree with _expanded being false and with the button's first text;
    // toggle_details changes all three together.
    details_view->hide();
    body_layout->addWidget(details_view);

    button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 0, 0, 0);
    button_row->setSpacing(10);
    VeldranDecisionPrompt::add_action_buttons(this, actions, buttons_by_result, button_row);
    // The stretch after the buttons takes the spare width and keeps them at the left.
    button_row->addStretch(1);
    body_layout->addSpacing(8);
    body_layout->addLayout(button_row);

    setFixedWidth(WIDTH);
}

void VeldranExpandableSummaryPrompt::toggle_details()
{
    _expanded = !_expanded;
    // The visibility must change before the refit below, since a layout leaves hidden widgets out
    // of the height it asks for.
    details_view->setVisible(_expanded);
    details_button->setText(_expanded ? HIDE_DETAILS_TEXT : SHOW_DETAILS_TEXT);
    fit_height_on_screen();
}

void VeldranExpandableSummaryPrompt::fit_into_area(const QRect &available)
{
    // Shown, the details are what gives way on a low screen; hidden, the prompt keeps the
    // size it opened at and only moves.
    if (!_expanded) {
        VeldranCompactActionPopup::fit_into_area(available);
        return;
    }
    fit_height_on_screen();
}

void VeldranExpandableSummaryPrompt::fit_height_on_screen()
{
    // Position and width are read before the size limits are lifted, so whatever the relayout
    // does, the popup is fixed again at the same place and width.
    const QPoint position = pos();
    const int width = this->width();
    // The height fixed by an earlier call is released here; otherwise it would still bound the
    // popup when the details appear or go.
    setMinimumSize(width, 0);
    setMaximumSize(width, QWIDGETSIZE_MAX);
    // An earlier fit on a low screen may have shrunk the view towards DETAILS_LEAST_HEIGHT.
    // Starting from the full height each time lets it grow back where there is room.
    details_view->setFixedHeight(DETAILS_HEIGHT);
    // Drops the cached size hints and lays out at once, so that the hint read on the next line
    // already counts the view's new state.
    layout()->invalidate();
    layout()->activate();
    fix_size_on_screen(width, fixed_width_size_hint().height(), position, {{details_view, DETAILS_LEAST_HEIGHT}});
}

QList<QPushButton *> VeldranExpandableSummaryPrompt::action_buttons() const
{
    QList<QPushButton *> buttons{details_button};
    for (const auto &entry : buttons_by_result) {
        buttons.append(entry.second);
    }
    return buttons;
}

QPushButton *VeldranExpandableSummaryPrompt::default_button() const
{
    // A default result that matches no action, such as the invalid QVariant used when none is
    // given, yields null.
    const auto found = buttons_by_result.find(_default_result);
    return found == buttons_by_result.end() ? nullptr : found->second;
}

void VeldranExpandableSummaryPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    VeldranCompactActionPopup::apply_appearance(owner, dialog_styler);
    if (owner == nullptr) {
        return;
    }
    const QString style = owner->visual_style();
    QString background;
    QString text;
    QString border;
    const PopupAppearanceRoles roles = appearance_roles(*owner);
    // These two styles take the view's colours from the owner's roles; the others use fixed light
    // or dark ones. The focus border comes from the roles in either case.
    if (style == QLatin1String("aurora") || style == QLatin1String("clarity")) {
        background = roles.field;
        text = roles.text;
        border = roles.border;
    } else if (owner->effective_appearance_mode() == QLatin1String("light")) {
        background = QStringLiteral("#FFFFFF");
        text = QStringLiteral("#1C1C1E");
        border = QStringLiteral("#C7CBD1");
    } else {
        background = QStringLiteral("#202020");
        text = QStringLiteral("#F7F7F8");
        border = QStringLiteral("#151719");
    }
    // The focused border is one pixel thicker and its padding one pixel smaller: 1 + 4 and 2 + 3
    // both make 5, so the text does not shift when focus arrives.
    details_view->setStyleSheet(
        QStringLiteral("QPlainTextEdit#veldranPopupDetails { background-color: %1; color: %2; border: 1px solid %3; "
                       "padding: 4px; } QPlainTextEdit#veldranPopupDetails[keyboardFocus=\"true\"]:focus { border: "
                       "2px solid %4; padding: 3px; }")
            .arg(background, text, border, roles.selection));
    setFixedWidth(WIDTH);
    // Comes last because it measures with the labels' styled fonts.
    break_long_words();
}

void VeldranExpandableSummaryPrompt::break_long_words()
{
    const QMargins outer = layout()->contentsMargins();
    const QMargins body = body_layout->contentsMargins();
    // The width left for text beside the icon. With margins of 12 on each outer side, 16 on each
    // body side and an icon 32 wide, it is 560 - 24 - 32 - 32 - 14 = 458. The 14 is the spacing of
    // the summary row and must change with it; 120 is the floor should the margins take too much.
    const int column = std::max(120, WIDTH - outer.left() - outer.right() - body.left() - body.right() -
                                         summary_icon->sizeHint().width() - 14);
    // Without this, font() could still give the font from before the style sheet was applied, and
    // the breaks would be measured wrongly.
    statement_label->ensurePolished();
    QFont bold = statement_label->font();
    // The statement is drawn bold through its markup, so it is measured in bold rather than in the
    // label's own weight.
    bold.setBold(true);
    // Works from the stored statement, not from the label's text, so restyling never adds breaks
    // to text already broken.
    statement_label->setText(VeldranDecisionPrompt::statement_markup(
        VeldranDecisionPrompt::with_breaks_in_long_words(_statement, bold, column), true));
    information_label->ensurePolished();
    information_label->setText(
        VeldranDecisionPrompt::with_breaks_in_long_words(_information, information_label->font(), column));
}
