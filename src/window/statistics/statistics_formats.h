#pragma once

// The figures of the statistics workspace as text: "," grouping and decimals rounded on
// the exact double whatever the locale, share bars in tenths of a percent rounded half to
// even, and the detail card's two-line summary.

#include <QString>
#include <QVariant>

#include <cstdint>

namespace veldran::statistics_text {

QString grouped(long long value);
// The value with `decimals` places and "%".
QString percent(double value, int decimals = 2);
// The same texts of a table cell's value, for tables that write them as they are shown.
QString grouped_value(const QVariant &value);
QString percent_value(const QVariant &value);
// A share of 0 to 100 on a bar of 0 to 1000.
int share_bar_value(double share);
// The name labels' shared width for the widest visible name's advance.
int top_five_name_width(int widest_advance);

struct SummaryFigures {
    std::int64_t words = 0;
    double share = 0.0;
    std::int64_t part_count = 0;    // the text's speakers, the speaker's texts
    std::int64_t corpus_count = 0;  // the corpus's speakers, or texts
    double coverage = 0.0;
};
// `texts` true: "Contains n of m speakers"; false: "Appears in n of m texts".
QString detail_summary(const SummaryFigures &figures, bool texts);

}  // namespace veldran::statistics_text
