// The form's legacy toolbar: uniform buttons of frozen size, permanent labels that paint
// the text of every state, the pressed overlay of ordinary buttons, and the two buttons
// that open menus. The shell hides the toolbar, but it stays wired and themed.

#include "window/shell/shell_area.h"

#include "shell/shell_owner.h"
#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/shell/shell_host.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Every role a style may draw button text with is listed, because a role left out would keep the
// colour of the earlier palette and show through in some states.
constexpr QPalette::ColorRole TEXT_ROLES[] = {QPalette::ButtonText, QPalette::WindowText, QPalette::Text,
                                              QPalette::HighlightedText, QPalette::BrightText};

// The palette with every text role in every group set to `colour`.
QPalette with_text_colour(QPalette palette, const QColor &colour)
{
    // Three groups times five roles gives fifteen entries, so the text keeps its colour when the
    // window loses focus or a button is disabled. The palette came in by value, and the caller's
    // own copy is untouched until it sets the result.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : TEXT_ROLES) {
            palette.setColor(group, role, colour);
        }
    }
    return palette;
}

// Dark text goes on the light theme and near-white text on the dark one. The palette code and the
// label sheets both take the colour from here, so the two ways of painting a resting button agree.
QString resting_text_colour(bool light) { return light ? QStringLiteral("#202124") : QStringLiteral("#F7F7F8"); }

// Retires a label and clears the caller's pointer in one step. The pointer comes by reference:
// deleteLater() leaves the object alive until the event loop runs, and a pointer still set would
// make callers take the label for a usable one.
void discard_label(QPointer<QLabel> &label)
{
    if (label != nullptr) {
        // Hiding comes first, since the deletion is only queued and the label would otherwise stay
        // painted over the button until then.
        label->hide();
        label->deleteLater();
    }
    label = nullptr;
}

}  // namespace

// ---- Button records ------------------------------------------------------------------------------

ShellArea::ToolbarButtonState &ShellArea::toolbar_button_state(QToolButton *button)
{
    // The subscript creates an empty record for a button not seen before, so this lookup has a
    // side effect. Const code goes through find_toolbar_button_state, which adds nothing.
    ToolbarButtonState &state = _toolbar_button_states[button];
    if (state.button == nullptr) {
        // New, or left behind by a destroyed button at the same address.
        state = ToolbarButtonState();
        state.button = button;
    }
    return state;
}

// Finds a record without creating one. The map is keyed by address alone, so the stored guarded
// pointer is compared too: it reads null once its button is destroyed, and an old record then
// counts as absent even if a new widget has taken the address.
const ShellArea::ToolbarButtonState *ShellArea::find_toolbar_button_state(const QWidget *button) const
{
    const auto found = _toolbar_button_states.find(button);
    if (found == _toolbar_button_states.end() || found->second.button != button) {
        return nullptr;
    }
    return &found->second;
}

// Null has several causes that callers treat alike: no record, a record of a destroyed button, or
// a label never made or already discarded.
QLabel *ShellArea::toolbar_popup_label(const QWidget *button) const
{
    const ToolbarButtonState *state = find_toolbar_button_state(button);
    return state == nullptr ? nullptr : state->popup_label.data();
}

QLabel *ShellArea::toolbar_pressed_label(const QWidget *button) const
{
    const ToolbarButtonState *state = find_toolbar_button_state(button);
    return state == nullptr ? nullptr : state->pressed_label.data();
}

// Collects the buttons in toolbar order, going by the actions. Separators are skipped, and so is
// an action whose widget is not a QToolButton, so callers can use each pointer without a null
// test.
std::vector<QToolButton *> ShellArea::toolbar_buttons() const
{
    Ui_MainWindow &form = _host->shell_form();
    std::vector<QToolButton *> buttons;
    for (QAction *action : form.toolBar->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (auto *button = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(action))) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

// The null test matters: before the two menu buttons exist their pointers are null as well, and a
// null argument would otherwise match them.
bool ShellArea::is_toolbar_popup_button(const QWidget *button) const
{
    return button != nullptr && (button == _formatting_button.data() || button == _appearance_button.data());
}

bool ShellArea::light_mode() const { return _owner.effective_appearance_mode() == QLatin1String("light"); }

// True for the light theme with or without a custom accent, and for the dark theme with a custom
// accent. Only dark with the built-in accent returns false; that same case is the one in which
// ordinary buttons carry no permanent label.
bool ShellArea::toolbar_uses_pressed_overlay() const { return light_mode() || _host->custom_accent_active(); }

// ---- Items and geometry ----------------------------------------------------------------------------

QToolButton *ShellArea::formatting_button() const { return _formatting_button.data(); }

QToolButton *ShellArea::appearance_button() const { return _appearance_button.data(); }

// Adds the two menu entries and finds the buttons the toolbar made for them. Quit serves as the
// anchor, so the end of the toolbar reads Check Formatting, Appearance, Quit. The window is parent
// of the actions and the menu and context of the connections.
void ShellArea::add_toolbar_popup_entries()
{
    Ui_MainWindow &form = _host->shell_form();
    QWidget *window = _context.context_window();
    _action_appearance = new QAction(QStringLiteral("Appearance"), window);
    form.toolBar->insertAction(form.actionQuit, _action_appearance);
    _action_check_formatting = new QAction(QStringLiteral("Check Formatting"), window);
    _check_formatting_menu = new QMenu(window);
    _action_check_selected_formatting = _check_formatting_menu->addAction(QStringLiteral("Selected Text File(s)"));
    _action_check_all_formatting = _check_formatting_menu->addAction(QStringLiteral("Entire Corpus"));
    // Appearance has to be inserted before this line, because it is the anchor that puts Check
    // Formatting to its left.
    form.toolBar->insertAction(_action_appearance, _action_check_formatting);

    // The toolbar creates a button only when its action is inserted, so the lookup has to follow
    // insertAction. A failed cast leaves the pointer null, and the show functions then do nothing.
    _formatting_button = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(_action_check_formatting));
    QObject::connect(_action_check_formatting, &QAction::triggered, window, [this] { show_check_formatting_menu(); });
    _appearance_button = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(_action_appearance));
    if (auto *quit = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(form.actionQuit));
        quit != nullptr && _appearance_button != nullptr) {
        // Appearance takes its font and style from its neighbour Quit at first; the normalize call
        // below then lays the shared values of the reference button over both.
        _appearance_button->setFont(quit->font());
        _appearance_button->setToolButtonStyle(quit->toolButtonStyle());
        _appearance_button->setAutoRaise(quit->autoRaise());
    }
    QObject::connect(_action_appearance, &QAction::triggered, window, [this] { show_appearance_menu(); });

    normalize_toolbar_items();
}

// Gives every button the font, style and height of the Add File button, which serves as the
// reference. It can be run again at any time: heights are measured only on the first run, and
// widths are fixed only once capture_final_toolbar_geometry has recorded them. Without a reference
// button nothing is changed.
void ShellArea::normalize_toolbar_items()
{
    Ui_MainWindow &form = _host->shell_form();
    auto *reference = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(form.actionAdd_File));
    if (reference == nullptr) {
        return;
    }
    const QFont font = reference->font();
    const Qt::ToolButtonStyle style = reference->toolButtonStyle();
    form.toolBar->setFont(font);
    // The optional is tested rather than a number, so a later run in another theme or with labels
    // in place cannot replace the first measurement. Lines further down dereference it without a
    // test and rely on this block having run.
    if (!_toolbar_dark_item_height) {
        // Measured once, from the native buttons, before any permanent button_label exists.
        _toolbar_dark_item_height = reference->sizeHint().height();
        _toolbar_dark_height = form.toolBar->sizeHint().height();
    }
    // A height of zero would collapse the toolbar, so a measurement that gave nothing usable is
    // not applied.
    if (_toolbar_dark_height.value_or(0) > 0) {
        form.toolBar->setFixedHeight(*_toolbar_dark_height);
    }
    const bool overlay = toolbar_uses_pressed_overlay();
    const QColor resting(resting_text_colour(light_mode()));
    for (QAction *action : form.toolBar->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // The font goes on the button, never on the action: the desktop menus and the rail
        // share these actions, and an action's font would outweigh the menu's own there.
        auto *button = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(action));
        if (button == nullptr) {
            continue;
        }
        // Qt keeps a filter object once per target and moves it to the front when it is installed
        // again, so repeated runs do not deliver an event twice.
        button->installEventFilter(_context.context_window());
        toolbar_button_state(button);
        button->setFont(font);
        button->setToolButtonStyle(style);
        button->setAutoRaise(true);
        button->setContentsMargins(0, 0, 0, 0);
        // Opening both limits undoes an earlier setFixedWidth. Without this a button missing from
        // the width map would keep the width of the previous run.
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        button->setMinimumHeight(*_toolbar_dark_item_height);
        button->setMaximumHeight(*_toolbar_dark_item_height);
        // Three cases meet here: no map means widths were never captured, an empty map means they
        // are being measured, and a filled map fixes each button it names. An action added after
        // the capture is not found and keeps its natural width.
        if (_toolbar_final_dark_widths) {
            if (const auto width = _toolbar_final_dark_widths->find(action);
                width != _toolbar_final_dark_widths->end()) {
                button->setFixedWidth(width->second);
            }
        }
        button->updateGeometry();
        // Only the overlay themes write a palette here; in the dark theme with the built-in accent
        // the button's palette is left as it is.
        if (overlay) {
            button->setPalette(with_text_colour(button->palette(), resting));
        }
    }
}

// Freezes each button at the width of its own text. The texts are put back and the labels hidden,
// the buttons are normalized without fixed widths, the size hints are read, and a second normalize
// applies them. A button whose hint is 96 pixels stays 96 wide when its text is later emptied for
// a label.
void ShellArea::capture_final_toolbar_geometry()
{
    Ui_MainWindow &form = _host->shell_form();
    // Every labelled button is measured with its action's text, not with the empty text
    // its button_label stands over, or its frozen width would not fit the button_label.
    std::vector<QPointer<QLabel>> hidden;
    for (QToolButton *button : toolbar_buttons()) {
        QLabel *button_label = toolbar_popup_label(button);
        if (button_label != nullptr) {
            button_label->hide();
            hidden.emplace_back(button_label);
        }
        // The two menu buttons are included even when no label was found, since their own text may
        // still be empty at this point.
        if ((button_label != nullptr || is_toolbar_popup_button(button)) && button->defaultAction() != nullptr) {
            button->setText(button->defaultAction()->text());
        }
    }
    // An empty map, not a reset optional: the next normalize finds no entry for any action and so
    // leaves every width open while the hints are read.
    _toolbar_final_dark_widths = std::map<QAction *, int>();
    normalize_toolbar_items();
    std::map<QAction *, int> widths;
    for (QAction *action : form.toolBar->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (auto *button = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(action))) {
            widths[action] = button->sizeHint().width();
        }
    }
    _toolbar_final_dark_widths = std::move(widths);
    normalize_toolbar_items();
    // The labels were held by guarded pointers, so one destroyed in the meantime is skipped. The
    // configure call that follows empties the button texts again and decides which labels remain.
    for (const QPointer<QLabel> &button_label : hidden) {
        if (button_label != nullptr) {
            button_label->show();
        }
    }
    configure_toolbar_popup_labels();
}

// ---- Permanent labels --------------------------------------------------------------------------------

void ShellArea::configure_toolbar_popup_labels()
{
    Ui_MainWindow &form = _host->shell_form();
    const bool light = light_mode();
    const bool custom = _host->custom_accent_active();
    QFont label_font = form.toolBar->font();
    if (auto *quit = qobject_cast<QToolButton *>(form.toolBar->widgetForAction(form.actionQuit))) {
        label_font = quit->font();
    }
    for (QToolButton *button : toolbar_buttons()) {
        ToolbarButtonState &state = toolbar_button_state(button);
        QAction *action = button->defaultAction();
        if (!light && !custom && !is_toolbar_popup_button(button)) {
            discard_label(state.popup_label);
            // The text was emptied while the label stood over the button, so it must come back
            // with the label's removal or the button would be blank.
            if (action != nullptr) {
                button->setText(action->text());
            }
            continue;
        }
        if (state.popup_label == nullptr) {
            // As a child of the button the label is destroyed with it, and the guarded pointer in
            // the record then turns null by itself.
            auto *button_label = new QLabel(action != nullptr ? action->text() : QString(), button);
            button_label->setObjectName(QStringLiteral("toolbarPopupPermanentLabel"));
            button_label->setAlignment(Qt::AlignCenter);
            // The label covers the whole button; unless it lets the mouse through, clicks and
            // hover would never reach the button beneath.
            button_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            state.popup_label = button_label;
        }
        state.popup_label->setFont(label_font);
        // Only the label may paint the text. If the button kept its own, the two would be drawn
        // over each other.
        button->setText(QString());
        state.popup_label->setGeometry(button->rect());
        state.popup_label->show();
        state.popup_label->raise();
        set_toolbar_popup_visual_state(button, QStringLiteral("rest"));
    }
}

// Colours the permanent label for "hover", "pressed" or, for any other word, the resting state.
// Without a custom accent, hover gives #FFFFFF in the dark theme and #7D1F45 in the light one.
// With a custom accent both active states ask the host for the colour that belongs on that accent.
// A button without a label is left alone.
void ShellArea::set_toolbar_popup_visual_state(QToolButton *button, const QString &state)
{
    QLabel *button_label = toolbar_popup_label(button);
    if (button_label == nullptr) {
        return;
    }
    // The text is read from the action each time, so a renamed action shows its new text at the
    // next change of state.
    if (button->defaultAction() != nullptr) {
        button_label->setText(button->defaultAction()->text());
    }
    const bool light = light_mode();
    const bool custom = _host->custom_accent_active();
    const bool hover = state == QLatin1String("hover");
    const bool pressed = state == QLatin1String("pressed");
    QString colour;
    if ((hover || pressed) && !custom && !light) {
        colour = QStringLiteral("#FFFFFF");
    } else if (hover && !custom && light) {
        colour = QStringLiteral("#7D1F45");
    } else if (pressed && !custom && light) {
        colour = QStringLiteral("#FFFFFF");
    } else if (hover || pressed) {
        // This branch is reached only with a custom accent, because the three above cover hover
        // and pressed for both themes without one.
        colour = _host->accent_hex(pressed ? veldran::appearance::AccentRole::on_pressed
                                           : veldran::appearance::AccentRole::on_hover);
    } else {
        colour = resting_text_colour(light);
    }
    // The sheet gives the label's text every colour it shows; set again unchanged it would
    // only polish the label again.
    const QString sheet =
        QStringLiteral("color: ") + colour + QStringLiteral("; background: transparent; border: none;");
    if (button_label->styleSheet() != sheet) {
        button_label->setStyleSheet(sheet);
    }
    button_label->setGeometry(button->rect());
    button_label->raise();
}

// ---- Pressed overlay ----------------------------------------------------------------------------------

void ShellArea::activate_light_toolbar_button(QWidget *widget)
{
    auto *button = qobject_cast<QToolButton *>(widget);
    if (button == nullptr || is_toolbar_popup_button(button)) {
        return;
    }
    ToolbarButtonState &state = toolbar_button_state(button);
    if (state.press_state) {
        return;  // applied once; a second press never stacks or overwrites
    }
    // The snapshot has to be taken before any of the changes below. Taken later it would hold the
    // emptied text and the pressed sheet, and restoring would make the pressed look permanent.
    state.press_state = ToolbarPressState{button->styleSheet(), button->palette(), button->autoRaise(), button->text()};
    button->setPalette(with_text_colour(button->palette(), QColor(QStringLiteral("#FFFFFF"))));
    button->setAutoRaise(false);
    const bool custom = _host->custom_accent_active();
    const QString background =
        custom ? _host->accent_hex(veldran::appearance::AccentRole::pressed) : QStringLiteral("#7D1F45");
    const QString foreground =
        custom ? _host->accent_hex(veldran::appearance::AccentRole::on_pressed) : QStringLiteral("#FFFFFF");
    button->setStyleSheet(QStringLiteral("background-color: ") + background + QStringLiteral("; color: ") + foreground +
                          QStringLiteral("; border: none;"));
    // The text moves from the button to the label, so it is read before the button is emptied.
    const QString label_text = button->text();
    button->setText(QString());
    auto *button_label = new QLabel(label_text, button);
    button_label->setObjectName(QStringLiteral("lightToolbarPressedLabel"));
    button_label->setFont(button->font());
    button_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    button_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    button_label->setStyleSheet(QStringLiteral("color: ") + foreground +
                                QStringLiteral("; background: transparent; border: none;"));
    button_label->setGeometry(0, 0, button->width(), button->height());
    button_label->show();
    button_label->raise();
    state.pressed_label = button_label;
}

// Puts back what activate_light_toolbar_button saved. It does nothing when no press is recorded,
// so release, leave and hide can each call it in any order and only the first has an effect.
void ShellArea::restore_light_toolbar_button(QWidget *widget)
{
    auto *button = qobject_cast<QToolButton *>(widget);
    if (button == nullptr) {
        return;
    }
    // The const lookup comes first so that merely asking about a button does not add a record for
    // it.
    if (find_toolbar_button_state(button) == nullptr || !toolbar_button_state(button).press_state) {
        return;
    }
    ToolbarButtonState &state = toolbar_button_state(button);
    // A copy is taken because the reset on the next line destroys the stored one. Clearing the
    // record before touching the button means a call made again by an event from these setters
    // finds nothing left to restore.
    const ToolbarPressState saved = *state.press_state;
    state.press_state.reset();
    discard_label(state.pressed_label);
    button->setText(saved.label_text);
    button->setDown(false);
    button->setStyleSheet(saved.style);
    button->setPalette(saved.palette);
    button->setAutoRaise(saved.auto_raise);
}

void ShellArea::defer_light_toolbar_press(QToolButton *button)
{
    // The number is remembered now and compared when the timer fires. A press queued at generation
    // 3 is dropped if reset_toolbar_popup_button has raised it to 4 meanwhile, so a reset is not
    // followed by an outdated pressed look.
    const int generation = toolbar_button_state(button).press_generation;
    // Timers with the button as context never fire for a destroyed button.
    QTimer::singleShot(0, button, [this, button, generation] {
        if (toolbar_button_state(button).press_generation == generation) {
            activate_light_toolbar_button(button);
        }
    });
}

void ShellArea::defer_light_toolbar_restore(QToolButton *button)
{
    // Delayed like the press, so that a quick release does not restore before the queued press has
    // been applied, find nothing saved and leave the pressed look standing.
    QTimer::singleShot(0, button, [this, button] { restore_light_toolbar_button(button); });
}

// ---- Popup menus ----------------------------------------------------------------------------------------

void ShellArea::show_appearance_menu()
{
    if (QToolButton *button = _appearance_button.data()) {
        // The point is the button's lower left corner in screen coordinates, so the menu drops
        // down directly below it.
        exec_toolbar_popup_menu(button, _host->appearance_popup_menu(),
                                button->mapToGlobal(QPoint(0, button->height())));
    }
}

void ShellArea::show_check_formatting_menu()
{
    if (QToolButton *button = _formatting_button.data()) {
        exec_toolbar_popup_menu(button, _check_formatting_menu, button->mapToGlobal(QPoint(0, button->height())));
    }
}

void ShellArea::exec_toolbar_popup_menu(QToolButton *button, QMenu *menu, const QPoint &position)
{
    // The menu runs its own event loop, so the button's states are cleared before it opens,
    // when it closes and once more after the events that closing left behind.
    reset_toolbar_popup_button(button);
    _owner.style_popup_menu(menu);
    // exec() returns only when the menu closes, and what is chosen there may destroy the button.
    // The guarded pointer shows this, and the raw one is not used again before it is tested.
    const QPointer<QToolButton> guarded(button);
    menu->exec(position);
    if (guarded == nullptr) {
        return;
    }
    reset_toolbar_popup_button(button);
    QTimer::singleShot(0, button, [this, button] { reset_toolbar_popup_button(button); });
}

// Brings a button to rest whatever state it was in. The saved look is restored first, then
// overwritten with the palette and sheet of the theme in force now, which matters when the theme
// changed while the appearance menu was open.
void ShellArea::reset_toolbar_popup_button(QWidget *widget)
{
    auto *button = qobject_cast<QToolButton *>(widget);
    if (button == nullptr) {
        return;
    }
    ToolbarButtonState &state = toolbar_button_state(button);
    // Raised before anything else so that a pressed look still waiting in its timer is dropped.
    state.press_generation += 1;
    restore_light_toolbar_button(button);
    state.press_state.reset();
    discard_label(state.pressed_label);
    if (QAction *action = button->defaultAction()) {
        // With a permanent label the label gets the text and the button stays empty; without one
        // the button paints its own.
        if (state.popup_label != nullptr) {
            state.popup_label->setText(action->text());
            button->setText(QString());
        } else {
            button->setText(action->text());
        }
    }
    const bool light = light_mode();
    button->setPalette(with_text_colour(_host->resting_toolbar_palette(light), QColor(resting_text_colour(light))));
    button->setStyleSheet(_host->resting_toolbar_style_sheet(button));
    button->setAutoRaise(true);
    button->setDown(false);
    button->setChecked(false);
    button->clearFocus();
    // While a menu is open the button may never be told that the pointer has left. The event is
    // sent by hand and the under-mouse flag cleared, or the style would go on drawing the button
    // as hovered.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    button->setAttribute(Qt::WA_UnderMouse, false);
    // The style works out a widget's look when polishing it, so it is made to forget the button
    // and look at it afresh.
    button->style()->unpolish(button);
    button->style()->polish(button);
    set_toolbar_popup_visual_state(button, QStringLiteral("rest"));
    button->update();
}

// ---- Events ----------------------------------------------------------------------------------------------

void ShellArea::filter_toolbar_event(QToolButton *button, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (QLabel *button_label = toolbar_popup_label(button)) {
        switch (type) {
        case QEvent::Resize:
            button_label->setGeometry(button->rect());
            break;
        case QEvent::Enter:
            set_toolbar_popup_visual_state(button, QStringLiteral("hover"));
            break;
        case QEvent::MouseButtonPress:
            set_toolbar_popup_visual_state(button, QStringLiteral("pressed"));
            break;
        case QEvent::MouseButtonRelease:
            // A menu button rests after the release, since its menu takes over the pointer. An
            // ordinary button is taken to be still under the pointer and goes back to hover.
            set_toolbar_popup_visual_state(button, is_toolbar_popup_button(button) ? QStringLiteral("rest")
                                                                                   : QStringLiteral("hover"));
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            set_toolbar_popup_visual_state(button, QStringLiteral("rest"));
            break;
        default:
            break;
        }
    }
    // Stops here for buttons elsewhere than directly on the toolbar, for themes without an
    // overlay, and for labelled buttons, which were handled above; a second label from the overlay
    // would double their text.
    if (button->parentWidget() != _host->shell_form().toolBar || !toolbar_uses_pressed_overlay() ||
        toolbar_popup_label(button) != nullptr) {
        return;
    }
    switch (type) {
    case QEvent::MouseButtonPress:
        defer_light_toolbar_press(button);
        break;
    case QEvent::MouseButtonRelease:
        defer_light_toolbar_restore(button);
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // Leave and hide restore at once, without a timer.
        restore_light_toolbar_button(button);
        break;
    default:
        break;
    }
}
