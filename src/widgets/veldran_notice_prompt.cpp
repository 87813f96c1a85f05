#include "widgets/veldran_notice_prompt.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

VeldranNoticePrompt::VeldranNoticePrompt(const QString &title, const QString &statement, const QString &icon,
                                         const QString &button_text, QWidget *parent, bool emphasize_statement)
    : VeldranDecisionPrompt(title, statement, QString(), {{button_text, QVariant(int(QMessageBox::Ok))}},
                            QVariant(int(QMessageBox::Ok)), QVariant(int(QMessageBox::Ok)), icon, parent,
                            emphasize_statement)
{
    ok_button = buttons_by_result.at(QVariant(int(QMessageBox::Ok)));
    // Measured in the label's regular font, before escaping and emphasis.
    const QFontMetrics metrics = reason_label->fontMetrics();
    int longest = 0;
    for (const QString &line : statement.split(QLatin1Char('\n'))) {
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    const int content = std::clamp(longest, 210, 460);
    _notice_width = std::clamp(36 + warning_icon->width() + 14 + content, 340, 620);
    setFixedWidth(_notice_width);
}

void VeldranNoticePrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    VeldranDecisionPrompt::apply_appearance(owner, dialog_styler);
    setFixedWidth(_notice_width);
    // The decision step fitted the labels at its wider column; the bold statement can need
    // more lines at the notice's own.
    fit_labels(content_width());
}
