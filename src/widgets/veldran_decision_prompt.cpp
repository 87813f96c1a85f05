#include "widgets/veldran_decision_prompt.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

VeldranDecisionPrompt::VeldranDecisionPrompt(const QString &title, const QString &statement, const QString &information,
                                             const PromptActions &actions, const QVariant &default_result,
                                             const QVariant &escape_result, const QString &icon, QWidget *parent,
                                             bool emphasize_statement)
    : VeldranCompactActionPopup(title, parent), _default_result(default_result),
      _emphasize_statement(emphasize_statement), _statement(statement), _information(information)
{
    escape_result_ = escape_result;

    warning_icon = new QLabel(this);
    configure_semantic_icon(warning_icon, icon);

    reason_label = make_statement_label(this, statement, emphasize_statement);

    information_label = make_information_label(this, information);
    _reason_shown = reason_label->text();
    _information_shown = information_label->text();

    button_row = new QHBoxLayout();
    button_row->setContentsMargins(0, 0, 0, 0);
    button_row->setSpacing(10);
    add_action_buttons(this, actions, buttons_by_result, button_row);
    button_row->addStretch(1);

    auto *content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(7);
    content->setAlignment(Qt::AlignTop);
    content->addWidget(reason_label);
    content->addWidget(information_label);
    content->addSpacing(8);
    content->addLayout(button_row);

    auto *decision_row = new QHBoxLayout();
    decision_row->setContentsMargins(0, 0, 0, 0);
    decision_row->setSpacing(14);
    decision_row->addWidget(warning_icon, 0, Qt::AlignTop);
    decision_row->addLayout(content, 1);
    body_layout->addLayout(decision_row);

    setFixedWidth(MINIMUM_WIDTH);
}

QLabel *VeldranDecisionPrompt::make_statement_label(QWidget *popup, const QString &statement, bool emphasize_statement)
{
    auto *label = new FittedWrapLabel(statement_markup(statement, emphasize_statement), popup);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *VeldranDecisionPrompt::make_information_label(QWidget *popup, const QString &information)
{
    // Shown as written: a file name such as "a<b>c.txt" is no markup.
    auto *label = new FittedWrapLabel(information, popup);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setVisible(!information.isEmpty());
    return label;
}

void VeldranDecisionPrompt::add_action_buttons(VeldranPopupWindow *popup, const PromptActions &actions,
                                               ButtonsByResult &buttons_by_result, QHBoxLayout *row)
{
    for (const PromptAction &action : actions) {
        auto *button = new QPushButton(action.first, popup);
        const QVariant result = action.second;
        connect(button, &QPushButton::clicked, popup, [popup, result]() { popup->finish_with(result); });
        buttons_by_result.insert_or_assign(result, button);
        row->addWidget(button);
    }
    LabelledButtons labelled;
    for (const PromptAction &action : actions) {
        labelled.append({action.first, buttons_by_result.at(action.second)});
    }
    popup->configure_bare_action_shortcuts(labelled);
}

void VeldranDecisionPrompt::set_texts(const QString &statement, const QString &information)
{
    _statement = statement;
    _information = information;
    reason_label->setText(statement_markup(statement, _emphasize_statement));
    information_label->setText(information);
    information_label->setVisible(!information.isEmpty());
    _reason_shown = reason_label->text();
    _information_shown = information_label->text();
    // A label answers at least its minimum height: the fixed height fitted to the old text
    // would keep the prompt as tall as before.
    for (QLabel *label : {reason_label, information_label}) {
        label->setMinimumSize(0, 0);
        label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void VeldranDecisionPrompt::foresee_statements(const QStringList &statements)
{
    auto *fitted = dynamic_cast<FittedWrapLabel *>(reason_label);
    if (fitted == nullptr || statements.isEmpty()) {
        return;
    }
    // The column and the statement's markup as fit_labels makes them for the look the
    // prompt has now: a change of look measures anew.
    const int width = content_width();
    const QFont font = statement_font();
    QStringList markups;
    markups.reserve(statements.size());
    for (const QString &statement : statements) {
        markups << statement_markup(with_breaks_in_long_words(statement, font, width), _emphasize_statement);
    }
    fitted->foresee(markups, width);
}

QFont VeldranDecisionPrompt::statement_font() const
{
    QFont font = reason_label->font();
    font.setBold(font.bold() || _emphasize_statement);
    return font;
}

QString VeldranDecisionPrompt::statement_markup(const QString &statement, bool emphasize_statement)
{
    QString markup = statement.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    // Rich text shows a run of blanks as one, and the import summary sets its counts four
    // apart: every blank but a run's last is a non-breaking one, so a line still breaks there.
    static const QRegularExpression blank_before_blank(QStringLiteral(" (?= )"));
    markup.replace(blank_before_blank, QStringLiteral("&nbsp;"));
    markup.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return emphasize_statement ? QStringLiteral("<b>") + markup + QStringLiteral("</b>") : markup;
}

namespace {

// Kept advances of the words measured last, by font: a question names the same files and
// codes as the questions before it (an import asks about each file several times), and
// measuring a word shapes it anew.
class WordAdvances {
public:
    int advance(const QFontMetrics &metrics, const QString &font_key, const QString &word)
    {
        const QString key = font_key + QChar(0x1f) + word;
        const auto found = advances_.constFind(key);
        if (found != advances_.constEnd()) {
            return *found;
        }
        if (advances_.size() >= KEPT) {
            advances_.clear();
        }
        const int advance = metrics.horizontalAdvance(word);
        advances_.insert(key, advance);
        return advance;
    }

private:
    static constexpr int KEPT = 4096;
    QHash<QString, int> advances_;
};

// Everything of a font its advances depend on.
QString metrics_key(const QFont &font, const QFontMetrics &metrics)
{
    const QChar unit(0x1f);
    return font.toString() + unit + QString::number(font.letterSpacing()) + unit + QString::number(font.wordSpacing()) +
           unit + QString::number(font.stretch()) + unit + QString::number(int(font.capitalization())) + unit +
           QString::number(metrics.height()) + unit + QString::number(metrics.maxWidth());
}

}  // namespace

QString VeldranDecisionPrompt::with_breaks_in_long_words(const QString &text, const QFont &font, int width)
{
    constexpr QChar zero_width_space(0x200B);
    const QFontMetrics metrics(font);
    // A little room for the label's rounding and an italic's overhang.
    const int room = width - 8;
    // No word of fewer characters than this can be wider than the room: the widest glyph's
    // advance bounds each character's. Only the rare longer words are measured.
    const int widest = std::max(1, metrics.maxWidth());
    const int always_fits = room / widest;
    thread_local WordAdvances advances;
    QString font_key;
    QString broken;
    for (int at = 0; at < text.size();) {
        if (text[at].isSpace()) {
            broken += text[at++];
            continue;
        }
        int end = at;
        while (end < text.size() && !text[end].isSpace()) {
            ++end;
        }
        const QString word = text.mid(at, end - at);
        if (word.size() > always_fits && font_key.isNull()) {
            font_key = metrics_key(font, metrics);
        }
        if (word.size() <= always_fits || advances.advance(metrics, font_key, word) <= room) {
            broken += word;
        } else {
            broken += word[0];
            for (int i = 1; i < word.size(); ++i) {
                // Never inside a surrogate pair or before a combining mark.
                const QChar next = word[i];
                if (!next.isLowSurrogate() && !next.isMark() && next != zero_width_space) {
                    broken += zero_width_space;
                }
                broken += next;
            }
        }
        at = end;
    }
    return broken;
}

void VeldranDecisionPrompt::break_long_words(int width)
{
    if (reason_label != nullptr && reason_label->text() == _reason_shown) {
        const QString markup =
            statement_markup(with_breaks_in_long_words(_statement, statement_font(), width), _emphasize_statement);
        if (markup != reason_label->text()) {
            reason_label->setText(markup);
        }
        _reason_shown = markup;
    }
    if (information_label != nullptr && information_label->text() == _information_shown) {
        const QString text = with_breaks_in_long_words(_information, information_label->font(), width);
        if (text != information_label->text()) {
            information_label->setText(text);
        }
        _information_shown = text;
    }
}

QList<QPushButton *> VeldranDecisionPrompt::action_buttons() const
{
    QList<QPushButton *> buttons;
    for (const auto &entry : buttons_by_result) {
        buttons.append(entry.second);
    }
    return buttons;
}

QPushButton *VeldranDecisionPrompt::default_button() const
{
    const auto found = buttons_by_result.find(_default_result);
    return found == buttons_by_result.end() ? nullptr : found->second;
}

int VeldranDecisionPrompt::content_width() const
{
    const QMargins outer = layout()->contentsMargins();
    const QMargins body = body_layout->contentsMargins();
    return std::max(120,
                    width() - outer.left() - outer.right() - body.left() - body.right() - warning_icon->width() - 14);
}

void VeldranDecisionPrompt::fit_labels(int width)
{
    // The column is `width` wide while every label shown fits it; a statement that
    // overflows may widen it, and the labels under it then take the wider column.
    break_long_words(width);
    bool column_holds = true;
    for (QLabel *label : {reason_label, information_label}) {
        if (!label->isHidden()) {
            // Measured as a free label, as it was first fitted.
            label->setMinimumWidth(0);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            fit_wrapped_label(label, width);
            // The column gives a label that fits it the column's width: fixed there, it
            // need not measure the hints that would not change its place.
            auto *fitted = dynamic_cast<FittedWrapLabel *>(label);
            column_holds = column_holds && fitted != nullptr && fitted->minimumHeight() == fitted->maximumHeight() &&
                           fitted->fits_within(width);
            if (column_holds) {
                fitted->setFixedWidth(width);
            }
        }
    }
}

void VeldranDecisionPrompt::apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler)
{
    // Asked again in the same look, only the new texts need fitting.
    apply_look_if_new(owner, dialog_styler);
    const QList<QPushButton *> buttons = action_buttons();
    int buttons_width = buttons.isEmpty() ? 0 : 10 * (buttons.size() - 1);
    for (const QPushButton *button : buttons) {
        buttons_width += button->width();
    }
    const int required = 40 + warning_icon->width() + 14 + buttons_width;
    setFixedWidth(std::clamp(required, MINIMUM_WIDTH, MAXIMUM_WIDTH));
    fit_labels(content_width());
}
