// Text processing: tokenising and normalising every word, finding a word in every file,
// the context of concordance rows and reading a large Word document. Their anchors are in
// bench/figures/text.py.

#include "bench_common.h"

#include "analysis/text/context_fragments.h"
#include "analysis/text/docx_extraction.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"
#include "base/code_point_text.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace veldran::bench {
namespace {

// Decoding, tokenising and normalising every word: the inner loop of every count, word
// list and index build. Reading the files is not timed.
int tokenize_normalize(const Input &input)
{
    const auto files = read_corpus(input.path);
    size_t tokens = 0;
    size_t normalized_code_points = 0;
    std::u32string buffer;
    const Stopwatch watch;
    for (const auto &file : files) {
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            std::fprintf(stderr, "%s is not UTF-8\n", file.first.c_str());
            return 1;
        }
        text_processing::for_each_word_token(
            *text,
            [&](const text_processing::TokenMatch &token) {
                text_processing::normalize_token_into(*text, token, false, buffer);
                normalized_code_points += buffer.size();
                ++tokens;
            },
            true, false);
    }
    print_result(watch.seconds(), {{"tokens", tokens}, {"code_points", normalized_code_points}});
    return 0;
}

// One word, case-insensitively, in every file, on every core the process may use:
// reading, decoding and searching are all timed, as the anchor reads the files too.
// Comments are searched (the anchor cannot leave them out); speaker codes never are.
int find_equals(const Input &input)
{
    const std::u32string word = code_points_of(QString::fromStdString(input.option("word", "the")));
    text_processing::TokenMatchOptions options;
    options.match_mode = text_processing::MatchMode::equals;
    options.case_sensitive = false;
    options.keep_apostrophe_forms = true;
    options.include_comments = true;
    std::atomic<size_t> matches{0};
    std::atomic<bool> valid{true};
    const Stopwatch watch;
    for_each_corpus_file(input.path, [&](const std::string &name, std::string_view bytes) {
        const auto text = CodePointText::from_utf8(bytes);
        if (!text) {
            std::fprintf(stderr, "%s is not UTF-8\n", name.c_str());
            valid = false;
            return;
        }
        matches += text_processing::find_token_matches(*text, std::u32string_view(word), options).size();
    });
    if (!valid) {
        return 1;
    }
    print_result(watch.seconds(), {{"matches", matches}});
    return 0;
}

// The concordance table's per-row work: the left and right context of a match. Rows are
// every " word " in file order, the rule the anchor uses.
int context_fragments(const Input &input)
{
    constexpr size_t rows_wanted = 100000;
    constexpr long long context_characters = 80;
    const std::u32string word = code_points_of(QString::fromStdString(input.option("word", "the")));
    const std::u32string needle = U" " + word + U" ";
    std::vector<CodePointText> texts;
    std::vector<std::pair<size_t, size_t>> rows;  // (text index, match start)
    for (const auto &file : read_corpus(input.path)) {
        if (rows.size() >= rows_wanted) {
            break;
        }
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            std::fprintf(stderr, "%s is not UTF-8\n", file.first.c_str());
            return 1;
        }
        texts.push_back(*text);
        const size_t n = text->size();
        for (size_t i = 0; i + needle.size() <= n && rows.size() < rows_wanted; ++i) {
            size_t k = 0;
            while (k < needle.size() && (*text)[i + k] == needle[k]) {
                ++k;
            }
            if (k == needle.size()) {
                rows.emplace_back(texts.size() - 1, i + 1);
            }
        }
    }
    size_t characters = 0;
    const QString left = QStringLiteral("left");
    const QString right = QStringLiteral("right");
    const Stopwatch watch;
    for (const auto &row : rows) {
        const CodePointText &text = texts[row.first];
        const auto start = static_cast<long long>(row.second);
        characters += code_point_length(text_processing::context_fragment_at(text, start, context_characters, left));
        characters += code_point_length(text_processing::context_fragment_at(
            text, start + static_cast<long long>(word.size()), context_characters, right));
    }
    print_result(watch.seconds(), {{"rows", rows.size()}, {"characters", characters}});
    return 0;
}

// Reading a Word document as text blocks, from opening the file on.
int docx_blocks(const Input &input)
{
    const Stopwatch watch;
    const QStringList blocks = text_processing::extract_docx_blocks(QString::fromStdString(input.path));
    size_t characters = 0;
    for (const QString &block : blocks) {
        characters += code_point_length(block);
    }
    print_result(watch.seconds(), {{"blocks", static_cast<size_t>(blocks.size())}, {"characters", characters}});
    return 0;
}

const Registration tokenize_registration("tokenize_normalize", tokenize_normalize);
const Registration find_registration("find_equals", find_equals);
const Registration context_registration("context_fragments", context_fragments);
const Registration docx_registration("docx_blocks", docx_blocks);

}  // namespace
}  // namespace veldran::bench
