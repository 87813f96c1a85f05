/*
 * Rewrites finished style sheets as text in three separate passes. light_stylesheet swaps the dark
 * look's literal colours for light ones, apply_accent_to_stylesheet swaps the stock accent colours
 * for the chosen accent's roles, and with_readable_white_text replaces white text that has too
 * little contrast with its rule's fill. Their order matters: the light conversion produces stock
 * accents that the accent pass then resolves, and the contrast pass reads fills only as
 * hexadecimal or named colours, so it has to see the resolved ones.
 */
#include "appearance/style_sheet_text.h"

#include "base/code_point_text.h"
#include "base/python_text.h"
#include "base/unicode.h"
#include "base/veldran_brand.h"

#include "appearance/colour_blending.h"

#include <QColor>
#include <QRegularExpression>

#include <array>
#include <string>
#include <utility>

namespace veldran::appearance {

namespace {

// ---- Light conversion ---------------------------------------------------------------------

const std::array<std::pair<const char *, const char *>, 13> LIGHT_CONVERSION = {{
    {"rgb(27, 29, 35)", "#DEE1E7"},
    {"rgb(30, 34, 42)", "#BFC5CE"},
    {"rgb(35, 40, 49)", "#F3F4F7"},
    {"rgb(39, 44, 54)", "#ffffff"},
    {"rgb(44, 49, 60)", "#F8F8FA"},
    {"rgb(52, 59, 72)", "#C8CCD4"},
    {"rgb(58, 66, 81)", "#F2D6E1"},
    {"rgb(94, 106, 130)", "#8F95A1"},
    {"rgb(144, 147, 146)", "#989CA5"},
    {"rgb(181, 52, 100)", VELDRAN_ACCENT_COLOR},
    {"rgb(147, 26, 73)", "#A9164E"},
    {"rgb(250, 255, 255)", "#202124"},
    {"solid white", "solid #D4D7DE"},
}};

// One letter of the text-colour rule, matched as a caseless regular expression of Python
// matches it: the letter in either case, and for "i" also the dotted capital I and the
// dotless small i.
bool matches_letter(char32_t c, char letter)
{
    // The capital is found by offset, 'w' (119) - 97 + 65 = 87 = 'W'. Characters outside a to z,
    // such as "#", match only themselves.
    const auto lower = static_cast<char32_t>(letter);
    if (c == lower) {
        return true;
    }
    if (letter >= 'a' && letter <= 'z' && c == lower - U'a' + U'A') {
        return true;
    }
    return letter == 'i' && (c == U'\u0130' || c == U'\u0131');
}

// The length of `word` matched caselessly at `pos`, or 0.
size_t match_word(const std::u32string &text, size_t pos, const char *word)
{
    // Zero can stand for failure because no word passed in is empty. The bounds test comes first,
    // so `pos` may already be at the end of the text.
    size_t length = 0;
    for (; word[length] != '\0'; ++length) {
        if (pos + length >= text.size() || !matches_letter(text[pos + length], word[length])) {
            return 0;
        }
    }
    return length;
}

// A word character of a Unicode regular expression: a letter, a number or "_".
bool is_word_character(char32_t c) { return c == U'_' || unicode::is_letter(c) || unicode::is_number(c); }

size_t skip_spaces(const std::u32string &text, size_t pos)
{
    while (pos < text.size() && py::is_space(text[pos])) {
        ++pos;
    }
    return pos;
}

// The end of a match of (?<!-)color\s*:\s*(?:white|#ffffff)\b at `start`, or npos.
size_t light_text_colour_match(const std::u32string &text, size_t start)
{
    // The hyphen test leaves background-color and selection-color alone, because there the match
    // would begin in the middle of a property name.
    if (start > 0 && text[start - 1] == U'-') {
        return std::u32string::npos;
    }
    size_t pos = start + match_word(text, start, "color");
    if (pos == start) {
        return std::u32string::npos;
    }
    pos = skip_spaces(text, pos);
    if (pos >= text.size() || text[pos] != U':') {
        return std::u32string::npos;
    }
    pos = skip_spaces(text, pos + 1);
    // `pos` may equal the text's size here, when nothing follows the colon; match_word then gives
    // 0 and the match fails.
    size_t value = match_word(text, pos, "white");
    if (value == 0) {
        value = match_word(text, pos, "#ffffff");
    }
    if (value == 0) {
        return std::u32string::npos;
    }
    pos += value;
    // Both values end in a word character, so the boundary needs a non-word one after.
    if (pos < text.size() && is_word_character(text[pos])) {
        // "color: whitesmoke" stops here, since the "s" continues the word, while "color: white;"
        // passes.
        return std::u32string::npos;
    }
    return pos;
}

QString apply_light_text_colour_rule(const QString &style)
{
    const std::u32string text = code_points_of(style);
    std::u32string result;
    result.reserve(text.size());
    const std::u32string replacement = U"color: #202124";
    size_t pos = 0;
    while (pos < text.size()) {
        // A match is never empty, so the loop always advances, and the replacement is not scanned
        // again. "COLOR : White;" becomes "color: #202124;", with the old spacing and letter case
        // gone.
        const size_t end = light_text_colour_match(text, pos);
        if (end == std::u32string::npos) {
            result.push_back(text[pos]);
            ++pos;
            continue;
        }
        result += replacement;
        pos = end;
    }
    return qstring_from_code_points(result);
}

// ---- Accent resolution --------------------------------------------------------------------

struct StockAccent {
    // Matched by spelling, not by colour value: "rgb(181,52,100)" without the spaces would not be
    // found.
    const char *value;
    AccentRole role;
};

// A colour stands here both as the dark sheets write it and as light_stylesheet leaves it:
// rgb(147, 26, 73) and its light form #A9164E both give hover. #F2D6E1 has no such partner, so
// rgb(58, 66, 81) takes the accent's soft role only after the light conversion.
const std::array<StockAccent, 15> STOCK_ACCENTS = {{
    {"rgb(181, 52, 100)", AccentRole::base},
    {"rgb(147, 26, 73)", AccentRole::hover},
    {VELDRAN_ACCENT_COLOR, AccentRole::base},
    {"#C2185B", AccentRole::base},
    {"#D81B60", AccentRole::base},
    {"#A9164E", AccentRole::hover},
    {"#B13A69", AccentRole::hover},
    {"#7D1F45", AccentRole::pressed},
    {"#701437", AccentRole::deep_pressed},
    {"#c05d7f", AccentRole::token_dark},
    {"#F2D6E1", AccentRole::soft},
    {"#E8C7D5", AccentRole::hover},
    {"#58152F", AccentRole::deep_text},
    {"#D2A7B9", AccentRole::border},
    {"#5A4350", AccentRole::deep_pressed},
}};

}  // namespace

QString light_stylesheet(const QString &dark_style)
{
    QString style = dark_style;
    for (const auto &[dark, light] : LIGHT_CONVERSION) {
        style.replace(QLatin1String(dark), QLatin1String(light), Qt::CaseSensitive);
    }
    // This must follow the table, which can itself produce white text: "color: rgb(39, 44, 54)"
    // first becomes "color: #ffffff" and only then "color: #202124".
    return apply_light_text_colour_rule(style);
}

QString apply_accent_to_stylesheet(const QString &style, const AccentColors &accent)
{
    if (style.isEmpty()) {
        return style;
    }
    QString resolved = style;
    for (const StockAccent &stock : STOCK_ACCENTS) {
        // The stock values are ASCII, and no other character matches an ASCII letter or
        // digit of them caselessly, so Qt's caseless replacement is exact here.
        resolved.replace(QLatin1String(stock.value), accent.role(stock.role).name(QColor::HexRgb), Qt::CaseInsensitive);
    }
    return resolved;
}

namespace {

// The white text declarations of one rule's declarations made readable on the rule's fill.
QString readable_rule(QString declarations)
{
    // The lookbehind keeps the shorter names from matching inside longer ones such as
    // alternate-background-color. From "rgba(…)" only the word "rgba" is captured, which is no
    // colour name and is dropped by the validity test below.
    static const QRegularExpression fill(
        QStringLiteral(
            "(?<![-\\w])(selection-background-color|background-color|background)\\s*:\\s*(#[0-9a-f]{3,6}\\b|[a-z]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression white(
        QStringLiteral("(?<![-\\w])(selection-color|color)(\\s*:\\s*)(white|#ffffff|#fff)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QColor under;
    QColor under_selection;
    for (auto found = fill.globalMatch(declarations); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        const QColor colour(match.captured(2));
        // "transparent" is a valid QColor with alpha 0, so the alpha test is what leaves it out.
        // Later fills overwrite earlier ones, as later declarations do in a style sheet.
        if (colour.isValid() && colour.alpha() == 255) {
            (match.captured(1).compare(QLatin1String("selection-background-color"), Qt::CaseInsensitive) == 0
                 ? under_selection
                 : under) = colour;
        }
    }
    const QColor text(Qt::white);
    QString out;
    int last = 0;
    for (auto found = white.globalMatch(declarations); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        const bool selection = match.captured(1).compare(QLatin1String("selection-color"), Qt::CaseInsensitive) == 0;
        const QColor &fill_colour = selection ? under_selection : under;
        // With no known fill there is nothing to measure against, so the white stays. Skipped
        // matches need no copying, because `last` does not move and the next piece or the final
        // mid() includes them.
        if (!fill_colour.isValid() || contrast_ratio(text, fill_colour) >= TEXT_CONTRAST_MINIMUM) {
            continue;
        }
        // Only the value (group 3) is exchanged; the property name and the spacing round the colon
        // are copied as written.
        out += declarations.mid(last, match.capturedStart(3) - last) + readable_text_color(fill_colour).name();
        last = match.capturedEnd(3);
    }
    return out + declarations.mid(last);
}

}  // namespace

QString with_readable_white_text(const QString &style)
{
    // Text without a brace is taken as the bare declarations of a single widget and treated as one
    // rule.
    if (!style.contains(QLatin1Char('{'))) {
        return readable_rule(style);
    }
    QString out;
    int at = 0;
    while (at < style.size()) {
        const int open = static_cast<int>(style.indexOf(QLatin1Char('{'), at));
        const int close = open < 0 ? -1 : static_cast<int>(style.indexOf(QLatin1Char('}'), open));
        // Reached after the last rule, or when a rule is never closed; the remaining text is
        // copied unchanged.
        if (close < 0) {
            return out + style.mid(at);
        }
        // Selectors are copied as they are, and each block is judged alone: a fill set in one rule
        // does not affect white text in another.
        out += style.mid(at, open + 1 - at) + readable_rule(style.mid(open + 1, close - open - 1)) + QLatin1Char('}');
        at = close + 1;
    }
    return out;
}

}  // namespace veldran::appearance
