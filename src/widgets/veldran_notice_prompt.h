#pragma once

// The one-button notice: a decision prompt whose only action, default and escape result
// are QMessageBox::Ok, with a width that follows its statement's longest line.

#include "widgets/veldran_decision_prompt.h"

class VeldranNoticePrompt : public VeldranDecisionPrompt {
    Q_OBJECT

public:
    VeldranNoticePrompt(const QString &title, const QString &statement,
                        const QString &icon = QStringLiteral("information"),
                        const QString &button_text = QStringLiteral("OK"), QWidget *parent = nullptr,
                        bool emphasize_statement = true);

    // The decision styling, then the notice's own width again, with the statement refitted
    // to the notice's narrower column.
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QPushButton *ok_button = nullptr;
    int _notice_width = 0;
};
