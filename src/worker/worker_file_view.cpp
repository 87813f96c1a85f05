// The transcript view's figures of one text file, rebuilt from the corpus rows.

#include "analysis/text/text_tokens.h"
#include "worker/failure_trail.h"
#include "worker/worker.h"

#include <QSet>

#include <algorithm>

namespace veldran {

void Worker::process_file_view()
{
    const FailureFrame frame;
    const CorpusTablePtr table = fields_.org_df ? fields_.org_df : empty_corpus_table();
    qint64 lines = 0;
    QStringList speakers;
    QString text;
    // A text held in one segment is counted in the segment's own compact form: read back
    // from the shown copy it would be converted again first, on the path to the counts.
    CorpusTable::SegmentPtr only_segment;
    size_t segments = 0;
    // No file name names no rows: the view of nothing.
    if (fields_.file_name) {
        const QString &name = *fields_.file_name;
        QSet<QString> seen;
        for (const CorpusTable::SegmentPtr &segment : table->segments()) {
            if (segment->file_name != name) {
                continue;
            }
            only_segment = segment;
            ++segments;
            lines += static_cast<qint64>(segment->size());
            for (const QStringList &codes : segment->speaker_lists()) {
                for (const QString &code : codes) {
                    // A null code is the placeholder of lines before the first code; an
                    // empty code is a code.
                    if (!code.isNull() && !seen.contains(code)) {
                        seen.insert(code);
                        speakers.append(code);
                    }
                }
            }
        }
        text = table->corpus_text(name);
    }
    // Qt starts a new block at each of these, which would shift every later line's number
    // and offsets; one replacement character of the same length keeps row n at block n.
    // The counts read the text as stored, so the shown copy is made only where it differs.
    QString shown = text;
    const auto breaks_block = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
    };
    if (std::any_of(text.cbegin(), text.cend(), breaks_block)) {
        std::replace_if(shown.begin(), shown.end(), breaks_block, QChar(QChar::ReplacementCharacter));
    }
    // The window lays the text out while the words are counted here.
    emit file_view_text_ready(shown);
    const auto [words, unique_words] =
        segments == 1 ? text_processing::word_statistics(only_segment->text(), fields_.keep_apostrophe_forms)
                      : text_processing::word_statistics(text, fields_.keep_apostrophe_forms);
    emit file_view_attributes(lines, static_cast<qint64>(words), static_cast<qint64>(unique_words), speakers, shown);
}

}  // namespace veldran
