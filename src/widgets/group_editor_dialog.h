#pragma once

// The popup in which the user confirms the members of a merge group and may name it. It
// knows nothing of groups: it offers names with check boxes, refuses to accept fewer than
// `minimum_members` checked, and hands back the checked names and the typed name. The
// callers look for duplicates, check the name and store the group after it closed.

#include "widgets/veldran_popup_window.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShortcut;

class GroupEditorDialog : public VeldranPopupWindow {
    Q_OBJECT

public:
    // `selected_members` are checked at first; their order and repeats do not matter,
    // and a name that is not offered is neither shown nor returned.
    GroupEditorDialog(const QString &title, const QString &member_label, const QStringList &available_members,
                      const QStringList &selected_members, const QString &group_name = QString(),
                      int minimum_members = 1, QWidget *parent = nullptr);

    // The popup keeps its own size: the member list grows with it.
    bool is_resizable_popup() const override;
    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    // The checked names in list order.
    QStringList selected_members() const;
    // The name field's text in NFC with Python's whitespace stripped from both ends; empty
    // for a group without a name of its own. No length limit or validation here.
    QString group_name() const;
    // Accepts when enough names are checked, else shows why and stays open.
    void validate_and_accept();
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    const int minimum_members;
    QLineEdit *name_field = nullptr;
    QLabel *member_label = nullptr;
    QListWidget *member_list = nullptr;
    QLabel *validation_label = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *accept_button = nullptr;
    // Return and Enter anywhere inside the popup run the accept step.
    QList<QShortcut *> accept_shortcuts;
};
