// Random projects saved and loaded back: texts and speakers with characters above U+FFFF
// and NULs, lines in any order, groups, clipboard rows in both column orders and nested
// state with integers and floats all come back as written, by the full save and by the
// fast save alike.

#include "project_fixtures.h"
#include "storage/vdn_format.h"

#include <QtTest>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

// Builds a project from one seeded generator. Each draw moves that generator on, so adding,
// removing or reordering a draw changes whatever is drawn after it, and a seed then stands for a
// different project.
class RandomProject {
public:
    explicit RandomProject(unsigned seed) : random_(seed) {}

    // Both ends are included, so an index into a list of n entries is drawn from 0 to n - 1, and
    // the list must not be empty.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

    QString text(int max_length)
    {
        static const std::u32string alphabet = U"abcXYZ [](){}'\"\\/\t\n\r\u0000\u00e9\u00c9\u0301\u2019\u0416"
                                               U"\uFEFF\U0001D49C\U0001F600\U00010400 ";
        std::u32string result;
        const int length = number(0, max_length);
        for (int i = 0; i < length; ++i) {
            result += alphabet[static_cast<std::size_t>(number(0, static_cast<int>(alphabet.size()) - 1))];
        }
        return QString::fromUcs4(result.data(), static_cast<int>(result.size()));
    }

    // Draws again until something comes out, so max_length must be at least 1; with 0 the loop
    // would never end.
    QString nonempty_text(int max_length)
    {
        QString result;
        while (result.isEmpty()) {
            result = text(max_length);
        }
        return result;
    }

    ordered_json json_value(int depth)
    {
        // The depth limits the nesting: above 2 the draw stops at 5, which leaves only null,
        // booleans, numbers and texts. Starting at 0, containers can appear at depths 0, 1 and 2,
        // and whatever lies at depth 3 is a plain value.
        switch (number(0, depth > 2 ? 5 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return chance(0.5);
        case 2:
            // The generator yields 0 to 4294967295, and taking 2147483648 away gives the whole
            // signed 32-bit range, from -2147483648 to 2147483647. The cast to 64 bits comes first
            // so that the subtraction cannot wrap.
            return static_cast<std::int64_t>(random_()) - (std::int64_t{1} << 31);
        case 3: {
            // Values at the edges of the text form of a double, such as 5e-324, the smallest
            // positive one. The index below runs from 0 to 8 for these nine entries, so a longer
            // list needs a higher bound there.
            static const double specials[] = {0.0, -0.0, 2.0, 1e-05, 1e16, 0.1, 1.5e300, 5e-324, -123.25};
            return chance(0.5) ? specials[number(0, 8)] : std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
        }
        case 4:
        case 5:
            return text(12).toStdString();
        case 6: {
            ordered_json array = ordered_json::array();
            for (int i = number(0, 4); i > 0; --i) {
                array.push_back(json_value(depth + 1));
            }
            return array;
        }
        default: {
            ordered_json object = ordered_json::object();
            for (int i = number(0, 4); i > 0; --i) {
                // A key drawn twice replaces its earlier value, so the object can end up with
                // fewer members than the loop has turns. The right side is evaluated first, so a
                // value is drawn before its key.
                object[text(6).toStdString()] = json_value(depth + 1);
            }
            return object;
        }
        }
    }

    ProjectPayload payload()
    {
        ProjectPayload payload;
        std::set<QString> folded_names;
        for (int i = number(0, 6); i > 0; --i) {
            const QString name = nonempty_text(10);
            // Names that differ only in letter case count as one: after "ab", a drawn "AB" is
            // dropped. The project can therefore have fewer files than were drawn, or none, and
            // then it has no lines either.
            if (folded_names.insert(name.toLower()).second) {
                payload.file_names << name;
            }
        }
        std::set<QString> codes;
        for (int i = number(0, 5); i > 0; --i) {
            const QString code = nonempty_text(5);
            // Speaker codes, unlike file names, are compared exactly, so "ab" and "AB" can both be
            // listed.
            if (codes.insert(code).second) {
                payload.speaker_names << code;
            }
        }
        // Lines of each text with distinct numbers, written in a shuffled order.
        std::vector<CorpusRow> rows;
        for (const QString &file : payload.file_names) {
            std::set<qint64> numbers;
            for (int i = number(0, 25); i > 0; --i) {
                // The set drops repeated numbers, so a file has at most 25 lines and no two share
                // a number. The sort in expected_after_load() relies on this to have a single
                // possible result.
                numbers.insert(number(0, 60));
            }
            for (const qint64 line : numbers) {
                QStringList speakers;
                for (int k = number(0, 3); k > 0; --k) {
                    // Of ten equal chances, 0 gives a null code, 1 an empty one, 2 and 3 a code
                    // missing from the speaker list, and the other six a listed one. One speaker
                    // may be drawn twice for a line.
                    const int pick = number(0, 9);
                    if (pick == 0) {
                        speakers << QString();
                    } else if (pick == 1) {
                        speakers << QString("");
                    } else if (pick <= 3 || payload.speaker_names.isEmpty()) {
                        // The letters of "new" are not in the alphabet of text(), so such a code
                        // cannot match a listed speaker. It is also the way out when the list is
                        // empty, where the last branch would have nothing to pick from.
                        speakers << QStringLiteral("new ") + nonempty_text(3);
                    } else {
                        speakers << payload.speaker_names.at(number(0, payload.speaker_names.size() - 1));
                    }
                }
                // An absent neighbouring line (nullopt) is a different case from an empty one, and
                // both are drawn. C++ leaves the order in which arguments are evaluated open, so
                // another compiler may build another project from the same seed.
                rows.push_back(corpus_row(file, line, speakers, chance(0.1) ? QString() : text(40),
                                          chance(0.3) ? std::nullopt : std::optional<QString>(text(40)),
                                          chance(0.3) ? std::nullopt : std::optional<QString>(text(40))));
            }
        }
        // The rows are saved out of order so that the order seen after loading has to come from
        // the storage.
        std::shuffle(rows.begin(), rows.end(), random_);
        payload.corpus_rows = CorpusTable::from_rows(rows);

        for (auto *groups : {&payload.file_merges, &payload.speaker_merges}) {
            for (int i = number(0, 3); i > 0; --i) {
                ordered_json group = ordered_json::object();
                // Each key is left out three times in ten, which covers groups lacking members or
                // a display name. "colour" is a key that expected_after_load() does not expect
                // back.
                for (const char *key : {"members", "display_name", "kind", "id", "name", "colour"}) {
                    if (chance(0.7)) {
                        group[key] = std::string(key) == "members"
                                         ? ordered_json::array({text(5).toStdString(), text(5).toStdString()})
                                         : json_value(2);
                    }
                }
                groups->push_back(group);
            }
        }
        std::vector<ordered_json> clipboard;
        static const ordered_json columns = {"Speaker", "Left Context", "Token", "Right Context", "Source", "Line"};
        // The second column order must come back as it was written: nothing in the expected
        // payload turns it into the first.
        static const ordered_json legacy_columns = {"Code", "Line", "Left Context", "Token", "Right Context", "Source"};
        for (int i = number(0, 5); i > 0; --i) {
            ordered_json values = ordered_json::array();
            for (int k = 0; k < 6; ++k) {
                values.push_back(text(15).toStdString());
            }
            // The ranges meet at 100, so token_start never exceeds token_end.
            clipboard.push_back(ordered_json{{"columns", chance(0.5) ? columns : legacy_columns},
                                             {"values", values},
                                             {"token_start", number(0, 100)},
                                             {"token_end", number(100, 200)},
                                             {"token_full", text(8).toStdString()},
                                             {"token_open_ended", chance(0.5)},
                                             {"token_tooltip", ""}});
        }
        payload.clipboard_rows = std::make_shared<ClipboardRowList>(std::move(clipboard));
        payload.project_state = ordered_json::object();
        // The random keys below have at most 8 characters, so none of them can overwrite this
        // entry.
        payload.project_state["workspace_state_version"] = 2;
        for (int i = number(0, 6); i > 0; --i) {
            payload.project_state[text(8).toStdString()] = json_value(0);
        }
        return payload;
    }

private:
    std::mt19937 random_;
};

// What loading gives back for a saved payload.
ProjectPayload expected_after_load(const ProjectPayload &saved)
{
    // The schema version and upgraded_from keep their defaults, which is what a load without
    // migration has to report.
    ProjectPayload expected;
    expected.file_names = saved.file_names;
    expected.speaker_names = saved.speaker_names;
    std::vector<CorpusRow> rows = saved.corpus_rows.rows();
    for (CorpusRow &row : rows) {
        row.speaker_name = stored_speaker_codes(row.speaker_name);
        for (const QString &code : row.speaker_name) {
            // Codes used in lines but not listed are appended in the order the saved rows first
            // mention them. This has to run before the sort below: with the list [A] and saved
            // rows using y and then x, the result is [A, y, x] wherever those rows end up.
            if (!expected.speaker_names.contains(code)) {
                expected.speaker_names << code;
            }
        }
        // A null current line comes back as an empty text, while absent neighbouring lines stay
        // absent.
        if (row.current_line.isNull()) {
            row.current_line = QString("");
        }
    }
    // Rows are ordered by the place of their file in the file list, not by its name, and then by
    // line number. With files [b, a], the rows a/1, b/7, b/2 become b/2, b/7, a/1.
    std::stable_sort(rows.begin(), rows.end(), [&](const CorpusRow &a, const CorpusRow &b) {
        const int file_a = saved.file_names.indexOf(a.file_name);
        const int file_b = saved.file_names.indexOf(b.file_name);
        return file_a != file_b ? file_a < file_b : a.line_number < b.line_number;
    });
    expected.corpus_rows = CorpusTable::from_rows(rows);
    const auto expected_groups = [](const std::vector<ordered_json> &groups) {
        std::vector<ordered_json> result;
        for (const ordered_json &group : groups) {
            ordered_json stored = ordered_json::object();
            // ordered_json compares members in their order too, so the order of insertion here is
            // part of what is expected: id, name, kind, members, display_name. A group holding
            // only a colour and a null kind becomes a null kind, an empty member list and an empty
            // display name.
            for (const char *key : {"id", "name", "kind"}) {
                if (group.contains(key)) {
                    stored[key] = json_safe(group[key]);
                }
            }
            stored["members"] = group.contains("members") ? json_safe(group["members"]) : ordered_json::array();
            stored["display_name"] =
                group.contains("display_name") ? text_form(group["display_name"]).toStdString() : std::string();
            result.push_back(stored);
        }
        return result;
    };
    expected.file_merges = expected_groups(saved.file_merges);
    expected.speaker_merges = expected_groups(saved.speaker_merges);
    std::vector<ordered_json> clipboard;
    for (const ordered_json &row : clipboard_list(saved.clipboard_rows)) {
        clipboard.push_back(json_safe(row));
    }
    expected.clipboard_rows = std::make_shared<ClipboardRowList>(std::move(clipboard));
    expected.project_state = json_safe(saved.project_state);
    return expected;
}

// The first difference between two payloads, or an empty text.
QString difference(const ProjectPayload &a, const ProjectPayload &b)
{
    // The checks return at the first mismatch, and the row counts are compared before the loop
    // indexes both lists with one counter.
    if (a.schema_version != b.schema_version || a.upgraded_from != b.upgraded_from) {
        return QStringLiteral("versions");
    }
    if (a.file_names != b.file_names) {
        return QStringLiteral("file names: ") + a.file_names.join('|') + " / " + b.file_names.join('|');
    }
    if (a.speaker_names != b.speaker_names) {
        return QStringLiteral("speaker names: ") + a.speaker_names.join('|') + " / " + b.speaker_names.join('|');
    }
    const std::vector<CorpusRow> rows_a = a.corpus_rows.rows();
    const std::vector<CorpusRow> rows_b = b.corpus_rows.rows();
    if (rows_a.size() != rows_b.size()) {
        return QStringLiteral("row counts %1 / %2").arg(rows_a.size()).arg(rows_b.size());
    }
    for (std::size_t i = 0; i < rows_a.size(); ++i) {
        if (rows_a[i] != rows_b[i]) {
            const CorpusRow &x = rows_a[i];
            const CorpusRow &y = rows_b[i];
            // The part is found by elimination: "current line" is reported when the five others
            // are equal. A further field in the row comparison would need a branch of its own
            // here.
            return QStringLiteral("row %1 of %2, line %3: %4")
                .arg(i)
                .arg(x.file_name)
                .arg(x.line_number)
                .arg(x.file_name != y.file_name         ? QStringLiteral("file name")
                     : x.line_number != y.line_number   ? QStringLiteral("line number")
                     : x.speaker_name != y.speaker_name ? QStringLiteral("speakers")
                     : x.pre_line != y.pre_line         ? QStringLiteral("previous line")
                     : x.next_line != y.next_line       ? QStringLiteral("next line")
                                                        : QStringLiteral("current line"));
        }
    }
    if (a.file_merges != b.file_merges || a.speaker_merges != b.speaker_merges) {
        return QStringLiteral("groups");
    }
    if (clipboard_list(a.clipboard_rows) != clipboard_list(b.clipboard_rows)) {
        return QStringLiteral("clipboard rows");
    }
    if (a.project_state != b.project_state) {
        return QStringLiteral("project state: ") + QString::fromStdString(a.project_state.dump()) + " / " +
               QString::fromStdString(b.project_state.dump());
    }
    return QString();
}

}  // namespace

class VdnRoundTripTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void random_payloads_come_back_as_saved_data()
    {
        QTest::addColumn<unsigned>("seed");
        // The seed is part of the row name, so a failing project can be built again by running
        // that row alone.
        for (unsigned seed = 1; seed <= 60; ++seed) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }
    void random_payloads_come_back_as_saved()
    {
        QFETCH(unsigned, seed);
        RandomProject random(seed);
        const ProjectPayload payload = random.payload();
        // The rows of the test share one folder, so the seed also keeps their files apart.
        const QString path = dir_.filePath(QStringLiteral("round %1.veldran").arg(seed));
        save_project(path, payload);
        const ProjectPayload loaded = load_project(path);
        const QString differs = difference(loaded, expected_after_load(payload));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // The saved rows view streams the same clipboard rows.
        const ProjectPayload streamed = load_project(path, LoadOptions{true});
        QCOMPARE(clipboard_list(streamed.clipboard_rows), clipboard_list(loaded.clipboard_rows));

        // Saving the loaded payload again changes nothing, by either save.
        const QString again = dir_.filePath(QStringLiteral("again %1.veldran").arg(seed));
        save_project(again, loaded);
        // The comparison is with the loaded payload itself: whatever the first save normalised
        // must already be stable, so a second round trip may not alter it further.
        QCOMPARE(difference(load_project(again), loaded), QString());

        ProjectPayload light = random.payload();
        // The fast save accepts the source only if the file and speaker names match it, and the
        // loaded list also holds the codes that were added from the lines. The rows are taken over
        // as well because the fast save keeps those of the source.
        light.file_names = loaded.file_names;
        light.speaker_names = loaded.speaker_names;
        light.corpus_rows = loaded.corpus_rows;
        const QString fast = dir_.filePath(QStringLiteral("fast %1.veldran").arg(seed));
        const QString full = dir_.filePath(QStringLiteral("full %1.veldran").arg(seed));
        QVERIFY(save_project_from_existing(path, fast, light));
        save_project(full, light);
        const ProjectPayload from_fast = load_project(fast);
        // Two checks, as one is not enough: the two saves could agree with each other and still
        // both differ from what was asked for.
        QCOMPARE(difference(from_fast, load_project(full)), QString());
        QCOMPARE(difference(from_fast, expected_after_load(light)), QString());
    }
};

QTEST_GUILESS_MAIN(VdnRoundTripTest)
#include "test_vdn_round_trip.moc"
