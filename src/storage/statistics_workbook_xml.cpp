// The markup primitives of the statistics workbook: cell text, cell references, cells,
// rows and the fixed start and end of a worksheet. Fragments are joined with nothing
// between them.

#include "storage/statistics_workbook_writer.h"

#include "base/python_number.h"
#include "base/utf8.h"

#include <charconv>
#include <cmath>

namespace veldran {

namespace {

// Writes one code point, or nothing when XML forbids it: U+0001 or a lone 0xD800 leaves the buffer
// as it was. Quotes pass through unescaped, so the result suits element content and not an
// attribute value.
void append_escaped(std::string &out, char32_t c)
{
    switch (c) {
    case U'&':
        out += "&amp;";
        break;
    case U'<':
        out += "&lt;";
        break;
    case U'>':
        out += "&gt;";
        break;
    default:
        if (!StatisticsWorkbookWriter::is_invalid_xml(c)) {
            utf8::append(out, c);
        }
    }
}

void append_integer(std::string &out, long long value)
{
    // The longest value, "-9223372036854775808", takes 20 characters, so the conversion cannot run
    // out of room and its error code needs no test.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Python's "{:g}": at most six significant digits, no trailing zeros or point.
void append_general(std::string &out, double value)
{
    // 18.0 becomes "18" and 22.5 stays "22.5". std::to_chars ignores the locale, so the decimal
    // separator is a point on every system, as XML numbers need.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

// The row is written as given and so counts from 1, while the column counts from 0: row 3, column
// 27 gives "AB3".
void append_reference(std::string &out, int row, int column)
{
    out += StatisticsWorkbookWriter::column_name(column);
    append_integer(out, row);
}

void append_style(std::string &out, int style)
{
    // A cell without the "s" attribute has style 0 by the format's own default, so writing it
    // would only lengthen the sheet.
    if (style != 0) {
        out += " s=\"";
        append_integer(out, style);
        out += '"';
    }
}

}  // namespace

void StatisticsWorkbookWriter::append_xml_text(std::string &out, const QString &value)
{
    append_xml_text(out, value.constData(), value.size());
}

void StatisticsWorkbookWriter::append_xml_text(std::string &out, const QChar *units, int size)
{
    for (int i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80) {
            append_escaped(out, unit);
            continue;
        }
        // A complete pair skips the validity test: it decodes to U+10000 or above, a range
        // is_invalid_xml does not refuse. The bound on i + 1 keeps a high surrogate at the very
        // end from reading past the text; it falls through and is dropped.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode())) {
            utf8::append(out, QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
            ++i;
            continue;
        }
        // An unpaired surrogate is a character of its own, and one XML refuses.
        append_escaped(out, unit);
    }
}

int StatisticsWorkbookWriter::cell_units(const QChar *units, int size)
{
    if (size <= CELL_UNIT_LIMIT) {
        return size;
    }
    // The text is longer than the limit here, so units[CELL_UNIT_LIMIT] exists. When units 32766
    // and 32767 form one pair, the cut moves back by one and 32766 units are kept.
    const bool splits_pair = QChar::isHighSurrogate(units[CELL_UNIT_LIMIT - 1].unicode()) &&
                             QChar::isLowSurrogate(units[CELL_UNIT_LIMIT].unicode());
    return splits_pair ? CELL_UNIT_LIMIT - 1 : CELL_UNIT_LIMIT;
}

std::string StatisticsWorkbookWriter::xml_text(const QString &value)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(value.size()));
    append_xml_text(out, value);
    return out;
}

// Unlike append_cell, which writes 0 as "0" and true as "1", this form gives nothing for zero and
// "True" for true. The two are not interchangeable for numbers and booleans.
std::string StatisticsWorkbookWriter::xml_text(const WorkbookCellValue &value)
{
    struct TextForm {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : std::string(); }
        std::string operator()(qint64 n) const { return n == 0 ? std::string() : std::to_string(n); }
        std::string operator()(double x) const { return x == 0.0 ? std::string() : py::repr(x); }
        std::string operator()(const QString &text) const { return xml_text(text); }
    };
    return std::visit(TextForm{}, value);
}

std::string StatisticsWorkbookWriter::column_name(int column)
{
    std::string letters;
    // Letters are digits from 1 to 26 with no zero, hence the value - 1 in both steps. Column 701
    // starts as 702: the remainder 25 gives "Z" and leaves 26, which gives another "Z" and leaves
    // 0, so the name is "ZZ". The last letter is found first, so each is put in front.
    for (int value = column + 1; value > 0; value = (value - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (value - 1) % 26));
    }
    return letters;
}

void StatisticsWorkbookWriter::append_cell(std::string &out, int row, int column, const WorkbookCellValue &value,
                                           int style)
{
    // Leaving the cell out does not shift its neighbours, because each written cell names its own
    // column.
    if (std::holds_alternative<std::monostate>(value)) {
        return;
    }
    const bool *flag = std::get_if<bool>(&value);
    const qint64 *integer = std::get_if<qint64>(&value);
    const double *real = std::get_if<double>(&value);
    // NaN and the infinities fail this test and go on to the text branch, since a numeric cell has
    // no form for them.
    if (flag || integer || (real && std::isfinite(*real))) {
        out += "<c r=\"";
        append_reference(out, row, column);
        // Both choices begin with the quote that closes the "r" attribute.
        out += flag ? "\" t=\"b\"" : "\"";
        append_style(out, style);
        out += "><v>";
        if (flag) {
            out += *flag ? '1' : '0';
        } else if (integer) {
            append_integer(out, *integer);
        } else {
            out += py::repr(*real);
        }
        out += "</v></c>";
        return;
    }
    // Text, and the numbers that have no number form: "nan", "inf", "-inf".
    open_text_cell(out, row, column, style);
    if (real) {
        out += py::repr(*real);
    } else {
        const QString &text = std::get<QString>(value);
        // Only QString is left at this point, so std::get cannot throw. The limit is applied to
        // the raw units before escaping: "&" counts as one unit although five characters are
        // written, and no escape sequence can be cut in two.
        append_xml_text(out, text.constData(), cell_units(text.constData(), text.size()));
    }
    close_text_cell(out);
}

// Inline strings keep the text in the cell itself, so no shared string table has to be built.
// Without xml:space, a reader may drop spaces at the ends of the text. A caller that writes the
// content itself must also keep to CELL_UNIT_LIMIT, which is not applied here.
void StatisticsWorkbookWriter::open_text_cell(std::string &out, int row, int column, int style)
{
    out += "<c r=\"";
    append_reference(out, row, column);
    out += "\" t=\"inlineStr\"";
    append_style(out, style);
    out += "><is><t xml:space=\"preserve\">";
}

void StatisticsWorkbookWriter::close_text_cell(std::string &out) { out += "</t></is></c>"; }

std::string StatisticsWorkbookWriter::cell(int row, int column, const WorkbookCellValue &value, int style)
{
    std::string out;
    append_cell(out, row, column, value, style);
    return out;
}

void StatisticsWorkbookWriter::append_row(std::string &out, int number, const std::vector<WorkbookCellValue> &values,
                                          const std::vector<int> &styles, std::optional<double> height)
{
    out += "<row r=\"";
    append_integer(out, number);
    out += '"';
    if (height) {
        out += " ht=\"";
        append_general(out, *height);
        out += "\" customHeight=\"1\"";
    }
    out += '>';
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The position in `values` is the column, so an absent value still takes up its place. A
        // style list shorter than the values leaves the remaining cells at style 0.
        append_cell(out, number, static_cast<int>(i), values[i], i < styles.size() ? styles[i] : 0);
    }
    out += "</row>";
}

std::string StatisticsWorkbookWriter::row(int number, const std::vector<WorkbookCellValue> &values,
                                          const std::vector<int> &styles, std::optional<double> height)
{
    std::string out;
    append_row(out, number, values, styles, height);
    return out;
}

// The worksheet schema fixes the order dimension, sheetViews, sheetFormatPr, cols, sheetData. The
// result ends inside the open sheetData element: rows must follow it, and then sheet_end.
std::string StatisticsWorkbookWriter::sheet_start(const std::string &last_cell, const std::vector<int> &widths,
                                                  int freeze_rows)
{
    std::string out = XML_HEADER;
    out += "<worksheet xmlns=\"";
    out += SPREADSHEET_NS;
    out += "\"><dimension ref=\"A1:";
    out += last_cell;
    out += "\"/><sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"0\">";
    // With freeze_rows 1 the split lies below row 1 and the scrolling pane starts at A2.
    if (freeze_rows != 0) {
        out += "<pane ySplit=\"";
        append_integer(out, freeze_rows);
        out += "\" topLeftCell=\"A";
        append_integer(out, freeze_rows + 1);
        out += "\" activePane=\"bottomLeft\" state=\"frozen\"/>"
               "<selection pane=\"bottomLeft\" activeCell=\"A1\" sqref=\"A1\"/>";
    }
    out += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"18\"/><cols>";
    for (std::size_t i = 0; i < widths.size(); ++i) {
        out += "<col min=\"";
        append_integer(out, static_cast<long long>(i + 1));
        out += "\" max=\"";
        append_integer(out, static_cast<long long>(i + 1));
        out += "\" width=\"";
        append_integer(out, widths[i]);
        out += "\" customWidth=\"1\"/>";
    }
    out += "</cols><sheetData>";
    return out;
}

std::string StatisticsWorkbookWriter::sheet_end(const std::vector<std::string> &merges, const std::string &auto_filter)
{
    std::string out = "</sheetData>";
    // The schema wants autoFilter before mergeCells, so these two blocks must keep their order.
    // The ranges are inserted without escaping and must be plain references such as "A1:D1".
    if (!auto_filter.empty()) {
        out += "<autoFilter ref=\"" + auto_filter + "\"/>";
    }
    // A mergeCells element must hold at least one range, so it is left out when there are none.
    if (!merges.empty()) {
        out += "<mergeCells count=\"";
        append_integer(out, static_cast<long long>(merges.size()));
        out += "\">";
        for (const std::string &range : merges) {
            out += "<mergeCell ref=\"" + range + "\"/>";
        }
        out += "</mergeCells>";
    }
    out += "</worksheet>";
    return out;
}

}  // namespace veldran
