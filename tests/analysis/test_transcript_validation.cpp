/*
 * Checks what validate_transcript_format reports about speaker codes and comments, and when it
 * notices a cancel event. Table rows pair a list of units with the expected diagnostics, which
 * summary flattens to short strings; a separate test compares whole diagnostics, since those
 * strings drop the unit's name and text. The cancel test feeds the validation through
 * CancellingUnits, an iterator that sets the event at a chosen unit and records how far reading
 * got. Its iterators and the validation share one event and one counter, so the order of clearing
 * and setting the event matters.
 */
#include "analysis/text/text_processing_cancel.h"
#include "analysis/text/transcript_validation.h"

#include <QtTest>

#include <iterator>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

// "unit:column message" for each diagnostic, in the order returned.
QStringList summary(const std::vector<FormatDiagnostic> &diagnostics)
{
    QStringList out;
    for (const FormatDiagnostic &d : diagnostics) {
        // The message goes in last, so a percent sign within it could not be taken for a
        // placeholder.
        out << QStringLiteral("%1:%2 %3").arg(d.number).arg(d.column).arg(d.message);
    }
    return out;
}

// Walks a list of units once and sets a cancel event when a chosen unit is read, the way
// another thread may set it while the validation runs.
class CancellingUnits {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = QString;
    using difference_type = std::ptrdiff_t;
    using pointer = const QString *;
    using reference = const QString &;

    // All pointers are borrowed, so the list, the event and the counter must outlive the iterator.
    // cancel_at counts units from one, while index counts from zero.
    CancellingUnits(const QStringList *units, int index, CancelEvent *cancel, int cancel_at, int *read)
        : units_(units), index_(index), cancel_(cancel), cancel_at_(cancel_at), read_(read)
    {
    }
    const QString &operator*() const
    {
        *read_ = index_ + 1;
        // With cancel_at 2 the event is set when index_ is 1, before the second unit is handed
        // over.
        if (index_ + 1 == cancel_at_) {
            cancel_->set();
        }
        return (*units_)[index_];
    }
    CancellingUnits &operator++()
    {
        ++index_;
        return *this;
    }
    // Only the positions are compared. The end iterator holds the list's size as its index and
    // must not be dereferenced.
    bool operator!=(const CancellingUnits &other) const { return index_ != other.index_; }

private:
    const QStringList *units_;
    int index_;
    CancelEvent *cancel_;
    int cancel_at_;
    int *read_;
};

}  // namespace

class TranscriptValidationTest : public QObject {
    Q_OBJECT
private slots:
    void reports_brackets_and_parentheses_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no units") << QStringList() << QStringList();
        QTest::newRow("clean") << QStringList{"[A] hello (aside) there"} << QStringList();
        QTest::newRow("empty code") << QStringList{"[]"} << QStringList{"1:1 speaker code is empty"};
        QTest::newRow("blank code") << QStringList{"[ ]"} << QStringList{"1:1 speaker code is empty"};
        QTest::newRow("tab and no-break space are blank")
            << QStringList{"x [\t\u00a0]"} << QStringList{"1:3 speaker code is empty"};
        QTest::newRow("zero-width space is not blank") << QStringList{"[\u200b]"} << QStringList();
        QTest::newRow("nested") << QStringList{"[A [B] C]"} << QStringList{"1:4 nested [ inside a speaker code"};
        // Both brackets stay open, so column 4 carries two diagnostics, the nesting first. The one
        // for column 1 still leads, though it can be known only when the unit ends.
        QTest::newRow("nested and unclosed")
            << QStringList{"[A [B"}
            << QStringList{"1:1 opening [ has no closing ]", "1:4 nested [ inside a speaker code",
                           "1:4 opening [ has no closing ]"};
        // The first ] closes the inner bracket at column 4 and the second the outer one at column
        // 1, so nothing is left unclosed.
        QTest::newRow("nested and empty")
            << QStringList{"[A [] B]"}
            << QStringList{"1:4 nested [ inside a speaker code", "1:4 speaker code is empty"};
        QTest::newRow("stray closings") << QStringList{"A]]"}
                                        << QStringList{"1:2 closing ] has no opening [",
                                                       "1:3 closing ] has no opening ["};
        QTest::newRow("code cannot span units")
            << QStringList{"[A", "B]"}
            << QStringList{"1:1 opening [ has no closing ]", "2:2 closing ] has no opening ["};
        QTest::newRow("comment spans units") << QStringList{"(a", "b)"} << QStringList();
        QTest::newRow("stray parenthesis") << QStringList{"a)"} << QStringList{"1:2 closing ) has no opening ("};
        // The parentheses open at columns 3 and 6. The one in the second unit closes column 6,
        // which leaves column 3 to be reported.
        QTest::newRow("innermost comment closes first")
            << QStringList{"x (a (b", "c)"} << QStringList{"1:3 opening ( has no closing )"};
        QTest::newRow("brackets inside comments count")
            << QStringList{"(note])"} << QStringList{"1:6 closing ] has no opening ["};
        // The parenthesis still closes the comment although a bracket is open inside it; only the
        // bracket is reported.
        QTest::newRow("unclosed bracket inside comment")
            << QStringList{"(see [)"} << QStringList{"1:6 opening [ has no closing ]"};
        // The code and the comment overlap without either containing the other, which is accepted
        // because each kind is matched on its own.
        QTest::newRow("independent balance") << QStringList{"[A (x] y)"} << QStringList();
        QTest::newRow("sorted by unit although made last")
            << QStringList{"(open", "", "", "", "stray ]"}
            << QStringList{"1:1 opening ( has no closing )", "5:7 closing ] has no opening ["};
        // Columns count code points: the emoji is one column.
        QTest::newRow("column in code points")
            << QStringList{"\U0001F600 ]"} << QStringList{"1:3 closing ] has no opening ["};
    }
    void reports_brackets_and_parentheses()
    {
        QFETCH(QStringList, units);
        QFETCH(QStringList, expected);
        QCOMPARE(summary(validate_transcript_format(units)), expected);
    }

    void diagnostics_carry_unit_name_and_text()
    {
        // The outer spaces are deliberate: they count towards the column, which puts the first
        // parenthesis at 5, and the expected text keeps them.
        const QStringList units{"  x (a (b  ", "c)]"};
        const auto diagnostics = validate_transcript_format(units, QStringLiteral("Word paragraph/break"));
        // QCOMPARE leaves the function on a mismatch, so the two elements below are read only when
        // they exist.
        QCOMPARE(diagnostics.size(), size_t(2));
        const FormatDiagnostic parenthesis{QStringLiteral("Word paragraph/break"),
                                           1,
                                           5,
                                           QStringLiteral("opening ( has no closing )"),
                                           units[0],
                                           std::nullopt,
                                           std::nullopt};
        const FormatDiagnostic bracket{QStringLiteral("Word paragraph/break"),
                                       2,
                                       3,
                                       QStringLiteral("closing ] has no opening ["),
                                       units[1],
                                       std::nullopt,
                                       std::nullopt};
        QCOMPARE(diagnostics[0], parenthesis);
        QCOMPARE(diagnostics[1], bracket);
        // Called without a name, the validation labels its units "Line".
        QCOMPARE(validate_transcript_format(QStringList{"]"})[0].unit, QStringLiteral("Line"));
    }

    void cancel_is_polled_every_256_units()
    {
        CancelEvent cancel;
        cancel.set();
        // Without units no poll runs.
        QVERIFY(validate_transcript_format(QStringList(), QStringLiteral("Line"), &cancel).empty());
        // One unit is enough to throw, so the first poll comes with the first unit.
        QVERIFY_EXCEPTION_THROWN(validate_transcript_format(QStringList{"]"}, QStringLiteral("Line"), &cancel),
                                 TextProcessingCancelled);

        // Set while unit 2 of 300 is read: seen when unit 257 is reached, not before.
        const QStringList units = QVector<QString>(300, QStringLiteral("(a)")).toList();
        // The event is still set from the checks above; left so, the first poll would throw before
        // unit 2 was ever read.
        cancel.clear();
        int read = 0;
        CancellingUnits first(&units, 0, &cancel, 2, &read);
        CancellingUnits last(&units, units.size(), &cancel, 2, &read);
        QVERIFY_EXCEPTION_THROWN(validate_transcript_format(first, last, QStringLiteral("Line"), &cancel),
                                 TextProcessingCancelled);
        // Polls fall on units 1 and 257, that is 1 + 256. The counter shows that unit 257 had
        // already been read when the exception came.
        QCOMPARE(read, 257);

        // 256 units are read to the end even when the event is set after the first poll.
        cancel.clear();
        // One unit fewer than the second poll needs: the event set at unit 2 goes unseen, and the
        // balanced "(a)" units give an empty result.
        const QStringList short_units = units.mid(0, 256);
        CancellingUnits short_first(&short_units, 0, &cancel, 2, &read);
        CancellingUnits short_last(&short_units, short_units.size(), &cancel, 2, &read);
        QVERIFY(validate_transcript_format(short_first, short_last, QStringLiteral("Line"), &cancel).empty());
        // The counter held 257 from the run before; each read overwrites it, so it needs no reset.
        QCOMPARE(read, 256);
    }
};

// The test class is defined in this source file, so its moc output has to be included here, after
// the class.
QTEST_GUILESS_MAIN(TranscriptValidationTest)
#include "test_transcript_validation.moc"
