// The fast searches stand in for a scan of every token: wherever they give a value it
// must be exactly what the scan finds. Seeded random texts mix letters of both cases,
// every apostrophe form, connectors, underscores, combining marks, a composing jamo and
// characters above U+FFFF, and letters whose one-to-one case comparison differs from full
// case folding (dotted and dotless i, sharp s, a ligature, the Kelvin sign), where the
// literal paths must step aside.

#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search/edge_literal_spans.h"
#include "analysis/text/token_search/literal_spans.h"
#include "analysis/text/token_search/single_character_spans.h"

#include <QtTest>

#include <random>
#include <string>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

const std::u32string kAlphabet = U"aabbsSAB  -.'\u2019\u2018\u02BC_\u0301\u00e9e\u1100\u1161\U0001F600\n\u017F";
// Rarer letters that the normaliser and the one-to-one probe read differently.
const std::u32string kTrickyAlphabet = U"aabbsSAB  -.'\u00df\u0130\u0131\ufb01\u212Ak\u0149n";
// Text stored one byte per character takes its own scanner instances.
const std::u32string kNarrowAlphabet = U"aaabbsSAB   -.'_\u00e9e\n\u00df";

std::u32string random_text(std::mt19937 &random, size_t length, const std::u32string &alphabet)
{
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::u32string text;
    for (size_t i = 0; i < length; ++i) {
        text.push_back(alphabet[pick(random)]);
    }
    return text;
}

// A query word as the token search passes it: one token with apostrophes kept.
std::u32string random_query(std::mt19937 &random)
{
    static const std::u32string letters = U"abAsSiIkKn";
    static const std::u32string joiners = U"-.'\u2019\u02BC";
    std::uniform_int_distribution<size_t> letter(0, letters.size() - 1);
    std::uniform_int_distribution<size_t> joiner(0, joiners.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::u32string query;
    if (percent(random) < 5) {
        query.push_back(0x02BC);
    }
    const int atoms = percent(random) < 70 ? 1 : 2;
    for (int a = 0; a < atoms; ++a) {
        if (a > 0) {
            query.push_back(joiners[joiner(random)]);
        }
        const int length = 1 + percent(random) % 2;
        for (int i = 0; i < length; ++i) {
            query.push_back(letters[letter(random)]);
        }
    }
    return query;
}

enum class Mode { equals, starts_with, ends_with, anywhere };

std::vector<TokenSpan> scan(std::u32string_view text, std::u32string_view needle, Mode mode, bool keep,
                            bool case_sensitive)
{
    std::vector<TokenSpan> spans;
    word_pattern(keep).for_each(text, [&](const TokenMatch &token) {
        const std::u32string candidate = normalize_word(token.text(text), case_sensitive);
        bool match = false;
        switch (mode) {
        case Mode::equals:
            match = candidate == needle;
            break;
        case Mode::starts_with:
            match = candidate.compare(0, needle.size(), needle) == 0;
            break;
        case Mode::ends_with:
            match = candidate.size() >= needle.size() &&
                    candidate.compare(candidate.size() - needle.size(), needle.size(), needle) == 0;
            break;
        case Mode::anywhere:
            match = candidate.find(needle) != std::u32string::npos;
            break;
        }
        if (match) {
            spans.emplace_back(int64_t(token.start), int64_t(token.end));
        }
    });
    return spans;
}

std::vector<TokenSpan> pairs(const FlatSpanSequence &flat)
{
    std::vector<TokenSpan> out;
    for (size_t i = 0; i + 1 < flat.size(); i += 2) {
        out.emplace_back(int64_t(flat[i]), int64_t(flat[i + 1]));
    }
    return out;
}

QString show(std::u32string_view text) { return QString::fromStdU32String(std::u32string(text)); }

}  // namespace

class TestLiteralSpansAgreement : public QObject {
    Q_OBJECT

private slots:
    void fast_paths_agree_with_token_scan();
};

void TestLiteralSpansAgreement::fast_paths_agree_with_token_scan()
{
    std::mt19937 random(20240611);
    int answered = 0;
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::u32string &alphabet =
            round % 3 == 0 ? kNarrowAlphabet : (round % 5 == 0 ? kTrickyAlphabet : kAlphabet);
        // Every fourth text is long enough for the probe's block-wise candidate search,
        // with hits on both sides of its block edges.
        const size_t length =
            round % 4 == 3 ? 40 + static_cast<size_t>(round) % 160 : 1 + static_cast<size_t>(round) % 40;
        const std::u32string text = random_text(random, length, alphabet);
        const std::u32string query = random_query(random);
        const CodePointText stored(text);
        for (bool keep : {true, false}) {
            for (bool case_sensitive : {false, true}) {
                const std::u32string needle = normalize_word(query, case_sensitive);
                auto check = [&](const char *path, const std::vector<TokenSpan> &fast, Mode mode) {
                    const auto expected = scan(text, needle, mode, keep, case_sensitive);
                    ++answered;
                    if (fast != expected) {
                        QFAIL(qPrintable(QStringLiteral("%1 disagrees: text \"%2\" query \"%3\" keep %4 case %5")
                                             .arg(QLatin1String(path), show(text), show(query))
                                             .arg(keep)
                                             .arg(case_sensitive)));
                    }
                };
                ++compared;
                if (const auto flat = literal_token_anchor_spans(stored, query, keep, case_sensitive)) {
                    check("equals", pairs(*flat), Mode::equals);
                }
                const std::tuple<const char *, SearchEdge, Mode> edges[] = {
                    {"start", SearchEdge::start, Mode::starts_with},
                    {"end", SearchEdge::end, Mode::ends_with},
                    {"anywhere", SearchEdge::anywhere, Mode::anywhere}};
                for (const auto &[name, edge, mode] : edges) {
                    for (bool packed : {false, true}) {
                        if (const auto spans =
                                literal_token_edge_spans(stored, query, edge, keep, case_sensitive, {}, packed)) {
                            check(name, token_span_list(*spans), mode);
                        }
                    }
                }
                if (needle.size() == 1) {
                    if (const auto spans =
                            single_character_containing_token_spans(stored, needle, keep, case_sensitive)) {
                        check("single character", *spans, Mode::anywhere);
                    }
                }
            }
        }
    }
    // The fast paths must answer most of the time, or the comparison says little.
    QVERIFY2(answered > compared * 2, qPrintable(QStringLiteral("%1 of %2").arg(answered).arg(compared)));
}

QTEST_GUILESS_MAIN(TestLiteralSpansAgreement)
#include "test_literal_spans_agreement.moc"
