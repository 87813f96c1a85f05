// A one-word search reads the text with its speaker codes (and, when they are left out,
// its comments) in place and drops the hits inside them; it must find exactly what the
// token scan of the text with those blanked finds. Generated transcripts put words
// against, inside and across brackets and parentheses, on several lines and at every
// width, long enough for the scans' blocks.

#include "analysis/corpus/corpus_text_form.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"

#include "support/test_support.h"

#include <QtTest>

#include <random>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

using veldran::test::describe_spans;

const std::vector<std::u32string> &text_pieces()
{
    // The single space stands twice, so a draw gives it twice the chance of another piece.
    // Half-open pieces such as "[the" and "the]" let brackets open in one piece and close several
    // pieces later, nest, or stay unclosed.
    static const std::vector<std::u32string> pieces{
        U"the",        U"The",    U"them",       U"ab",       U"a",    U"is",   U"kit",     U" ",
        U" ",          U"  ",     U"\n",         U"[",        U"]",    U"[A]",  U"[the]",   U"[a the b]",
        U"[the",       U"the]",   U"[[the]",     U"][",       U"[\n",  U"-",    U".",       U"'",
        U"\u2019",     U"\u02BC", U"e\u0301",    U"\u0301",   U"(",    U")",    U" (the) ", U"\u043A\u0430",
        U"\U0001F600", U"\u00E9", U"\u0130s",    U"\u212Ait", U"xthe", U"thex", U", ",      U"7",
        U"(the",       U"the)",   U"(a the\nb)",
    };
    return pieces;
}

const std::vector<std::u32string> &query_words()
{
    // No piece holds "THE" in capitals, so with case_sensitive set both paths are asked for a word
    // the text cannot spell. "the-a" can arise only across pieces, as when "the", "-" and "a" are
    // drawn in a row.
    static const std::vector<std::u32string> words{U"the", U"THE",  U"a",   U"ab",    U"is",
                                                   U"kit", U"them", U"a'b", U"the-a", U"7"};
    return words;
}

}  // namespace

class TokenSearchInCodesTest : public QObject {
    Q_OBJECT
private slots:
    void hits_inside_codes_are_left_out_as_the_scan_leaves_them_data()
    {
        QTest::addColumn<bool>("include_comments");
        QTest::newRow("comments searched") << true;
        // Only this row hands the fast path the two callbacks of the text's form; the row above
        // leaves them unset.
        QTest::newRow("comments left out, blanks told by the text's form") << false;
    }
    void hits_inside_codes_are_left_out_as_the_scan_leaves_them()
    {
        QFETCH(bool, include_comments);
        const std::vector<std::u32string> &pieces = text_pieces();
        const std::vector<std::u32string> &words = query_words();
        // The seed is fixed and the draws are plain remainders of the generator's output, so each
        // run builds the same texts and a disagreement can be repeated.
        std::mt19937 random(6104);
        QStringList disagreements;
        for (int round = 0; round < 1500; ++round) {
            std::u32string text;
            const int length = 1 + static_cast<int>(random() % 60);
            for (int i = 0; i < length; ++i) {
                text += pieces[random() % pieces.size()];
            }
            const CodePointText source(text);
            // Built once for each text and used by all 40 searches of it, ten words times four
            // flag values.
            const CorpusTextFormPtr form =
                make_corpus_text_form(source, std::make_shared<const PackedNumbers>(std::vector<uint32_t>{0}));
            for (const std::u32string &query : words) {
                for (int flags = 0; flags < 4; ++flags) {
                    TokenMatchOptions options;
                    options.match_mode = MatchMode::equals;
                    options.include_comments = include_comments;
                    // The two low bits of flags give the four combinations: flags 2, for instance,
                    // folds apostrophe forms and respects case.
                    options.keep_apostrophe_forms = flags & 1;
                    options.case_sensitive = flags & 2;
                    // The scan runs before the callbacks are set, so its answer comes from
                    // include_comments alone and owes nothing to the form it is compared against.
                    const std::vector<TokenSpan> scan =
                        find_token_matches_by_token_scan(source, query, options).to_list();
                    if (!include_comments) {
                        // Both callbacks hold form by reference. That holds because options ends
                        // with each pass of the inner loop, while form lives until the round is
                        // over.
                        options.blanked_in_searchable = [&form](size_t position) { return form->blanked_at(position); };
                        options.make_searchable_text = [&form] { return form->searchable_text(); };
                    }
                    const std::vector<TokenSpan> fast = find_token_matches(source, query, options).to_list();
                    // At most 20 disagreements are kept, so a broad failure still gives a readable
                    // message; the searches go on regardless.
                    if (fast != scan && disagreements.size() < 20) {
                        disagreements << QStringLiteral("text «%1» query «%2» flags %3: fast %4, scan %5")
                                             .arg(QString::fromStdU32String(text), QString::fromStdU32String(query))
                                             .arg(flags)
                                             .arg(describe_spans(fast), describe_spans(scan));
                    }
                }
            }
        }
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TokenSearchInCodesTest)
#include "test_token_search_in_codes.moc"
