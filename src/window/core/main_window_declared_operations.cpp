// Window operations whose work lives elsewhere: in a lower layer, or in a sibling member
// that takes what these receive from a signal's sender. Each only forwards.

#include "window/core/main_window.h"
#include "window/word_list/word_list_part.h"

#include "base/atomic_file.h"
#include "models/clipboard_card_rules.h"

void Main::handle_word_list_generation_progress_signal(int value)
{
    word_list_part().handle_word_list_generation_progress(sender(), value);
}

void Main::handle_word_list_result_signal(
    qint64 unique_words, qint64 total_words, const QStringList &word_list,
    const std::shared_ptr<const veldran::word_list_analysis::WordListPayload> &payload)
{
    word_list_part().handle_word_list_result(sender(), unique_words, total_words, word_list, payload);
}

void Main::handle_word_list_comparison_result_signal(
    const QString &label_a, const QString &label_b, qint64 total_a, qint64 total_b,
    const std::shared_ptr<const veldran::word_list_analysis::WordComparisonPayload> &payload)
{
    word_list_part().handle_word_list_comparison_result(sender(), label_a, label_b, total_a, total_b, payload);
}

bool Main::run_word_list_comparison(const WordListComparisonEntry &scope_a, const WordListComparisonEntry &scope_b,
                                    bool _heavy_claimed)
{
    return word_list_part().start_word_list_comparison(scope_a, scope_b, _heavy_claimed);
}

QString Main::format_clipboard_size(std::optional<std::int64_t> byte_count)
{
    return veldran::models::format_clipboard_size(byte_count);
}

std::int64_t Main::estimated_clipboard_items_bytes(const QList<const QStandardItem *> &items)
{
    return veldran::models::estimated_clipboard_items_bytes(items);
}

void Main::write_transcript_export(const QString &destination, const QString &text)
{
    // Named as the other exports' temporary files are, so one left by a killed export is
    // known for what it is.
    veldran::AtomicWriteOptions options;
    options.suffix = QStringLiteral(".exporting");
    veldran::write_file_atomically(destination, text.toUtf8(), options);
}
