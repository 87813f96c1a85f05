/*
 * Pins the item roles, limits, button style and clipboard column lists that the header defines, so
 * a changed value fails a test. The four static_asserts guard types while compiling; the slots
 * check values at run time. kRoles feeds both the row-by-row role test and the test for
 * duplicates, while the integer limits sit in limits_data and are compared in limits. QtTest calls
 * a slot ending in _data first and then runs the matching slot once per row it added. A new or
 * changed constant therefore has to be entered here by hand as well.
 */
#include "base/item_roles_and_limits.h"

#include <QtTest>

#include <set>
#include <type_traits>

// The limits are compared by readers against row counts, byte estimates and elapsed
// seconds; a wrong type would silently truncate (0.04 as an int is 0).
static_assert(std::is_same_v<std::remove_cv_t<decltype(CSV_EXPORT_EVENT_SLICE_SECONDS)>, double>);
// The value 262144000 would also fit in 32 bits; the fixed 64-bit type makes an int byte estimate
// widen when it is compared with the limit.
static_assert(std::is_same_v<std::remove_cv_t<decltype(CLIPBOARD_WARNING_BYTES)>, std::int64_t>);
// Qt's item data functions take the role as an int, so the constants have exactly that type and
// need no conversion.
static_assert(std::is_same_v<std::remove_cv_t<decltype(GROUP_MEMBERS_ROLE)>, int>);
static_assert(std::is_same_v<std::remove_cv_t<decltype(SPEAKER_SCOPE_VALUE_ROLE)>, int>);

namespace {

// One row of the expected table. The offset counts from Qt::UserRole and is typed in by hand, so
// it checks the header's value independently.
struct Role {
    const char *name;
    int value;
    int offset;
};

// The offsets form two blocks, 0 to 3 and 100 to 106. A new role needs a row here and a higher
// count in the test for distinct roles.
const Role kRoles[] = {
    {"GROUP_MEMBERS_ROLE", GROUP_MEMBERS_ROLE, 0},
    {"GROUP_NAME_ROLE", GROUP_NAME_ROLE, 1},
    {"GROUP_ID_ROLE", GROUP_ID_ROLE, 2},
    {"GROUP_KIND_ROLE", GROUP_KIND_ROLE, 3},
    {"CONCORDANCE_ORIGINAL_ORDER_ROLE", CONCORDANCE_ORIGINAL_ORDER_ROLE, 100},
    {"SIDEBAR_ORIGINAL_ORDER_ROLE", SIDEBAR_ORIGINAL_ORDER_ROLE, 101},
    {"FULL_TOKEN_TEXT_ROLE", FULL_TOKEN_TEXT_ROLE, 102},
    {"OPEN_ENDED_MATCH_ROLE", OPEN_ENDED_MATCH_ROLE, 103},
    {"CSV_VALUE_ROLE", CSV_VALUE_ROLE, 104},
    {"WORD_LIST_FREQUENCY_ROLE", WORD_LIST_FREQUENCY_ROLE, 105},
    {"SPEAKER_SCOPE_VALUE_ROLE", SPEAKER_SCOPE_VALUE_ROLE, 106},
};

}  // namespace

class MainWindowConstantsTest : public QObject {
    Q_OBJECT
private slots:
    void roles_data()
    {
        // The column types must match what is streamed into the rows, and the names must match the
        // QFETCH calls in roles().
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("offset");
        for (const Role &role : kRoles)
            QTest::newRow(role.name) << role.value << role.offset;
    }

    void roles()
    {
        QFETCH(int, value);
        QFETCH(int, offset);
        // Qt::UserRole is 256, so GROUP_KIND_ROLE has to be 259 and CSV_VALUE_ROLE 360.
        QCOMPARE(value, int(Qt::UserRole) + offset);
        // Above every role of Qt's own.
        QVERIFY(value >= int(Qt::UserRole));
    }

    void roles_are_distinct_and_leave_the_gap_free()
    {
        std::set<int> seen;
        for (const Role &role : kRoles) {
            // insert() reports false in second when the number is already in the set; the failure
            // message then names the later of the two roles that clash.
            QVERIFY2(seen.insert(role.value).second, role.name);
            const int offset = role.value - int(Qt::UserRole);
            // Offsets 4 to 99 must stay unused. An offset of 3 or 100 passes, one of 4 or 99
            // fails.
            QVERIFY2(offset <= 3 || offset >= 100, role.name);
        }
        // Duplicates have already failed above, so this fixes the number of rows in kRoles.
        QCOMPARE(seen.size(), size_t(11));
    }

    void limits_data()
    {
        // All limits are cast to qint64, so int limits and the 64-bit byte limit can share one
        // column type.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("BETWEEN_MARKERS_PREVIEW_WORDS") << qint64(BETWEEN_MARKERS_PREVIEW_WORDS) << qint64(14);
        QTest::newRow("WORD_LIST_SIDEBAR_LIMIT") << qint64(WORD_LIST_SIDEBAR_LIMIT) << qint64(2000);
        QTest::newRow("WORD_LIST_SOURCE_CACHE_ROW_LIMIT") << qint64(WORD_LIST_SOURCE_CACHE_ROW_LIMIT) << qint64(200000);
        QTest::newRow("WORD_LIST_EXACT_SPAN_ROW_LIMIT") << qint64(WORD_LIST_EXACT_SPAN_ROW_LIMIT) << qint64(200000);
        QTest::newRow("WORD_LIST_TYPEAHEAD_TIMEOUT_MS") << qint64(WORD_LIST_TYPEAHEAD_TIMEOUT_MS) << qint64(1200);
        QTest::newRow("CONCORDANCE_PAGE_SIZE") << qint64(CONCORDANCE_PAGE_SIZE) << qint64(1000);
        QTest::newRow("CSV_PROGRESS_EXPORT_THRESHOLD") << qint64(CSV_PROGRESS_EXPORT_THRESHOLD) << qint64(5000);
        QTest::newRow("CSV_EXPORT_BATCH_ROWS") << qint64(CSV_EXPORT_BATCH_ROWS) << qint64(10000);
        QTest::newRow("CLIPBOARD_WARNING_ROW_LIMIT") << qint64(CLIPBOARD_WARNING_ROW_LIMIT) << qint64(100000);
        QTest::newRow("CLIPBOARD_WARNING_BYTES") << qint64(CLIPBOARD_WARNING_BYTES) << qint64(262144000);
        QTest::newRow("CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES")
            << qint64(CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES) << qint64(768);
        QTest::newRow("CLIPBOARD_PROGRESS_CLEAR_THRESHOLD")
            << qint64(CLIPBOARD_PROGRESS_CLEAR_THRESHOLD) << qint64(5000);
        QTest::newRow("CLIPBOARD_CLEAR_BATCH_ROWS") << qint64(CLIPBOARD_CLEAR_BATCH_ROWS) << qint64(2000);
        QTest::newRow("CLIPBOARD_PAGE_SIZE") << qint64(CLIPBOARD_PAGE_SIZE) << qint64(1000);
        QTest::newRow("CLIPBOARD_PROGRESS_ADD_THRESHOLD") << qint64(CLIPBOARD_PROGRESS_ADD_THRESHOLD) << qint64(5000);
        QTest::newRow("CLIPBOARD_PREFLIGHT_ADD_THRESHOLD")
            << qint64(CLIPBOARD_PREFLIGHT_ADD_THRESHOLD) << qint64(100000);
        QTest::newRow("CLIPBOARD_ADD_BATCH_ROWS") << qint64(CLIPBOARD_ADD_BATCH_ROWS) << qint64(2000);
        QTest::newRow("ANALYSIS_PROGRESS_STEP") << qint64(ANALYSIS_PROGRESS_STEP) << qint64(4);
        QTest::newRow("WORD_LIST_MINIMUM_FILTER_DELAY_MS") << qint64(WORD_LIST_MINIMUM_FILTER_DELAY_MS) << qint64(50);
    }

    void limits()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, expected);
        QCOMPARE(value, expected);
    }

    void slice_budget_is_forty_milliseconds()
    {
        // For doubles QCOMPARE allows a tiny relative difference, so the decimal 0.04 need not
        // match to the last bit.
        QCOMPARE(CSV_EXPORT_EVENT_SLICE_SECONDS, 0.04);
        QVERIFY(CSV_EXPORT_EVENT_SLICE_SECONDS > 0.0);
    }

    // Starting from a 64-bit 250 keeps the product in 64 bits and gives both sides the same type:
    // 250 * 1048576 = 262144000.
    void size_limit_is_250_mebibytes() { QCOMPARE(CLIPBOARD_WARNING_BYTES, std::int64_t(250) * 1024 * 1024); }

    void preview_splits_into_two_whole_halves()
    {
        // 14 words are shown whole; above that 7 words stand on each side of the ellipsis.
        QCOMPARE(BETWEEN_MARKERS_PREVIEW_WORDS % 2, 0);
        // The division alone would not notice an odd limit, since 15 / 2 is also 7; the remainder
        // check above catches that.
        QCOMPARE(BETWEEN_MARKERS_PREVIEW_WORDS / 2, 7);
    }

    void compact_neutral_button_style_text()
    {
        // Adjacent literals are joined without a separator, so the space at the end of a piece is
        // part of the expected style text.
        QCOMPARE(COMPACT_NEUTRAL_BUTTON_DARK_STYLE,
                 QStringLiteral("QPushButton { background-color: rgb(39, 44, 54); color: white; border: 1px "
                                "solid rgb(52, 59, 72); border-radius: 2px; padding: 0px 8px; } "
                                "QPushButton:hover { background-color: rgb(52, 59, 72); } "
                                "QPushButton:pressed { background-color: rgb(30, 34, 42); }"));
    }

    void clipboard_columns()
    {
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces. List comparison also checks the order of the columns.
        QCOMPARE(CLIPBOARD_COLUMNS,
                 (QStringList{"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"}));
        QCOMPARE(LEGACY_CLIPBOARD_COLUMNS,
                 (QStringList{"Code", "Line", "Left Context", "Token", "Right Context", "Source"}));
    }

    void legacy_columns_map_onto_the_current_ones()
    {
        // Readers map legacy rows by column name: every current column must have exactly one
        // legacy source, "Speaker" being read from "Code".
        for (const QString &column : CLIPBOARD_COLUMNS) {
            const QString legacy = column == QLatin1String("Speaker") ? QStringLiteral("Code") : column;
            // A count of exactly 1 rejects both a missing legacy column and a repeated one.
            QCOMPARE(LEGACY_CLIPBOARD_COLUMNS.count(legacy), 1);
        }
        // Six current columns each found their own legacy name above, so equal sizes mean that no
        // legacy column is left without a counterpart.
        QCOMPARE(LEGACY_CLIPBOARD_COLUMNS.size(), CLIPBOARD_COLUMNS.size());
        QVERIFY(!LEGACY_CLIPBOARD_COLUMNS.contains(QStringLiteral("Speaker")));
    }
};

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(MainWindowConstantsTest)
#include "test_item_roles_and_limits.moc"
