/*
 * Turns counts and shares into display text, bar positions and label widths; the detail summary is
 * put together from the same number helpers, so its figures read like those elsewhere.
 */
#include "window/statistics/statistics_formats.h"

#include "base/python_number.h"

#include <algorithm>

namespace veldran::statistics_text {

QString grouped(long long value) { return QString::fromStdString(py::group_thousands(value)); }

QString percent(double value, int decimals)
{
    return QString::fromStdString(py::format_fixed(value, decimals)) + QStringLiteral("%");
}

QString grouped_value(const QVariant &value) { return grouped(value.toLongLong()); }

QString percent_value(const QVariant &value) { return percent(value.toDouble()); }

// 12.34 becomes 123; a tie goes to the even side, so 12.25 gives 122.
int share_bar_value(double share) { return static_cast<int>(py::round_half_even(share * 10.0)); }

// Adds 6 and keeps the result within 90 to 190: 50 gives 90, 100 gives 106, 200 gives 190.
int top_five_name_width(int widest_advance) { return std::min(190, std::max(90, widest_advance + 6)); }

QString detail_summary(const SummaryFigures &figures, bool texts)
{
    // The noun follows the total, not the part: "1 of 3 speakers", but "1 of 1 speaker".
    const QString noun = texts ? (figures.corpus_count == 1 ? QStringLiteral("speaker") : QStringLiteral("speakers"))
                               : (figures.corpus_count == 1 ? QStringLiteral("text") : QStringLiteral("texts"));
    return grouped(figures.words) + QStringLiteral(" words  \u00b7  ") + percent(figures.share) +
           QStringLiteral(" of corpus words\n") +
           (texts ? QStringLiteral("Contains ") : QStringLiteral("Appears in ")) + grouped(figures.part_count) +
           QStringLiteral(" of ") + grouped(figures.corpus_count) + QStringLiteral(" ") + noun +
           QStringLiteral(" \u00b7  ") + percent(figures.coverage);
}

}  // namespace veldran::statistics_text
