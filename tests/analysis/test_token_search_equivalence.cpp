#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"

#include "support/test_support.h"
#include "support/wide_blocks.h"

#include <QtTest>

#include <random>

using namespace veldran;
using namespace veldran::text_processing;

// The fast paths stand in for the token scan only where they give exactly its answer.
// Thousands of generated transcripts, mixing the characters that make the word rules hard,
// are searched through every path and compared with the plain token scan.

namespace {

using veldran::test::describe_spans;

// Material of the generated texts: words of several scripts and forms, the four
// apostrophe forms, connectors, combining marks, speaker codes, comments, characters
// above U+FFFF and the characters that case folding treats specially.
const std::vector<std::u32string> &text_pieces()
{
    static const std::vector<std::u32string> pieces{
        U"a",
        U"b",
        U"ab",
        U"ba",
        U"abc",
        U"aab",
        U"is",
        U"IS",
        U"kit",
        U"Kit",
        U"sis",
        U"we",
        U"re",
        U"ss",
        U"x",
        U"7",
        U"77",
        U"\u00E9",
        U"\u00C9t\u00E9",
        U"e\u0301",
        U"a\u0301b",
        U"\u0301",
        U"\u0130s",
        U"\u0131s",
        U"\u212Ait",
        U"\u017Fis",
        U"stra\u00DFe",
        U"\U0001D400b",
        U"\U0001F600",
        U"\u02BC",
        U"na\u02BCvi",
        U"'",
        U"\u2019",
        U"\u2018",
        U"-",
        U".",
        U"--",
        U"_",
        U" ",
        U" ",
        U"  ",
        U"\n",
        U", ",
        U"!",
        U" [A] ",
        U"[B b]",
        U" (ab) ",
        U"(",
        U")",
        U" (x [C] y) ",
        U"\u00A0",
        U"\u2028",
        U"\u3000",
        U"\uFB01",
        U"\u1E9E",
        U"\u00DF",
    };
    return pieces;
}

// Query words as a user might type them, besides words taken from the text itself.
const std::vector<std::u32string> &query_words()
{
    static const std::vector<std::u32string> words{
        U"a",        U"A",
        U"b",        U"ab",
        U"AB",       U"ba",
        U"is",       U"i",
        U"s",        U"k",
        U"kit",      U"KIT",
        U"we're",    U"we\u2019re",
        U"re",       U"'",
        U"\u02BC",   U"a-b",
        U"a.b",      U"a'b",
        U"\u00E9",   U"\u00C9t\u00E9",
        U"e",        U"7",
        U"ss",       U"stra\u00DFe",
        U"strasse",  U"\u00DF",
        U"x",        U"\U0001D400b",
        U"na'vi",    U"\u02BCab",
        U"ab\u02BC", U"fi",
        U"f",        U"\u0131s",
        U"\u0130s",
    };
    return words;
}

QString visible(const std::u32string &text)
{
    QString out;
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += QChar(static_cast<ushort>(c));
        } else {
            out += QStringLiteral("<U+%1>").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

}  // namespace

class TokenSearchEquivalenceTest : public QObject {
    Q_OBJECT
private slots:
    // Through the sixteen-byte block scans and, where the processor has AVX2, the
    // thirty-two-byte ones.
    void fast_paths_agree_with_the_token_scan_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("16-byte blocks") << false;
        QTest::newRow("32-byte blocks") << true;
    }
    void fast_paths_agree_with_the_token_scan()
    {
        QFETCH(bool, wide);
        const veldran::test::KeptBlockWidth kept;
        if (!veldran::test::choose_wide_blocks(wide)) {
            QSKIP("the processor has no AVX2");
        }
        const std::vector<std::u32string> &pieces = text_pieces();
        const std::vector<std::u32string> &words = query_words();
        const char *modes[] = {"equals", "starts_with", "ends_with", "anywhere"};
        std::mt19937 random(7031);
        int compared = 0;
        QStringList disagreements;

        for (int round = 0; round < 3000; ++round) {
            std::u32string text;
            const int length = 1 + static_cast<int>(random() % 24);
            for (int i = 0; i < length; ++i) {
                text += pieces[random() % pieces.size()];
            }
            const CodePointText source(text);

            // A word of the text itself (or a part of it), and a typed word.
            std::vector<std::u32string> queries{words[random() % words.size()]};
            const std::vector<std::u32string> tokens = tokenize_words(text, true);
            if (!tokens.empty()) {
                const std::u32string &token = tokens[random() % tokens.size()];
                queries.push_back(token);
                const size_t cut = 1 + random() % token.size();
                queries.push_back(random() % 2 ? token.substr(0, cut) : token.substr(token.size() - cut));
                // A phrase of neighbouring words: anchored on the probe's hits against the
                // full scan.
                const size_t first = random() % tokens.size();
                if (first + 1 < tokens.size()) {
                    queries.push_back(tokens[first] + U" " + tokens[first + 1]);
                }
            }

            for (const std::u32string &query : queries) {
                for (const char *mode : modes) {
                    for (int flags = 0; flags < 8; ++flags) {
                        TokenMatchOptions options;
                        options.match_mode = match_mode_from_name(mode);
                        options.keep_apostrophe_forms = flags & 1;
                        options.case_sensitive = flags & 2;
                        options.packed_spans = flags & 4;
                        const std::vector<TokenSpan> fast = find_token_matches(source, query, options).to_list();
                        const std::vector<TokenSpan> scan =
                            find_token_matches_by_token_scan(source, query, options).to_list();
                        ++compared;
                        if (fast != scan && disagreements.size() < 40) {
                            disagreements << QStringLiteral("text «%1» query «%2» %3 keep=%4 case=%5: fast %6, scan %7")
                                                 .arg(visible(text), visible(query), QLatin1String(mode))
                                                 .arg(int(options.keep_apostrophe_forms))
                                                 .arg(int(options.case_sensitive))
                                                 .arg(describe_spans(fast), describe_spans(scan));
                        }
                    }
                }
            }
        }
        QVERIFY(compared > 100000);
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TokenSearchEquivalenceTest)
#include "test_token_search_equivalence.moc"
