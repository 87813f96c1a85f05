/*
 * Builds the rail's widgets and runs its width, its workspace selection and its keyboard and mouse
 * input. The constructor appends each row to root_ as it is made, so creation order is screen
 * order. An event filter on the rows and buttons turns a left release on a row into an activation
 * and navigation keys into moves within a group; workspace activations leave as
 * workspaceRequested. toggle_menu flips is_expanded_ first, and the width animation and its end
 * handler read that flag to know which way the rail is heading. Compact, active and hover states
 * are kept in dynamic properties, so a change to one is followed by a repolish.
 */
#include "shell/calm_navigation_rail.h"

#include "base/python_number.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"
#include "shell/calm_workspace_row.h"

#include <QAction>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The position here serves as button id, as the row's workspaceIndex property and as the argument
// of workspaceRequested, and it also indexes WORKSPACE_TAB_INDEXES. Reordering one array therefore
// means reordering the other: "sequences" is at index 2 here, and entry 2 there sends it to page
// 5.
const std::array<QPair<QString, QString>, 7> CalmNavigationRail::WORKSPACES = {{
    {QStringLiteral("search"), QStringLiteral("Dududividur")},
    {QStringLiteral("words"), QStringLiteral("Word List")},
    {QStringLiteral("sequences"), QStringLiteral("Sequences")},
    {QStringLiteral("stats"), QStringLiteral("Statistics")},
    {QStringLiteral("file"), QStringLiteral("Transcript")},
    {QStringLiteral("import"), QStringLiteral("Import")},
    {QStringLiteral("clipboard"), QStringLiteral("Clipboard")},
}};

// The order of the steps matters. root_ must exist before footer_action, which appends to it, and
// the two closing selections (footer position 0, workspace 0) need their button lists filled.
CalmNavigationRail::CalmNavigationRail(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("calmNavigationRail"));
    setMinimumWidth(collapsed_);
    setMaximumWidth(collapsed_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(10, 14, 10, 12);
    root_->setSpacing(ROW_SPACING);

    menu_button = new CalmVButton(this);
    menu_button->setObjectName(QStringLiteral("calmVButton"));
    menu_button->setText(QString());
    menu_button->setIcon(QIcon(QStringLiteral(":/icons/veldran_icon_64x64.png")));
    menu_button->setIconSize(QSize(36, 36));
    menu_button->setFixedSize(40, 40);
    menu_button->setCursor(Qt::PointingHandCursor);
    menu_button->setToolTip(QStringLiteral("Open the VELDRAN menu"));
    menu_button->setProperty("updateAvailable", false);
    connect(menu_button, &CalmVButton::clicked, this, &CalmNavigationRail::toggle_menu);

    // The effect starts with no blur and a fully transparent colour, so the button shows no glow
    // until a pulse frame is painted. setGraphicsEffect hands ownership to the button.
    update_glow_ = new QGraphicsDropShadowEffect(menu_button);
    update_glow_->setOffset(0, 0);
    update_glow_->setBlurRadius(0);
    update_glow_->setColor(QColor(0, 0, 0, 0));
    menu_button->setGraphicsEffect(update_glow_);

    // One pulse runs linearly from 0.0 to 1.0 in 5200 ms, so the value passed to
    // _paint_update_glow is the plain fraction of time elapsed: 0.25 arrives after 1300 ms. Any
    // shaping of the glow has to come from the painting, not from the easing curve.
    update_pulse_ = new QVariantAnimation(this);
    update_pulse_->setDuration(5200);
    update_pulse_->setStartValue(0.0);
    update_pulse_->setEndValue(1.0);
    update_pulse_->setLoopCount(1);
    update_pulse_->setEasingCurve(QEasingCurve::Linear);
    connect(update_pulse_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _paint_update_glow(value.toDouble()); });
    connect(update_pulse_, &QVariantAnimation::finished, this, &CalmNavigationRail::_finish_update_attention);

    // Single shot: each start gives one call of _restart_update_attention after 2500 ms, and the
    // timer must be started again for another.
    update_repeat_timer_ = new QTimer(this);
    update_repeat_timer_->setSingleShot(true);
    update_repeat_timer_->setInterval(2500);
    connect(update_repeat_timer_, &QTimer::timeout, this, &CalmNavigationRail::_restart_update_attention);

    menu_button_row = new QWidget(this);
    menu_button_row->setObjectName(QStringLiteral("calmRailRow"));
    auto *menu_button_layout = new QHBoxLayout(menu_button_row);
    menu_button_layout->setContentsMargins(5, 0, 5, 0);
    menu_button_layout->setSpacing(4);
    menu_button_layout->addWidget(menu_button);

    update_button = new QPushButton(QStringLiteral("Update available"), menu_button_row);
    update_button->setObjectName(QStringLiteral("calmUpdateAction"));
    update_button->setCursor(Qt::PointingHandCursor);
    update_button->setFixedHeight(40);
    update_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    update_button->setToolTip(QStringLiteral("Open the VELDRAN update page"));
    connect(update_button, &QPushButton::clicked, this, &CalmNavigationRail::_request_update);
    update_button->hide();
    menu_button_layout->addWidget(update_button, 1);

    update_dismiss_button = new QToolButton(menu_button_row);
    update_dismiss_button->setObjectName(QStringLiteral("calmUpdateDismiss"));
    update_dismiss_button->setText(QStringLiteral("\u00D7"));
    update_dismiss_button->setCursor(Qt::PointingHandCursor);
    update_dismiss_button->setToolTip(QStringLiteral("Update reminder options"));
    update_dismiss_button->setFixedSize(18, 28);
    connect(update_dismiss_button, &QToolButton::clicked, this, &CalmNavigationRail::_show_update_dismiss_menu);
    update_dismiss_button->hide();
    menu_button_layout->addWidget(update_dismiss_button);

    update_dismiss_menu = new QMenu(this);
    remind_update_later_action = update_dismiss_menu->addAction(QStringLiteral("Remind me later"));
    skip_update_version_action = update_dismiss_menu->addAction(QStringLiteral("Skip this version"));
    connect(remind_update_later_action, &QAction::triggered, this, &CalmNavigationRail::remindUpdateLaterRequested);
    connect(skip_update_version_action, &QAction::triggered, this, &CalmNavigationRail::skipUpdateVersionRequested);

    // While the two update widgets are hidden, this stretch takes the spare width and keeps the
    // logo button at the left.
    menu_button_layout->addStretch(1);
    root_->addWidget(menu_button_row);

    menu_panel = new QFrame(this);
    menu_panel->setObjectName(QStringLiteral("calmInlineMenu"));
    menu_layout = new QVBoxLayout(menu_panel);
    menu_layout->setContentsMargins(2, 6, 2, 8);
    menu_layout->setSpacing(2);
    menu_panel->hide();
    root_->addWidget(menu_panel);

    workspace_button_group = new QButtonGroup(this);
    workspace_button_group->setExclusive(true);
    for (int i = 0; i < static_cast<int>(WORKSPACES.size()); ++i) {
        const QString &key = WORKSPACES.at(static_cast<std::size_t>(i)).first;
        const QString &title = WORKSPACES.at(static_cast<std::size_t>(i)).second;
        auto *row = new CalmWorkspaceRow(this);
        row->setObjectName(QStringLiteral("calmWorkspaceRow"));
        // Makes Qt deliver hover events to a plain widget and repaint it when the pointer enters
        // or leaves, which hover styling needs.
        row->setAttribute(Qt::WA_Hover, true);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(40);
        row->setProperty("workspaceIndex", i);
        row->setProperty("active", false);
        row->setProperty("compact", true);
        // With the filter on the row, the whole 40 px strip acts as the button, not just the icon;
        // eventFilter reads workspaceIndex back to find which button to click.
        row->installEventFilter(this);
        auto *lay = new QHBoxLayout(row);
        lay->setContentsMargins(5, 0, 5, 0);
        lay->setSpacing(10);

        auto *button = new CalmRailButton(key, title, row);
        button->setObjectName(QStringLiteral("calmWorkspaceIcon"));
        button->setProperty("compact", true);
        button->installEventFilter(this);
        workspace_button_group->addButton(button, i);
        // The index is fixed when the button is made; a click on the checked button emits too.
        connect(button, &CalmRailButton::clicked, this, [this, i]() { emit workspaceRequested(i); });

        auto *label = new QLabel(title, row);
        label->setObjectName(QStringLiteral("calmRailLabel"));
        label->hide();
        // Mouse events over the text pass through to the row, whose filter handles them. Without
        // this the label would be the widget under the pointer.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);

        lay->addWidget(button);
        lay->addWidget(label);
        lay->addStretch(1);
        root_->addWidget(row);
        // Both lists grow in the same pass, so position i names the same workspace in each.
        // set_current_workspace and _set_compact_row_painting index one by the other.
        workspace_buttons.append(button);
        workspace_rows.append({row, label});
    }
    // Takes the spare height, which pushes the divider and the footer rows to the bottom edge.
    root_->addStretch(1);

    footer_divider = new QFrame(this);
    footer_divider->setObjectName(QStringLiteral("calmSidebarFooterDivider"));
    footer_divider->setFixedHeight(9);
    root_->addWidget(footer_divider);

    const FooterRow settings =
        footer_action(QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("calmSettingsButton"));
    settings_button_row = settings.row;
    settings_button = settings.button;
    settings_label = settings.label;
    connect(settings_button, &CalmRailButton::clicked, this, &CalmNavigationRail::_request_settings);

    const FooterRow help =
        footer_action(QStringLiteral("help"), QStringLiteral("Help & Support"), QStringLiteral("calmHelpButton"));
    help_button_row = help.row;
    help_button = help.button;
    help_label = help.label;
    help_popup_pending_ = false;
    connect(help_button, &CalmRailButton::clicked, this, &CalmNavigationRail::_show_help_menu);

    // The appearance row's label names the mode, not the row, and the theme rewrites it.
    appearance_button = new CalmRailButton(QStringLiteral("appearance"), QStringLiteral("Appearance"), this);
    appearance_button->setObjectName(QStringLiteral("calmGearButton"));
    appearance_button->setProperty("compact", true);
    // Footer entries start an action and are never a selection, so they keep no checked state.
    appearance_button->setCheckable(false);
    appearance_button->setAutoExclusive(false);
    connect(appearance_button, &CalmRailButton::clicked, this, &CalmNavigationRail::_request_appearance);
    appearance_button_row = new QWidget(this);
    appearance_button_row->setObjectName(QStringLiteral("calmFooterRow"));
    appearance_button_row->setProperty("footerAction", QStringLiteral("appearance"));
    appearance_button_row->setProperty("hovered", false);
    appearance_button_row->setProperty("compact", true);
    appearance_button_row->setAttribute(Qt::WA_Hover, true);
    appearance_button_row->setCursor(Qt::PointingHandCursor);
    appearance_button_row->setFixedHeight(40);
    appearance_button_row->installEventFilter(this);
    auto *appearance_layout = new QHBoxLayout(appearance_button_row);
    appearance_layout->setContentsMargins(5, 0, 5, 0);
    appearance_layout->setSpacing(10);
    // The button was created as a child of the rail; adding it to this layout reparents it to the
    // row.
    appearance_layout->addWidget(appearance_button);
    appearance_mode_label = new QLabel(QStringLiteral("Light mode"), appearance_button_row);
    appearance_mode_label->setObjectName(QStringLiteral("calmRailLabel"));
    appearance_mode_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    appearance_mode_label->hide();
    appearance_layout->addWidget(appearance_mode_label);
    appearance_layout->addStretch(1);
    root_->addWidget(appearance_button_row);

    // This order is the order of the navigation keys: Settings is 0, Help 1, Appearance 2. It has
    // to match the rows on screen for Up and Down to move as seen.
    footer_buttons_ = {settings_button, help_button, appearance_button};
    for (CalmRailButton *button : footer_buttons_) {
        button->installEventFilter(this);
    }
    footer_keyboard_index_ = 0;
    // Leaves Settings as the footer's one Tab stop without taking the focus.
    _set_footer_keyboard_index(0);

    // The name must match the Q_PROPERTY, since the animation finds it by text at run time. Each
    // step goes through _set_rail_width, which moves the minimum and maximum together so the
    // layout cannot pick another width.
    anim_ = new QPropertyAnimation(this, "railWidth", this);
    anim_->setDuration(190);
    anim_->setEasingCurve(QEasingCurve::OutCubic);

    // Checks the first workspace without emitting workspaceRequested, because setChecked does not
    // raise clicked.
    set_current_workspace(0);
}

// Makes one footer row and appends it to root_, so the calls must come in display order and after
// root_ is created. The row's filter is installed before the caller has stored the returned
// pointers, so events caused by adding the layout and label reach eventFilter while the matching
// members are still null.
CalmNavigationRail::FooterRow CalmNavigationRail::footer_action(const QString &kind, const QString &title,
                                                                const QString &object_name)
{
    auto *button = new CalmRailButton(kind, title, this);
    button->setObjectName(object_name);
    button->setProperty("compact", true);
    button->setCheckable(false);
    button->setAutoExclusive(false);

    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("calmFooterRow"));
    row->setProperty("footerAction", kind);
    row->setProperty("hovered", false);
    row->setProperty("compact", true);
    row->setAttribute(Qt::WA_Hover, true);
    row->setCursor(Qt::PointingHandCursor);
    row->setFixedHeight(40);
    row->installEventFilter(this);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(10);
    layout->addWidget(button);

    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("calmRailLabel"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    label->hide();
    layout->addWidget(label);
    layout->addStretch(1);

    root_->addWidget(row);
    return {row, button, label};
}

// Skips slots that are still null, as they are while the constructor runs. Footer positions used
// for the keyboard are positions in this filtered list, not in footer_buttons_.
QList<CalmRailButton *> CalmNavigationRail::footer_buttons() const
{
    QList<CalmRailButton *> buttons;
    for (CalmRailButton *button : footer_buttons_) {
        if (button != nullptr) {
            buttons.append(button);
        }
    }
    return buttons;
}

// Style-sheet rules that test a dynamic property are matched when a widget is polished, so
// setProperty alone changes nothing on screen. The widget must not be null.
void CalmNavigationRail::repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

int CalmNavigationRail::_get_rail_width() const { return width(); }

void CalmNavigationRail::_set_rail_width(int width)
{
    setMinimumWidth(width);
    setMaximumWidth(width);
}

// ---- Collapse and expansion -----------------------------------------------------------------

void CalmNavigationRail::toggle_menu()
{
    // Flipped before anything else, because restart_width_animation reads it to decide whether the
    // run ends in _finish_collapse.
    is_expanded_ = !is_expanded_;
    if (!is_expanded_) {
        // The popups close as the collapse starts, not when it ends, so neither stays open beside
        // a shrinking rail.
        _dismiss_project_popup();
        _dismiss_help_popup();
    }
    _set_compact_row_painting(!is_expanded_);
    if (is_expanded_) {
        // The expanded-only widgets appear as the rail begins to widen and stay while it
        // narrows; only the end of a collapse hides them.
        emit menuOpened();
        // The update widgets come back only while an update is on offer; the other expanded-only
        // widgets are shown unconditionally.
        update_button->setVisible(update_available_);
        update_dismiss_button->setVisible(update_available_);
        menu_panel->show();
        for (const auto &row : workspace_rows) {
            row.second->show();
        }
        settings_label->show();
        help_label->show();
        appearance_mode_label->show();
    }
    restart_width_animation(is_expanded_ ? expanded_ : collapsed_);
}

// Safe to call in mid-run: a collapse caught at 120 px and reversed runs from 120 to 218 over the
// full 190 ms.
void CalmNavigationRail::restart_width_animation(int target)
{
    anim_->stop();
    // Drops the connection of an earlier collapse, so repeated toggling never stacks several calls
    // on one finished signal and an expansion has none.
    disconnect(anim_, &QPropertyAnimation::finished, this, &CalmNavigationRail::_finish_collapse);
    if (!is_expanded_) {
        connect(anim_, &QPropertyAnimation::finished, this, &CalmNavigationRail::_finish_collapse);
    }
    // From the current width, for the full duration, also after a reversal.
    anim_->setStartValue(width());
    anim_->setEndValue(target);
    anim_->start();
}

void CalmNavigationRail::_finish_collapse()
{
    // Hiding now would strip the labels from a rail that has been opened again.
    if (is_expanded_) {
        return;
    }
    menu_panel->hide();
    update_button->hide();
    update_dismiss_button->hide();
    for (const auto &row : workspace_rows) {
        row.second->hide();
    }
    settings_label->hide();
    help_label->hide();
    appearance_mode_label->hide();
}

// Sets the flag on row and button alike, since each is polished on its own. It runs at the start
// of a toggle in both directions, so the row painting changes at once while the width is still
// moving.
void CalmNavigationRail::_set_compact_row_painting(bool compact)
{
    QVector<QPair<QWidget *, QWidget *>> pairs;
    for (int i = 0; i < workspace_rows.size(); ++i) {
        pairs.append({workspace_rows.at(i).first, workspace_buttons.at(i)});
    }
    pairs.append({settings_button_row, settings_button});
    pairs.append({help_button_row, help_button});
    pairs.append({appearance_button_row, appearance_button});
    for (const auto &pair : pairs) {
        pair.first->setProperty("compact", compact);
        pair.second->setProperty("compact", compact);
        repolish(pair.first);
        repolish(pair.second);
    }
}

// ---- Workspace selection and keyboard --------------------------------------------------------

void CalmNavigationRail::set_row_spacing(int spacing)
{
    // An unchanged value is skipped because setSpacing invalidates the layout.
    if (root_ != nullptr && root_->spacing() != spacing) {
        root_->setSpacing(spacing);
    }
}

int CalmNavigationRail::row_spacing() const { return root_ != nullptr ? root_->spacing() : ROW_SPACING; }

// Works in either direction in one pass. From 4 to 1, checking 1 makes the exclusive group uncheck
// 4. From 1 to 4, the attempt to uncheck 1 is refused, and checking 4 later in the loop releases
// it.
void CalmNavigationRail::set_current_workspace(int index)
{
    for (int i = 0; i < workspace_buttons.size(); ++i) {
        const bool active = i == index;
        CalmRailButton *button = workspace_buttons.at(i);
        // An exclusive group refuses to uncheck its checked button, so an index that names
        // no workspace leaves the last one checked.
        button->setChecked(active);
        // Only the active button can be reached by Tab, so the seven workspaces count as one stop
        // and the arrow keys move among them.
        button->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
        CalmWorkspaceRow *row = workspace_rows.at(i).first;
        QLabel *label = workspace_rows.at(i).second;
        row->setProperty("active", active);
        repolish(row);
        // repolish was given only the row; the label is polished too, so a rule that ties its look
        // to the row's active property is matched again.
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

// Up from position 0 of 7 asks for mod(-1, 7) and must wrap to 6, where C++'s % would give -1, an
// invalid index. Down from 6 gives mod(7, 7), which is 0. Count must be above zero; both callers
// ensure this by first finding the watched button in the list.
std::optional<int> CalmNavigationRail::key_target(int key, int current, int count)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return veldran::py::mod(current - 1, count);
    case Qt::Key_Down:
    case Qt::Key_Right:
        return veldran::py::mod(current + 1, count);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
}

bool CalmNavigationRail::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();

    // The cast gives null for a watched row, and indexOf then returns -1 because the list holds no
    // null, so rows fall through to the mouse handling below.
    const int workspace_index = workspace_buttons.indexOf(qobject_cast<CalmRailButton *>(watched));
    if (workspace_index >= 0 && type == QEvent::KeyPress) {
        const auto target = key_target(static_cast<QKeyEvent *>(event)->key(), workspace_index,
                                       static_cast<int>(workspace_buttons.size()));
        if (target) {
            CalmRailButton *button = workspace_buttons.at(*target);
            // A workspace key move activates as well as moves: click emits workspaceRequested,
            // even when Home is pressed on the first workspace. Selection and focus are then set
            // here, without relying on whoever receives the signal.
            button->click();
            set_current_workspace(*target);
            button->setFocus(Qt::OtherFocusReason);
            event->accept();
            // Consuming the key also keeps QAbstractButton's own arrow handling within a group
            // from moving a second time.
            return true;
        }
    }

    const QList<CalmRailButton *> footer = footer_buttons();
    const int footer_index = footer.indexOf(qobject_cast<CalmRailButton *>(watched));
    if (footer_index >= 0 && type == QEvent::KeyPress) {
        const auto target =
            key_target(static_cast<QKeyEvent *>(event)->key(), footer_index, static_cast<int>(footer.size()));
        if (target) {
            // Unlike the workspace keys, footer keys only move the focus; nothing is triggered
            // until the button itself is activated.
            _set_footer_keyboard_index(*target, true);
            event->accept();
            return true;
        }
    }

    for (const auto &pair : workspace_rows) {
        if (watched != pair.first) {
            continue;
        }
        // Other mouse buttons and other events on the row are not consumed and go on to the base
        // class.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const int i = pair.first->property("workspaceIndex").toInt();
            if (i >= 0 && i < workspace_buttons.size()) {
                workspace_buttons.at(i)->click();
                event->accept();
                return true;
            }
        }
        break;
    }

    // The null checks matter during construction: adding a label or layout to a filtered row
    // already sends events here, before the row and button members have been assigned.
    QVector<QPair<QWidget *, CalmRailButton *>> footer_rows;
    if (settings_button_row != nullptr && settings_button != nullptr) {
        footer_rows.append({settings_button_row, settings_button});
    }
    if (help_button_row != nullptr && help_button != nullptr) {
        footer_rows.append({help_button_row, help_button});
    }
    if (appearance_button_row != nullptr && appearance_button != nullptr) {
        footer_rows.append({appearance_button_row, appearance_button});
    }
    for (const auto &pair : footer_rows) {
        if (watched != pair.first) {
            continue;
        }
        // Enter and HoverEnter can both report the same arrival; the second changes nothing
        // because _set_footer_row_hover ignores a repeated state. The event is not consumed, so
        // the row still receives it.
        if (type == QEvent::Enter || type == QEvent::HoverEnter) {
            _set_footer_row_hover(pair.first, true);
        } else if (type == QEvent::Leave || type == QEvent::HoverLeave) {
            _set_footer_row_hover(pair.first, false);
        }
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The help button's clicked signal leads to the same function; calling it directly
            // leaves out the pressed and released steps that click would go through.
            if (pair.second == help_button) {
                _show_help_menu();
            } else {
                pair.second->click();
            }
            event->accept();
            return true;
        }
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// Clamps the index instead of wrapping it: with three buttons, 5 becomes 2 and -1 becomes 0. With
// no buttons the stored index stays as it was.
void CalmNavigationRail::_set_footer_keyboard_index(int index, bool focus)
{
    const QList<CalmRailButton *> footer = footer_buttons();
    if (footer.isEmpty()) {
        return;
    }
    footer_keyboard_index_ = std::max(0, std::min(index, static_cast<int>(footer.size()) - 1));
    for (int position = 0; position < footer.size(); ++position) {
        footer.at(position)->setFocusPolicy(position == footer_keyboard_index_ ? Qt::StrongFocus : Qt::NoFocus);
    }
    // The focus moves only on request, so the constructor can choose the Tab stop without pulling
    // the focus into the rail.
    if (focus) {
        footer.at(footer_keyboard_index_)->setFocus(Qt::OtherFocusReason);
    }
}

// Repolishing is costly next to a property test, so an unchanged state returns early. A row that
// never had the property set reads as not hovered.
void CalmNavigationRail::_set_footer_row_hover(QWidget *row, bool hovered)
{
    if (row == nullptr || row->property("hovered").toBool() == hovered) {
        return;
    }
    row->setProperty("hovered", hovered);
    repolish(row);
}
