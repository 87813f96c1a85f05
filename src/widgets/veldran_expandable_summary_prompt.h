#pragma once

// An outcome or question with a long supporting text: icon, bold statement, optional
// information, a button that shows or hides a read-only details view, and the actions.
// Showing the details changes only the height: the popup never moves or changes width.

#include "widgets/decision_result.h"
#include "widgets/veldran_compact_action_popup.h"

class QHBoxLayout;
class QPlainTextEdit;

class VeldranExpandableSummaryPrompt : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    static constexpr int WIDTH = 560;
    static constexpr int DETAILS_HEIGHT = 190;
    // On a screen too low for the whole prompt the details give way down to this.
    static constexpr int DETAILS_LEAST_HEIGHT = 60;
    static const QString SHOW_DETAILS_TEXT;
    static const QString HIDE_DETAILS_TEXT;

    VeldranExpandableSummaryPrompt(const QString &title, const QString &statement,
                                   const QString &information = QString(), const QString &details = QString(),
                                   const PromptActions &actions = {}, const QVariant &default_result = QVariant(),
                                   const QVariant &escape_result = QVariant(),
                                   const QString &icon = QStringLiteral("information"), QWidget *parent = nullptr);

    void toggle_details();
    // The details button first, then the buttons of the map in its order.
    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    bool _expanded = false;
    ButtonsByResult buttons_by_result;
    QLabel *summary_icon = nullptr;
    QLabel *statement_label = nullptr;
    QLabel *information_label = nullptr;
    QPushButton *details_button = nullptr;
    QPlainTextEdit *details_view = nullptr;
    QHBoxLayout *button_row = nullptr;

protected:
    void fit_into_area(const QRect &available) override;

private:
    // Fixes the height the shown or hidden details ask, kept on the popup's screen.
    void fit_height_on_screen();
    // Lets a name with no blank in it break inside itself where it is wider than the column
    // beside the icon, in the fonts the styling gave.
    void break_long_words();

    QVariant _default_result;
    QString _statement;
    QString _information;
};
