/*
 * Shows a column of checkable buttons, one per label, of which one at a time is current and
 * reachable by Tab. The button's index in the list is also its id in the button group, so the
 * checked id is the current row. Clicks, setCurrentRow and the keys caught by the event filter all
 * lead to _set_keyboard_row, which moves the Tab stop along with the selection. No row is selected
 * on construction; the first click or setCurrentRow does that.
 */
#include "widgets/veldran_settings_category_rail.h"

#include "shell/keyboard_navigation.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>

VeldranSettingsCategoryRail::VeldranSettingsCategoryRail(const QStringList &labels, int width, int item_height,
                                                         int spacing, QWidget *parent)
    : QFrame(parent), _button_style(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("settingsCategoryRail"));
    button_group = new QButtonGroup(this);
    button_group->setExclusive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (int row = 0; row < labels.size(); ++row) {
        const QString &label = labels.at(row);
        auto *button = new QPushButton(this);
        // Doubled, an ampersand shows as itself and makes no mnemonic.
        button->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setObjectName(QStringLiteral("settingsCategoryButton"));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFixedSize(width, item_height);
        button->setAttribute(Qt::WA_Hover, true);
        if (_button_style) {
            // setStyle does not take ownership, so _button_style has to live as long as the
            // buttons. If Fusion could not be created, they keep the default style.
            button->setStyle(_button_style.get());
        }
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(QStringLiteral("Open ") + label + QStringLiteral(" settings"));
        button->setProperty("veldranManagedFocusGroup", true);
        button->installEventFilter(this);
        // clicked is not sent by setChecked, so setCurrentRow has to emit the signal itself. A
        // click on the current row emits it again, setCurrentRow does not.
        connect(button, &QPushButton::clicked, this, [this, row] {
            _set_keyboard_row(row);
            emit currentRowChanged(row);
        });
        button_group->addButton(button, row);
        buttons.append(button);
        layout->addWidget(button);
    }
    const int n = static_cast<int>(buttons.size());
    // Three items of height 40 with spacing 4 give 3 * 40 + 2 * 4 = 128; without labels the height
    // is 0.
    setFixedSize(width, n * item_height + std::max(0, n - 1) * spacing);
}

VeldranSettingsCategoryRail::~VeldranSettingsCategoryRail()
{
    // A widget must not outlive the style it paints with; the style goes after this body.
    qDeleteAll(buttons);
    // Deleted children leave their parent's list, so the base destructor will not delete them
    // twice.
    buttons.clear();
}

QPushButton *VeldranSettingsCategoryRail::item(int index) const
{
    return index >= 0 && index < count() ? buttons.at(index) : nullptr;
}

int VeldranSettingsCategoryRail::currentRow() const { return button_group->checkedId(); }

void VeldranSettingsCategoryRail::setCurrentRow(int row)
{
    if (row < 0 || row >= count()) {
        return;
    }
    // Must be read before setChecked, which changes what currentRow returns.
    const bool changed = row != currentRow();
    buttons.at(row)->setChecked(true);
    _set_keyboard_row(row);
    if (changed) {
        emit currentRowChanged(row);
    }
}

void VeldranSettingsCategoryRail::_set_keyboard_row(int row, bool focus)
{
    if (buttons.isEmpty()) {
        return;
    }
    const int keyboard_row = std::clamp(row, 0, count() - 1);
    for (int index = 0; index < count(); ++index) {
        buttons.at(index)->setFocusPolicy(index == keyboard_row ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (focus) {
        buttons.at(keyboard_row)->setFocus(Qt::OtherFocusReason);
    }
}

bool VeldranSettingsCategoryRail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A watched object that is no button casts to null, is not found and gives -1.
        const int row = static_cast<int>(buttons.indexOf(qobject_cast<QPushButton *>(watched)));
        if (row >= 0) {
            const int n = count();
            const int target = veldran::shell::_roving_key_target(static_cast<QKeyEvent *>(event)->key(), row, n);
            if (target >= 0) {
                // setCurrentRow leaves the focus where it is, so the second call moves it. A
                // negative target means the key goes on to the button.
                setCurrentRow(target);
                _set_keyboard_row(target, true);
                event->accept();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
