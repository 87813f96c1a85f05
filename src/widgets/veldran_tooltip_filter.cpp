#include "widgets/veldran_tooltip_filter.h"

#include "base/item_roles_and_limits.h"
#include "shell/shell_owner.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>

namespace {

// A drop hint on a list's viewport would otherwise hide what each item says of itself,
// such as a group's members: over such an item the view shows the item's own text.
bool item_has_own_tooltip(const QWidget *widget, const QPoint &position)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(widget->parentWidget());
    if (view == nullptr || view->viewport() != widget) {
        return false;
    }
    return !view->indexAt(position).data(Qt::ToolTipRole).toString().isEmpty();
}

}  // namespace

const QString VeldranTooltipFilter::UNHANDLED_TOOLTIP_OBJECT_NAME = QStringLiteral("label_word_list_current_scope");

VeldranTooltipFilter::VeldranTooltipFilter(QWidget *owner)
    : QObject(owner), owner_(owner), popup_(new VeldranTooltipPopup(owner))
{
    Q_ASSERT(owner != nullptr);
}

ShellOwner &VeldranTooltipFilter::services() const
{
    auto *services = dynamic_cast<ShellOwner *>(owner_);
    return services != nullptr ? *services : default_shell_owner();
}

bool VeldranTooltipFilter::belongs_to_owner(const QObject *watched) const
{
    if (watched == nullptr || !watched->isWidgetType()) {
        return false;
    }
    for (const QWidget *widget = static_cast<const QWidget *>(watched); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == owner_) {
            return true;
        }
    }
    return false;
}

QString VeldranTooltipFilter::tooltip_text(QWidget *widget, const QPoint &position) const
{
    ShellOwner &owner = services();
    QString text;
    if (QListWidget *files = owner.corpus_file_list(); files != nullptr && widget == files->viewport()) {
        if (const QListWidgetItem *item = files->itemAt(position)) {
            text = owner.corpus_file_tooltip(item->text());
        }
    }
    if (text.isEmpty()) {
        if (QListWidget *speakers = owner.speaker_code_list(); speakers != nullptr && widget == speakers->viewport()) {
            if (const QListWidgetItem *item = speakers->itemAt(position)) {
                // Only the entry of lines without a speaker code carries a scope value.
                const QVariant scope_value = item->data(SPEAKER_SCOPE_VALUE_ROLE);
                text = owner.speaker_code_tooltip(item->text(), scope_value.isValid() && !scope_value.isNull());
            }
        }
    }
    if (text.isEmpty() && !item_has_own_tooltip(widget, position)) {
        text = widget->toolTip();
    }
    return text;
}

bool VeldranTooltipFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!belongs_to_owner(watched)) {
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();

    if (auto *menu = qobject_cast<QMenu *>(widget);
        menu != nullptr && (type == QEvent::Show || type == QEvent::Resize)) {
        if (type == QEvent::Show) {
            services().style_popup_menu(menu);
        }
        services().renew_popup_menu_mask(menu);
    }
    if (type == QEvent::Show && qobject_cast<QAbstractItemView *>(widget) != nullptr) {
        // A combo's list lives in a popup the combo owns, so the combo is among the list's
        // ancestors; walking up avoids searching the whole window each time any list or
        // table header is shown.
        for (QObject *up = widget->parent(); up != nullptr && up != owner_; up = up->parent()) {
            if (auto *combo = qobject_cast<QComboBox *>(up); combo != nullptr && combo->view() == widget) {
                // The file dialog is the platform's, standing in for a native one: restyled
                // once its list is already shown, the list keeps the height it was given for
                // its own rows and shows one row of the larger ones, the rest behind an arrow.
                if (qobject_cast<QFileDialog *>(combo->window()) == nullptr) {
                    services().style_combo_popup(combo);
                }
                break;
            }
        }
    }
    if ((type == QEvent::Show || type == QEvent::Resize) && qobject_cast<QFrame *>(widget) != nullptr &&
        widget->objectName() == QLatin1String("veldranComboPopupContainer")) {
        services().renew_combo_popup_container_mask(widget);
    }
    if (type == QEvent::ToolTip && widget->objectName() != UNHANDLED_TOOLTIP_OBJECT_NAME) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = tooltip_text(widget, help->pos());
        if (!text.isEmpty()) {
            const bool light = services().effective_appearance_mode() == QLatin1String("light");
            popup_->show_text(text, help->globalPos(), light);
            event->accept();
            return true;
        }
    }
    switch (type) {
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
        popup_->hide();
        break;
    default:
        break;
    }
    return false;
}
