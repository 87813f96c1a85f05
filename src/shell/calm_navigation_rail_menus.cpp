// The rail's project card, its two popups and the footer requests.

#include "shell/calm_fixed_action_popup.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/popup_placement.h"
#include "shell/shell_owner.h"

#include "base/code_point_text.h"
#include "base/unicode.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayoutItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Converts to code points, folds them and converts back. Section titles pass through here before
// they become lookup keys, so "Project" and "PROJECT" both end up under "project"; the literals
// used for the lookups must therefore be written already folded.
QString casefolded(const QString &text)
{
    return veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(text)));
}

QString project_state_text(bool dirty) { return dirty ? QStringLiteral("\u2022 Unsaved") : QStringLiteral("Saved"); }

// The help popup's items in their fixed order, found by exact label.
const QStringList HELP_GUIDE_LABELS = {QStringLiteral("VELDRAN User Guide"), QStringLiteral("Keyboard Shortcuts"),
                                       QStringLiteral("Report a Problem")};
const QStringList HELP_ABOUT_LABELS = {QStringLiteral("About VELDRAN"), QStringLiteral("Check for Updates\u2026")};

// Opens a popup beside its anchor's right edge, level with its top, inside the available
// area of the anchor's screen.
void open_popup_beside(CalmFixedActionPopup *popup, const QWidget *anchor)
{
    // The popup's left edge starts 4 pixels past the anchor: an anchor 200 wide at global (100,
    // 300) asks for (304, 300). The clamp may still move it.
    const QPoint requested = anchor->mapToGlobal(QPoint(anchor->width() + 4, 0));
    popup->adjustSize();
    // The size is needed before the popup is shown, because the clamp has to know how far it would
    // reach beyond the screen edge.
    const QSize size = popup->sizeHint();
    popup->popup(
        veldran::shell::clamp_popup_position(requested, size, veldran::shell::available_screen_geometry(requested)));
}

}  // namespace

// Builds the project card and both popups anew on each call, so pointers to the former card,
// labels or popups must not be kept across it. The project name and dirty flag live in fields and
// survive the rebuild.
void CalmNavigationRail::set_action_sections(const RailActionSections &sections)
{
    QHash<QString, QVector<std::optional<RailActionEntry>>> section_map;
    for (const RailActionSection &section : sections) {
        // A later section whose title folds to the same key replaces the earlier one; their
        // entries are not merged.
        section_map.insert(casefolded(section.title), section.entries);
    }

    // takeAt hands the layout item to the caller, hence the delete, but the item does not own its
    // widget, which has to be disposed of separately.
    while (menu_layout->count() > 0) {
        QLayoutItem *item = menu_layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Detaching takes the old card off the panel at once, while deleteLater keeps the
            // object alive until control returns to the event loop, in case one of its own signals
            // is still being delivered.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }

    auto *card = new QFrame(menu_panel);
    card->setObjectName(QStringLiteral("calmProjectCard"));
    auto *card_layout = new QHBoxLayout(card);
    card_layout->setContentsMargins(10, 8, 7, 8);
    card_layout->setSpacing(6);
    auto *copy = new QWidget(card);
    copy->setObjectName(QStringLiteral("calmProjectCopy"));
    auto *copy_layout = new QVBoxLayout(copy);
    copy_layout->setContentsMargins(0, 0, 0, 0);
    copy_layout->setSpacing(1);
    // Starts from the stored name and state, so a set_project call made before the card existed
    // still shows.
    project_name_label = new QLabel(project_name_, copy);
    project_name_label->setObjectName(QStringLiteral("calmProjectName"));
    project_state_label = new QLabel(project_state_text(project_dirty_), copy);
    project_state_label->setObjectName(QStringLiteral("calmProjectState"));
    copy_layout->addWidget(project_name_label);
    copy_layout->addWidget(project_state_label);
    card_layout->addWidget(copy, 1);

    // The popup does not sit in menu_layout, so the loop above leaves it alone and it has to be
    // retired here.
    if (!project_actions_menu.isNull()) {
        project_actions_menu->hide();
        project_actions_menu->deleteLater();
    }
    // Cancels an opening queued by a click on the previous button; otherwise the timer would open
    // the new popup unasked.
    project_popup_pending_ = false;
    project_actions_menu = new CalmFixedActionPopup(window());
    project_actions_menu->setProperty("veldranCompleteMenu", true);
    for (const auto &entry : section_map.value(QStringLiteral("project"))) {
        // Skips separators without an entry and entries whose action is null. An entry with the
        // settings marker passes this test even without an action.
        if (!entry || (entry->action.isNull() && !entry->settings_marker)) {
            continue;
        }
        // The settings marker is no action: addAction refuses it.
        project_actions_menu->addAction(entry->action.data());
    }

    project_actions_button = new QToolButton(card);
    project_actions_button->setObjectName(QStringLiteral("calmProjectActions"));
    project_actions_button->setText(QStringLiteral("\u2022\u2022\u2022"));
    project_actions_button->setAccessibleName(QStringLiteral("Project actions"));
    project_actions_button->setToolTip(QStringLiteral("Open project actions"));
    project_actions_button->setCursor(Qt::PointingHandCursor);
    project_actions_button->setFixedSize(32, 32);
    connect(project_actions_button.data(), &QToolButton::clicked, this,
            &CalmNavigationRail::_show_project_actions_menu);
    // The toggle in prepare_popup_toggle depends on the popup still being visible when the
    // button's click arrives, so the card and its button are named as exclusions from dismissal.
    project_actions_menu->setDismissalExclusions({card, project_actions_button.data()});
    card_layout->addWidget(project_actions_button.data());
    menu_layout->addWidget(card);
    // Kept as the anchor that _open_project_actions_menu places the popup beside.
    project_card = card;

    if (!help_menu.isNull()) {
        // Hidden first, so an open help popup runs its reset like the project popup does.
        help_menu->hide();
        help_menu->deleteLater();
    }
    help_menu = new CalmFixedActionPopup(window());
    help_menu->setProperty("veldranCompleteMenu", true);
    help_menu->setDismissalExclusions({help_button_row, help_button});
    QHash<QString, QPointer<QAction>> help_lookup;
    for (const auto &entry : section_map.value(QStringLiteral("veldran"))) {
        // Stricter than the project loop: an entry with the settings marker is dropped here even
        // if it carries an action.
        if (!entry || entry->action.isNull() || entry->settings_marker) {
            continue;
        }
        // Keys are the exact labels, without case folding. If two entries share a label, the later
        // one wins.
        help_lookup.insert(entry->label, entry->action);
    }
    // The order comes from the list and not from the section: if "Keyboard Shortcuts" arrives
    // before "VELDRAN User Guide", the guide still comes first. An entry whose label is in neither
    // list does not appear, so renaming an action means changing the list too.
    for (const QString &label : HELP_GUIDE_LABELS) {
        if (help_lookup.contains(label)) {
            help_menu->addAction(help_lookup.value(label).data());
        }
    }
    help_menu->addSeparator();
    for (const QString &label : HELP_ABOUT_LABELS) {
        if (help_lookup.contains(label)) {
            help_menu->addAction(help_lookup.value(label).data());
        }
    }

    // The popups are new objects and have not received the current theme, so they are coloured
    // here as well as in apply_theme.
    apply_popup_colours(project_actions_menu.data());
    apply_popup_colours(help_menu.data());

    // Hooking the signal covers closings that do not go through this class's dismiss methods, so
    // the button does not stay drawn as pressed.
    connect(project_actions_menu.data(), &CalmFixedActionPopup::aboutToHide, this,
            &CalmNavigationRail::_schedule_project_visual_reset);
    connect(help_menu.data(), &CalmFixedActionPopup::aboutToHide, this,
            &CalmNavigationRail::_schedule_help_visual_reset);
}

// Takes the colours from the shell owner rather than from the rail's own roles. With no popup, no
// owner or no colours to offer, it returns and leaves the popup as it was.
void CalmNavigationRail::apply_popup_colours(CalmFixedActionPopup *popup)
{
    const ShellOwner *owner = shell_owner_of(this);
    if (popup == nullptr || owner == nullptr) {
        return;
    }
    if (const auto colours = owner->popup_surface_colours()) {
        popup->apply_colours(colours->card, colours->ink, colours->muted, colours->border, colours->selection,
                             colours->selected_text);
    }
}

// Stores the values first and then updates the labels if a card exists, so it may be called before
// set_action_sections. An empty name with dirty set shows "Untitled" and the unsaved mark.
void CalmNavigationRail::set_project(const QString &project_name, bool dirty)
{
    project_name_ = project_name.isEmpty() ? QStringLiteral("Untitled") : project_name;
    project_dirty_ = dirty;
    if (!project_name_label.isNull()) {
        project_name_label->setText(project_name_);
        if (!project_state_label.isNull()) {
            project_state_label->setText(project_state_text(project_dirty_));
        }
    }
}

void CalmNavigationRail::_run(QAction *action)
{
    if (action != nullptr && action->isEnabled()) {
        action->trigger();
    }
}

// ---- Project actions popup and help popup ----------------------------------------------------
// Both open one turn of the event loop after the click, behind a pending flag that any
// reset in between clears, and never stand open together.

bool CalmNavigationRail::prepare_popup_toggle(CalmFixedActionPopup *popup, bool pending,
                                              void (CalmNavigationRail::*reset)(),
                                              void (CalmNavigationRail::*dismiss_other)())
{
    // A missing or empty popup ends the click here: the button is reset and the other popup is
    // left as it stands.
    if (popup == nullptr || popup->actions().isEmpty()) {
        (this->*reset)();
        return false;
    }
    (this->*dismiss_other)();
    // A click while the popup is open closes it. The reset follows directly so the button is right
    // at once, without waiting for the one that aboutToHide queues.
    if (popup->isVisible()) {
        popup->hide();
        (this->*reset)();
        return false;
    }
    // True tells the caller to queue an opening. A second click before the timer has fired finds
    // the flag set and gets false, so one opening is not queued twice.
    return !pending;
}

void CalmNavigationRail::open_pending_popup(bool &pending, CalmFixedActionPopup *popup, const QWidget *anchor,
                                            QAbstractButton *button, void (CalmNavigationRail::*reset)())
{
    // The flag is taken by reference so that this method consumes it. Finding it false means a
    // reset ran after the click, and the opening is dropped.
    if (!pending) {
        return;
    }
    pending = false;
    // Checked again because a turn of the event loop has passed since the click, in which the
    // popup or its anchor may have been replaced or the popup opened.
    if (popup == nullptr || anchor == nullptr || popup->actions().isEmpty() || popup->isVisible()) {
        (this->*reset)();
        return;
    }
    open_popup_beside(popup, anchor);
    if (button != nullptr) {
        button->setDown(false);
        button->update();
    }
}

void CalmNavigationRail::_show_project_actions_menu()
{
    if (!prepare_popup_toggle(project_actions_menu.data(), project_popup_pending_,
                              &CalmNavigationRail::_reset_project_visual_state,
                              &CalmNavigationRail::_dismiss_help_popup)) {
        return;
    }
    // Must be set before the timer fires, since open_pending_popup does nothing without it.
    // Passing this as context keeps the timer from calling into a destroyed rail.
    project_popup_pending_ = true;
    QTimer::singleShot(0, this, &CalmNavigationRail::_open_project_actions_menu);
}

void CalmNavigationRail::_open_project_actions_menu()
{
    open_pending_popup(project_popup_pending_, project_actions_menu.data(), project_card.data(),
                       project_actions_button.data(), &CalmNavigationRail::_reset_project_visual_state);
}

// The reset runs even when nothing is visible, because it also clears the pending flag. Clicking
// help straight after the project button thus cancels the project popup before it opens.
void CalmNavigationRail::_dismiss_project_popup()
{
    if (!project_actions_menu.isNull() && project_actions_menu->isVisible()) {
        project_actions_menu->hide();
    }
    _reset_project_visual_state();
}

void CalmNavigationRail::_schedule_project_visual_reset()
{
    // Deferred by one turn so that the button is reset after the popup has finished hiding.
    QTimer::singleShot(0, this, &CalmNavigationRail::_reset_project_visual_state);
}

void CalmNavigationRail::_reset_project_visual_state()
{
    // Cleared ahead of the null check, so a queued opening is cancelled even when there is no
    // button to redraw.
    project_popup_pending_ = false;
    if (project_actions_button.isNull()) {
        return;
    }
    project_actions_button->setDown(false);
    project_actions_button->update();
}

void CalmNavigationRail::_show_help_menu()
{
    if (!prepare_popup_toggle(help_menu.data(), help_popup_pending_, &CalmNavigationRail::_reset_help_visual_state,
                              &CalmNavigationRail::_dismiss_project_popup)) {
        return;
    }
    // The footer rows keep their hover look as a property, so the neighbours' highlights are taken
    // off by hand before help opens.
    _set_footer_row_hover(settings_button_row, false);
    _reset_appearance_visual_state();
    help_popup_pending_ = true;
    QTimer::singleShot(0, this, &CalmNavigationRail::_open_help_menu);
}

void CalmNavigationRail::_open_help_menu()
{
    open_pending_popup(help_popup_pending_, help_menu.data(), help_button_row, help_button,
                       &CalmNavigationRail::_reset_help_visual_state);
}

void CalmNavigationRail::_dismiss_help_popup()
{
    if (!help_menu.isNull() && help_menu->isVisible()) {
        help_menu->hide();
    }
    _reset_help_visual_state();
}

void CalmNavigationRail::_schedule_help_visual_reset()
{
    QTimer::singleShot(0, this, &CalmNavigationRail::_reset_help_visual_state);
}

// Unlike the project reset this has no null checks: the help button and its row must exist before
// any path that dismisses or resets the help popup.
void CalmNavigationRail::_reset_help_visual_state()
{
    help_popup_pending_ = false;
    help_button->setDown(false);
    help_button->clearFocus();
    _set_footer_row_hover(help_button_row, false);
    help_button->update();
    help_button_row->update();
}

// ---- Footer requests ------------------------------------------------------------------------

void CalmNavigationRail::_request_settings()
{
    // Both popups are closed, and any pending opening cancelled, before the signal goes out,
    // because directly connected receivers run inside the emit.
    _dismiss_project_popup();
    _dismiss_help_popup();
    _reset_appearance_visual_state();
    emit appearanceEditorRequested();
}

void CalmNavigationRail::_request_appearance()
{
    _dismiss_project_popup();
    _dismiss_help_popup();
    _reset_appearance_visual_state();
    emit appearanceRequested();
    // Once more after the events the mode switch queued.
    QTimer::singleShot(0, this, &CalmNavigationRail::_reset_appearance_visual_state);
}

void CalmNavigationRail::_reset_appearance_visual_state()
{
    appearance_button->setDown(false);
    // Unchecks the button so that a click does not leave it latched; the current mode is shown
    // through set_appearance_mode instead.
    appearance_button->setChecked(false);
    appearance_button->clearFocus();
    // Qt sets this attribute when the pointer enters and clears it when the pointer leaves.
    // Clearing it by hand drops the hover look even while the pointer still rests on the button.
    appearance_button->setAttribute(Qt::WA_UnderMouse, false);
    appearance_button_row->setAttribute(Qt::WA_UnderMouse, false);
    _set_footer_row_hover(appearance_button_row, false);
    // Makes the style evaluate its rules again for the state set above, so it has to come after
    // those changes and before the repaint.
    appearance_button->style()->unpolish(appearance_button);
    appearance_button->style()->polish(appearance_button);
    appearance_button->update();
    appearance_button_row->update();
}
