#pragma once

// The read-only card of the window's keyboard shortcuts: titled sections of command and
// key rows on a rounded panel, and a Close button. Every way out ends it with
// QMessageBox::Ok.

#include "widgets/veldran_popup_window.h"

#include <QList>
#include <QPair>
#include <QString>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;

class VeldranKeyboardShortcutsPrompt : public VeldranPopupWindow {
    Q_OBJECT

public:
    // (command text, key text)
    using Row = QPair<QString, QString>;
    // (section title, rows); the title is shown in upper case.
    using Section = QPair<QString, QList<Row>>;

    explicit VeldranKeyboardShortcutsPrompt(const QList<Section> &sections, QWidget *parent = nullptr);

    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QFrame *shortcuts_card = nullptr;
    QGridLayout *card_layout = nullptr;
    QList<QLabel *> section_labels;
    // In the empty state, the empty-state line alone.
    QList<QLabel *> command_labels;
    QList<QLabel *> shortcut_labels;
    // The 1 px lines themselves, not their containers.
    QList<QFrame *> section_dividers;
    QPushButton *close_button = nullptr;
    QHBoxLayout *button_row = nullptr;
};
