// The searchable text forms a corpus keeps per text: searches on successive revisions of
// the corpus (import, edit, rename, delete) read the forms of the revision they are given,
// share those of unchanged texts, and a form goes when no table or result holds it.

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/corpus/corpus_table.h"
#include "analysis/text/text_masking.h"

#include "concordance_test_support.h"
#include "support/test_support.h"

#include <QtTest>

#include <memory>
#include <tuple>
#include <vector>

using namespace veldran;
using veldran::test::corpus_of;
using veldran::test::RecordingSearch;

namespace {

using Hit = std::tuple<QString, int64_t, QString, int64_t, int64_t>;  // file, line, speaker, start, end

std::vector<Hit> search(const CorpusTablePtr &table, const QString &query, bool include_comments = false)
{
    RecordingSearch run;
    run.concordance_inputs.org_df = table;
    run.concordance_inputs.search_query = query;
    run.concordance_inputs.include_comments = include_comments;
    run.process_concordance_results();
    std::vector<Hit> hits;
    const auto &result = *run.concordance_result;
    if (!result.rows) {
        return hits;
    }
    result.rows->for_each([&](const concordance::ConcordanceRow &row) {
        hits.emplace_back((*result.files)[static_cast<size_t>(row.file_index)].name, row.line_number, row.speaker,
                          row.start, row.end);
        return true;
    });
    return hits;
}

CorpusTextFormPtr form_of(const CorpusTable &table, const QString &name)
{
    for (const CorpusTable::SegmentPtr &segment : table.segments()) {
        if (segment->file_name == name) {
            return segment->text_form_slot.peek();
        }
    }
    return nullptr;
}

const QString a_text = QStringLiteral("[ANN] the cat (the dog) sat\n[BOB] a cat\nthe end");
const QString b_text = QStringLiteral("[CAL] no cats here\n[CAL] but one cat");

}  // namespace

class TestCorpusTextForms : public QObject {
    Q_OBJECT

private slots:
    void forms_follow_each_revision_and_go_with_it();
    void texts_split_over_segments_are_searched_as_one();
    void searchable_text_is_the_masked_text_data();
    void searchable_text_is_the_masked_text();
    void speaker_names_keep_each_code_once();
    void hits_in_lines_of_mixed_widths_are_code_point_offsets();
};

void TestCorpusTextForms::forms_follow_each_revision_and_go_with_it()
{
    CorpusTablePtr first = corpus_of({{QStringLiteral("a.txt"), a_text}, {QStringLiteral("b.txt"), b_text}});
    // Import makes the forms at once, so the first search finds them ready.
    const CorpusTextFormPtr a_form = form_of(*first, QStringLiteral("a.txt"));
    std::weak_ptr<const CorpusTextForm> b_form = form_of(*first, QStringLiteral("b.txt"));
    QVERIFY(a_form);
    QVERIFY(!b_form.expired());
    QCOMPARE(a_form->text.to_qstring(), a_text);

    const std::vector<Hit> found = search(first, QStringLiteral("cat"));
    const std::vector<Hit> expected{{QStringLiteral("a.txt"), 1, QStringLiteral("ANN"), 10, 13},
                                    {QStringLiteral("a.txt"), 2, QStringLiteral("BOB"), 36, 39},
                                    {QStringLiteral("b.txt"), 2, QStringLiteral("CAL"), 33, 36}};
    QCOMPARE(found, expected);
    // A second search reads the same forms rather than making new ones.
    QCOMPARE(search(first, QStringLiteral("cat")), expected);
    QCOMPARE(form_of(*first, QStringLiteral("a.txt")), a_form);

    // Import: the new text brings its form, the others are shared with the last revision.
    CorpusTablePtr imported = std::make_shared<const CorpusTable>(first->appended(
        build_corpus_rows(QStringLiteral("c.txt"), QStringLiteral("[DEE] cat cat").split(QLatin1Char('\n')))));
    std::weak_ptr<const CorpusTextForm> c_form = form_of(*imported, QStringLiteral("c.txt"));
    QCOMPARE(form_of(*imported, QStringLiteral("a.txt")), a_form);
    std::vector<Hit> with_c = expected;
    with_c.emplace_back(QStringLiteral("c.txt"), 1, QStringLiteral("DEE"), 6, 9);
    with_c.emplace_back(QStringLiteral("c.txt"), 1, QStringLiteral("DEE"), 10, 13);
    QCOMPARE(search(imported, QStringLiteral("cat")), with_c);

    // Edit: the edited text is searched in its new form; the old one is kept only by the
    // revisions that still hold it.
    CorpusTablePtr edited = std::make_shared<const CorpusTable>(imported->with_text_replaced(
        QStringLiteral("b.txt"),
        build_corpus_rows(QStringLiteral("b.txt"), QStringLiteral("[CAL] cat\n(a cat)").split(QLatin1Char('\n')))));
    QVERIFY(form_of(*edited, QStringLiteral("b.txt")) != b_form.lock());
    const std::vector<Hit> after_edit{
        with_c[0], with_c[1], {QStringLiteral("b.txt"), 1, QStringLiteral("CAL"), 6, 9}, with_c[3], with_c[4]};
    QCOMPARE(search(edited, QStringLiteral("cat")), after_edit);
    // Inside comments the edited text's comment is searched too.
    QCOMPARE(search(edited, QStringLiteral("cat"), true).size(), size_t{6});

    // Rename: the text keeps its form under its new name.
    CorpusTablePtr renamed = std::make_shared<const CorpusTable>(
        edited->with_text_renamed(QStringLiteral("a.txt"), QStringLiteral("z.txt")));
    QCOMPARE(form_of(*renamed, QStringLiteral("z.txt")), a_form);
    const std::vector<Hit> after_rename = search(renamed, QStringLiteral("cat"));
    QCOMPARE(after_rename.size(), after_edit.size());
    QCOMPARE(std::get<0>(after_rename.front()), QStringLiteral("z.txt"));

    // Delete: the deleted text is no longer searched.
    CorpusTablePtr deleted =
        std::make_shared<const CorpusTable>(renamed->without_texts(QSet<QString>{QStringLiteral("c.txt")}));
    QCOMPARE(search(deleted, QStringLiteral("cat")).size(), size_t{3});

    // The forms of replaced and deleted texts go with the last revision that held them.
    QVERIFY(!b_form.expired());
    QVERIFY(!c_form.expired());
    first.reset();
    imported.reset();
    QVERIFY(b_form.expired());
    QVERIFY(!c_form.expired());
    edited.reset();
    renamed.reset();
    QVERIFY(c_form.expired());
    QCOMPARE(form_of(*deleted, QStringLiteral("z.txt")), a_form);
}

void TestCorpusTextForms::texts_split_over_segments_are_searched_as_one()
{
    // Rows restored in an order that splits a text over two segments: the search joins
    // them for itself and finds what the text read in one piece gives.
    const CorpusTable whole = build_corpus_rows(QStringLiteral("a.txt"), a_text.split(QLatin1Char('\n')));
    const CorpusTable other = build_corpus_rows(QStringLiteral("b.txt"), b_text.split(QLatin1Char('\n')));
    std::vector<CorpusRow> rows = whole.rows();
    const std::vector<CorpusRow> other_rows = other.rows();
    rows.insert(rows.begin() + 1, other_rows.begin(), other_rows.end());
    auto split = std::make_shared<const CorpusTable>(CorpusTable::from_rows(rows));
    QCOMPARE(split->segments().size(), size_t{3});
    QVERIFY(!form_of(*split, QStringLiteral("a.txt")));

    const std::vector<Hit> found = search(split, QStringLiteral("the"));
    const std::vector<Hit> expected{{QStringLiteral("a.txt"), 1, QStringLiteral("ANN"), 6, 9},
                                    {QStringLiteral("a.txt"), 3, QStringLiteral("BOB"), 40, 43}};
    QCOMPARE(found, expected);
    // A text in one segment restored from rows makes its form on first use and keeps it.
    QVERIFY(form_of(*split, QStringLiteral("b.txt")));
}

void TestCorpusTextForms::searchable_text_is_the_masked_text_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("codes and comments") << QStringList{"[A] one (two) three", "[B]four(five)six"};
    QTest::newRow("nested and unclosed comments")
        << QStringList{"a (b (c) d) e", "[A] f (g", "still [B] in it", "h)"};
    QTest::newRow("a comment inside a code") << QStringList{"[A (x) B] said", "[C (d] e) f] g"};
    QTest::newRow("empty code and brackets that never close") << QStringList{"[] x [", "y ] [Z]"};
    QTest::newRow("wide text") << QStringList{"[\u0416\u0416] \u043f (\u0440) \u0438", "\u4e2d[\u6587]"};
    QTest::newRow("astral text") << QStringList{"[\U0001F600] a (\U0001F601) b", "[c\U0001F602] d"};
    QTest::newRow("nothing to blank") << QStringList{"plain", ""};
    // Long lines of different widths are kept at their own widths, a comment running from
    // one into the next.
    const QString ascii = QStringLiteral("[A] plain words (a comment) and more plain words ").repeated(2);
    const QString cyrillic = QString::fromUtf8("[\u0411] \u043a\u043e\u0442 \u0438 \u043f\u0451\u0441 ").repeated(8);
    QTest::newRow("lines of mixed widths")
        << QStringList{ascii, cyrillic + QStringLiteral("(open"), ascii + QStringLiteral(") shut"), cyrillic, ascii};
    // Enough Cyrillic for its letters to be stored a byte each, with a code and a comment
    // in another script and a comment running from one line into the next.
    QStringList paged{ascii};
    for (int k = 0; k < 12; ++k) {
        paged << cyrillic + (k == 4 ? QStringLiteral("(open") : k == 5 ? QStringLiteral(") shut") : QString());
    }
    paged.insert(7, QString::fromUtf8("[中] 文 (字)"));
    QTest::newRow("paged lines") << paged;
}

void TestCorpusTextForms::searchable_text_is_the_masked_text()
{
    // The form keeps where the comments and codes lie rather than a masked copy; the text
    // it blanks from them must be the one the masks give.
    QFETCH(QStringList, lines);
    const CorpusTable table = build_corpus_rows(QStringLiteral("t.txt"), lines);
    const CorpusTextFormPtr form = table.segments().front()->text_form();
    const CodePointText expected =
        text_processing::mask_speaker_codes(text_processing::mask_parenthetical_comments(form->text));
    QCOMPARE(form->searchable_text().to_qstring(), expected.to_qstring());
    QCOMPARE(form->searchable_text().size(), form->text.size());
    // A search reading the text in place learns from blanked_at what the copy blanks.
    for (size_t i = 0; i < form->text.size(); ++i) {
        const bool changed = expected[i] != form->text[i];
        const bool blank = expected[i] == U' ' || expected[i] == U'\n';
        QVERIFY2(form->blanked_at(i) ? blank : !changed, qPrintable(QStringLiteral("at %1").arg(i)));
    }
    QCOMPARE(form->text.to_qstring(), lines.join(QLatin1Char('\n')));
}

void TestCorpusTextForms::speaker_names_keep_each_code_once()
{
    // Past a few dozen distinct codes they are found through a look-up; a null code is not
    // the empty one, and each position reads back its own code and length.
    std::vector<QString> names;
    for (int i = 0; i < 500; ++i) {
        names.push_back(i % 7 == 0 ? QString() : i % 7 == 1 ? QStringLiteral("") : QStringLiteral("S\U0001F600%1").arg(i % 90));
    }
    const SpeakerNameArray array(names);
    QCOMPARE(array.size(), names.size());
    QCOMPARE(array.distinct().size(), size_t(2 + 90));
    for (size_t i = 0; i < names.size(); ++i) {
        QCOMPARE(array[i], names[i]);
        QCOMPARE(array[i].isNull(), names[i].isNull());
        QCOMPARE(array.code_point_length(i), code_point_length(names[i]));
    }
    QVERIFY(array == SpeakerNameArray(names));
    QVERIFY_EXCEPTION_THROWN(array.at(names.size()), std::out_of_range);
}

void TestCorpusTextForms::hits_in_lines_of_mixed_widths_are_code_point_offsets()
{
    // Wide lines between narrow ones are stored apart from them; a hit's offsets still count
    // code points of the whole text.
    const QString first = QStringLiteral("[ANN] plain words here ").repeated(4) + QStringLiteral("cat");
    const QString second = QString::fromUtf8("[BOB] \u043a\u043e\u0442 \u0438 \u043f\u0451\u0441 ").repeated(6) +
                           QString::fromUtf8("it\u2019s a cat");
    const QString third = QStringLiteral("[ANN] more plain words ").repeated(4) + QStringLiteral("(a cat) cat");
    auto table = std::make_shared<const CorpusTable>(
        build_corpus_rows(QStringLiteral("m.txt"), QStringList{first, second, third}));
    QVERIFY(!table->segments().front()->text().single_width());

    const auto at = [](int64_t line_start, const QString &line) {
        return line_start + static_cast<int64_t>(line.lastIndexOf(QStringLiteral("cat")));
    };
    const int64_t second_start = first.size() + 1;
    const int64_t third_start = second_start + second.size() + 1;
    const std::vector<Hit> expected{
        {QStringLiteral("m.txt"), 1, QStringLiteral("ANN"), at(0, first), at(0, first) + 3},
        {QStringLiteral("m.txt"), 2, QStringLiteral("BOB"), at(second_start, second), at(second_start, second) + 3},
        {QStringLiteral("m.txt"), 3, QStringLiteral("ANN"), at(third_start, third), at(third_start, third) + 3}};
    QCOMPARE(search(table, QStringLiteral("cat")), expected);
}

QTEST_GUILESS_MAIN(TestCorpusTextForms)
#include "test_corpus_text_forms.moc"
