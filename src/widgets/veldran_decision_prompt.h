#pragma once

// The shared surface for questions: a semantic icon, a statement (bold by default), an
// optional information text and one button per action. The prompt's result is the result
// value of the clicked button, or its escape result after Escape or closing.

#include "widgets/decision_result.h"
#include "widgets/veldran_compact_action_popup.h"

class QFont;
class QHBoxLayout;
class QLabel;

class VeldranDecisionPrompt : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    static constexpr int MINIMUM_WIDTH = 500;
    static constexpr int MAXIMUM_WIDTH = 900;

    VeldranDecisionPrompt(const QString &title, const QString &statement, const QString &information = QString(),
                          const PromptActions &actions = {}, const QVariant &default_result = QVariant(),
                          const QVariant &escape_result = QVariant(), const QString &icon = QStringLiteral("question"),
                          QWidget *parent = nullptr, bool emphasize_statement = true);

    // Gives the prompt another statement and information text, as if built with them.
    void set_texts(const QString &statement, const QString &information);
    // Has the statements the prompt is about to be given laid out meanwhile for the column
    // it has now, to be shown as it would show them itself.
    void foresee_statements(const QStringList &statements);

    // The buttons the map holds, in its order: a result given twice names only its later
    // button.
    QList<QPushButton *> action_buttons() const override;
    // The button of the default result; null when no action carries it.
    QPushButton *default_button() const override;
    // The base styling (skipped when the owner's look is the one it was last styled for),
    // then the width from the styled buttons (500 to 900 px) and the wrapped labels'
    // heights at the content width.
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    // The statement escaped for rich text, line feeds as breaks, bold when emphasised.
    static QString statement_markup(const QString &statement, bool emphasize_statement);
    // `text` with a break allowed between every two characters of each word wider than
    // `width` in `font`: a label wraps only between words, and a file name or code with no
    // blank in it would otherwise run past the prompt's edge.
    static QString with_breaks_in_long_words(const QString &text, const QFont &font, int width);
    // The wrapped statement label, rich text from statement_markup.
    static QLabel *make_statement_label(QWidget *popup, const QString &statement, bool emphasize_statement);
    // The wrapped information label, plain text, hidden when empty.
    static QLabel *make_information_label(QWidget *popup, const QString &information);
    // One button per action into `row`, each finishing `popup` with its result; a result
    // given twice keeps its place and names the later button, which both bare letters click.
    static void add_action_buttons(VeldranPopupWindow *popup, const PromptActions &actions,
                                   ButtonsByResult &buttons_by_result, QHBoxLayout *row);

    QLabel *warning_icon = nullptr;
    QLabel *reason_label = nullptr;
    QLabel *information_label = nullptr;
    QHBoxLayout *button_row = nullptr;
    ButtonsByResult buttons_by_result;

protected:
    // The width of the content column for the popup's current width (at least 120 px).
    int content_width() const;
    // Fixes the shown labels' heights at `width`.
    void fit_labels(int width);

    QVariant _default_result;
    bool _emphasize_statement = true;

private:
    // Gives the labels the texts they were given with breaks in their words wider than
    // `width`, unless a label's text was changed since.
    void break_long_words(int width);
    // The statement's font: the label's, bold when emphasised.
    QFont statement_font() const;

    QString _statement;
    QString _information;
    QString _reason_shown;
    QString _information_shown;
};
