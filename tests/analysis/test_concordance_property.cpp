// Seeded random searches: the search's rows equal rows built directly from the matcher's
// spans of each file's whole text, whether files are scanned on the search thread or
// ahead on several threads.

#include "analysis/concordance/concordance_analysis.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"

#include "concordance_test_support.h"

#include <QtTest>

using namespace veldran;
using namespace veldran::concordance;
using namespace veldran::test;

namespace {

// Returns the position of the last start that is not beyond offset, or -1 if there is none. The
// starts must be in ascending order, because the loop stops at the first one beyond. With {0, 5,
// 9}, offset 7 gives 1 and offset 5 also gives 1.
int64_t last_at_or_before_in(const std::vector<size_t> &starts, int64_t offset)
{
    int64_t found = -1;
    for (size_t k = 0; k < starts.size() && static_cast<int64_t>(starts[k]) <= offset; ++k) {
        found = static_cast<int64_t>(k);
    }
    return found;
}

// The rows of a search, made file by file straight from the matcher over the joined text.
QStringList reference_rows(const std::vector<std::pair<QString, QString>> &files, const ConcordanceSearchInputs &in)
{
    QStringList out;
    int64_t order = 0;
    for (const auto &[name, raw] : files) {
        if (in.file_names_to_search && !in.file_names_to_search->contains(name)) {
            continue;
        }
        const CodePointText text(raw);
        // The first line starts at 0 without a newline before it; each newline adds the offset
        // after it. "ab\ncd" gives {0, 3}.
        std::vector<size_t> line_starts{0};
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\n') {
                line_starts.push_back(i + 1);
            }
        }
        // Comments are masked before speaker codes are looked for, so a code inside parentheses
        // does not change the speaker. Masking has to keep every offset, since positions in masked
        // and text are used interchangeably below.
        const CodePointText masked = text_processing::mask_parenthetical_comments(text);
        std::vector<size_t> speaker_starts;
        QStringList speaker_names;
        for (const auto &code : text_processing::SPEAKER_CODE_PATTERN.find_spans(masked)) {
            speaker_starts.push_back(code.start);
            speaker_names << masked.to_qstring(code.inner_start(), code.inner_end() - code.inner_start());
        }
        text_processing::TokenMatchOptions options;
        options.match_mode = in.match_mode;
        options.keep_apostrophe_forms = in.keep_apostrophe_forms;
        options.case_sensitive = in.case_sensitive;
        options.exclude_exact = in.exclude_exact;
        options.partial_final_word = in.partial_final_word;
        options.include_comments = in.include_comments;
        // The matcher gets the unmasked text of the whole file; whether comments count is left to
        // its options.
        for (const auto &[start, end] :
             text_processing::find_token_matches(text, *in.search_query, options).to_list()) {
            const bool between = in.match_mode == text_processing::MatchMode::between_markers;
            // A limit of 0 means no limit, and other modes ignore it. With a limit of 2, a stretch
            // of three words is dropped and one of two is kept.
            if (between && in.max_between_words != 0 &&
                text_processing::count_words(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
                                             true) > static_cast<size_t>(in.max_between_words)) {
                continue;
            }
            const int64_t line = std::max<int64_t>(0, last_at_or_before_in(line_starts, start));
            // A code that starts exactly at the match already counts as its speaker. Before the
            // first code the index is -1 and the name stays empty.
            const int64_t speaker_index = last_at_or_before_in(speaker_starts, start);
            const QString speaker = speaker_index >= 0 ? speaker_names[static_cast<int>(speaker_index)] : QString();
            // An empty list of speakers filters nothing, just like an unset one.
            if (in.speaker_names_to_search && !in.speaker_names_to_search->isEmpty() &&
                !in.speaker_names_to_search->contains(speaker)) {
                continue;
            }
            // Masking changed the character at the start of the match, so the match begins inside
            // a comment. The size check keeps a match that starts at the end of the text from
            // reading past it.
            const bool comment = in.include_comments && static_cast<size_t>(start) < text.size() &&
                                 text[static_cast<size_t>(start)] != masked[static_cast<size_t>(start)];
            // Has to have the same form as the rows from describe_rows, because the two are
            // compared as strings. The first flag marks a between-markers match that runs to the
            // end of the text, the second a match in a comment.
            out << QStringLiteral("0|%1:%2:%3:%4-%5:%6%7")
                       .arg(name)
                       .arg(line + 1)
                       .arg(speaker)
                       .arg(start)
                       .arg(end)
                       .arg(between && end == static_cast<int64_t>(text.size()) ? 1 : 0)
                       .arg(comment ? 1 : 0);
            ++order;
        }
    }
    return out;
}

// Search inputs hold ordered maps, which copy but do not assign.
void copy_inputs(const ConcordanceSearchInputs &from, ConcordanceSearchInputs &to)
{
    // Ends the old object and builds a copy in its place. The two arguments must be different
    // objects, or the copy would read one that has already been destroyed.
    to.~ConcordanceSearchInputs();
    new (&to) ConcordanceSearchInputs(from);
}

}  // namespace

class ConcordancePropertyTest : public QObject {
    Q_OBJECT
private slots:
    void search_rows_equal_rows_made_from_the_matcher()
    {
        for (quint32 seed = 1; seed <= 500; ++seed) {
            RandomCorpus random(seed);
            const auto files = random.files();
            ConcordanceSearchInputs in;
            in.org_df = corpus_of(files);
            const std::string mode = match_modes()[random.bounded(static_cast<quint32>(match_modes().size()))];
            in.match_mode = text_processing::match_mode_from_name(mode);
            in.search_query = random.query(mode);
            in.keep_apostrophe_forms = random.bounded(2u) == 0;
            in.case_sensitive = random.bounded(3u) == 0;
            in.exclude_exact = random.bounded(3u) == 0;
            in.partial_final_word = random.bounded(3u) == 0;
            in.include_comments = random.bounded(3u) == 0;
            if (random.bounded(3u) == 0) {
                // Gives 0 to 3, so the case of no limit is drawn as well. It is set in any mode,
                // which also checks that the other modes ignore it.
                in.max_between_words = random.bounded(4u);
            }
            if (random.bounded(3u) == 0) {
                in.speaker_names_to_search = QStringList{QStringLiteral("A"), QString()};
            }
            if (random.bounded(3u) == 0) {
                in.file_names_to_search = QStringList{QStringLiteral("f0.txt"), QStringLiteral("f2.txt")};
            }
            const QStringList expected = reference_rows(files, in);
            // The expected rows are made once, and both ways of scanning must give them in the
            // same order, so rows from files scanned ahead may not overtake each other.
            for (int threads : {0, 3}) {
                RecordingSearch search;
                search.concordance_scan_threads = threads;
                // Each search gets its own copy, so nothing it does to its inputs reaches the next
                // one.
                copy_inputs(in, search.concordance_inputs);
                search.process_concordance_results();
                // Exactly one result must have been reported before its rows are read.
                QVERIFY2(search.results == 1, qPrintable(QStringLiteral("seed %1").arg(seed)));
                const QStringList found = describe_rows(*search.concordance_result);
                if (found != expected) {
                    qWarning() << "seed" << seed << "threads" << threads << "query" << *in.search_query
                               << QString::fromStdString(mode);
                    QCOMPARE(found, expected);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(ConcordancePropertyTest)
#include "test_concordance_property.moc"
