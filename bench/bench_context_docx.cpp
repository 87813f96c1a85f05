// The concordance table's per-row work (left and right context of a match) and reading a
// large Word document.

#include "bench_common.h"

#include "analysis/text/context_fragments.h"
#include "analysis/text/docx_extraction.h"
#include "base/code_point_text.h"

#include <QString>
#include <cstdio>

namespace veldran::bench {
namespace {

// Times two text operations and prints each outcome as one line of JSON. The first gathers its
// match positions before the clock starts, so only the cutting and measuring of fragments counts;
// the second times one document's extraction together with the measuring of its blocks. The
// character totals printed beside the seconds let two runs be checked for equal output.
constexpr size_t kRows = 100000;
constexpr long long kContextCharacters = 80;

// Match positions: every " the " in file order, the same rule the anchor uses.
int context_fragments(const std::string &folder)
{
    const auto files = read_corpus(folder);
    std::vector<CodePointText> texts;
    std::vector<std::pair<size_t, size_t>> rows;  // (text index, match start)
    for (const auto &file : files) {
        // Stops before decoding another file once the rows are full.
        if (rows.size() >= kRows) {
            break;
        }
        const auto text = CodePointText::from_utf8(file.second);
        if (!text) {
            return 1;
        }
        texts.push_back(*text);
        const size_t n = text->size();
        // Adding to i avoids n - 5, which would wrap around for a text shorter than five
        // characters.
        for (size_t i = 0; i + 5 <= n && rows.size() < kRows; ++i) {
            if ((*text)[i] == U' ' && (*text)[i + 1] == U't' && (*text)[i + 2] == U'h' && (*text)[i + 3] == U'e' &&
                (*text)[i + 4] == U' ') {
                // The row keeps an index because texts may reallocate as it grows. With the
                // leading space at 10, the stored start is 11, the "t".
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
        characters += code_point_length(text_processing::context_fragment_at(text, start, kContextCharacters, left));
        // Three past the start is the end of "the": a match at 11 takes its right context from 14,
        // the space after it.
        characters +=
            code_point_length(text_processing::context_fragment_at(text, start + 3, kContextCharacters, right));
    }
    std::printf("{\"seconds\": %.6f, \"rows\": %zu, \"characters\": %zu}\n", watch.seconds(), rows.size(), characters);
    return 0;
}

int docx_blocks(const std::string &path)
{
    const Stopwatch watch;
    const QStringList blocks = text_processing::extract_docx_blocks(QString::fromStdString(path));
    size_t characters = 0;
    for (const QString &block : blocks) {
        characters += code_point_length(block);
    }
    std::printf("{\"seconds\": %.6f, \"blocks\": %d, \"characters\": %zu}\n", watch.seconds(),
                static_cast<int>(blocks.size()), characters);
    return 0;
}

const Registration context_registration("context_fragments", context_fragments);
const Registration docx_registration("docx_blocks", docx_blocks);

}  // namespace
}  // namespace veldran::bench
