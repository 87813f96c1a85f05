// The line-numbered editors: a 100,000-line transcript pasted into an empty import editor
// until pasteCompleted and one repaint, and 2,000 cursor jumps over it, each centred and
// repainted, in that editor unwrapped and in a wrapping transcript view. The anchors are
// stock QPlainTextEdits doing the same (registered here as the *_qt operations, which
// bench/figures/editors.py runs). Both sides report the blocks and the steps.

#include "bench_application.h"
#include "bench_common.h"

#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/transcript_text_edit.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QStringList>
#include <QTabWidget>
#include <QTextBlock>
#include <QThread>

#include <memory>

namespace veldran::bench {
namespace {

constexpr int transcript_line_count = 100000;
constexpr int jumps = 2000;

// Lines of the corpus transcripts, read as an import reads them and cycled until there are
// 100,000.
QString transcript_of(const std::string &folder)
{
    QStringList corpus_lines;
    for (const auto &file : read_corpus(folder)) {
        for (const QString &line : transcript_lines(file.second)) {
            if (!line.trimmed().isEmpty()) {
                corpus_lines << line;
            }
        }
    }
    if (corpus_lines.isEmpty()) {
        corpus_lines << QStringLiteral("[SPK1] an empty corpus still makes lines");
    }
    QStringList lines;
    lines.reserve(transcript_line_count);
    for (int i = 0; i < transcript_line_count; ++i) {
        lines << corpus_lines[i % corpus_lines.size()];
    }
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<QApplication> offscreen_application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "veldran_bench";
    static char *argv[] = {name, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    drop_offscreen_platform_warnings();
    return application;
}

void show(QPlainTextEdit &editor)
{
    editor.resize(1000, 700);
    editor.show();
    QCoreApplication::processEvents();
}

int load(const Input &input, bool stock)
{
    const auto application = offscreen_application();
    const QString text = transcript_of(input.path);
    std::unique_ptr<QPlainTextEdit> editor;
    if (stock) {
        editor = std::make_unique<QPlainTextEdit>();
    } else {
        editor = std::make_unique<LineNumberedPlainTextEdit>();
    }
    show(*editor);
    QApplication::clipboard()->setText(text);
    const Stopwatch watch;
    editor->paste();
    editor->repaint();
    const double seconds = watch.seconds();
    print_result(seconds, {{"blocks", static_cast<std::size_t>(editor->blockCount())}, {"steps", 1}});
    return 0;
}

// Jumps the cursor over the document in a fixed scattered order, centring and repainting
// after each.
void jump(QPlainTextEdit &editor)
{
    const int blocks = editor.blockCount();
    for (int step = 0; step < jumps; ++step) {
        const int target = static_cast<int>((static_cast<long long>(step) * 7919 + 13) % blocks);
        editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(target)));
        editor.centerCursor();
        editor.repaint();
    }
}

int scroll(const Input &input, bool stock)
{
    const auto application = offscreen_application();
    const QString text = transcript_of(input.path);
    std::unique_ptr<QPlainTextEdit> unwrapped;
    std::unique_ptr<QPlainTextEdit> wrapping;
    if (stock) {
        unwrapped = std::make_unique<QPlainTextEdit>();
        wrapping = std::make_unique<QPlainTextEdit>();
        wrapping->setReadOnly(true);
    } else {
        unwrapped = std::make_unique<LineNumberedPlainTextEdit>();
        wrapping = std::make_unique<TranscriptTextEdit>();
    }
    unwrapped->setLineWrapMode(QPlainTextEdit::NoWrap);
    wrapping->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (QPlainTextEdit *editor : {unwrapped.get(), wrapping.get()}) {
        editor->setPlainText(text);
        show(*editor);
    }
    const Stopwatch watch;
    jump(*unwrapped);
    jump(*wrapping);
    const double seconds = watch.seconds();
    print_result(seconds, {{"blocks", static_cast<std::size_t>(unwrapped->blockCount())}, {"steps", 2 * jumps}});
    return 0;
}

// The same transcript opened in the Transcript workspace of a shown window: from
// load_file_view until the text is painted (its worker thread included), against a stock
// editor's setPlainText and repaint.
int transcript_open(const Input &input, bool stock)
{
    const auto application = offscreen_application();
    const QString text = transcript_of(input.path);
    if (stock) {
        QPlainTextEdit editor;
        show(editor);
        const Stopwatch watch;
        editor.setPlainText(text);
        editor.repaint();
        const double seconds = watch.seconds();
        print_result(seconds, {{"blocks", static_cast<std::size_t>(editor.blockCount())}});
        return 0;
    }
    Main window;
    window.shared_state.combined_files_lines =
        std::make_shared<const CorpusTable>(build_corpus_rows(QStringLiteral("bench"), text.split(QLatin1Char('\n'))));
    window.resize(1400, 900);
    window.tabWidget_Concordance->setCurrentWidget(window.tab_7);
    window.show();
    QCoreApplication::processEvents();
    const Stopwatch watch;
    window.transcript_shared().load_file_view(QStringLiteral("bench"));
    while (window.transcript_part().transcript_area().load_thread() ||
           window.controls().file_view_text->document()->isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    window.controls().file_view_text->repaint();
    const double seconds = watch.seconds();
    print_result(seconds, {{"blocks", static_cast<std::size_t>(window.controls().file_view_text->blockCount())}});
    return 0;
}

const Registration transcript_open_registration("transcript_open",
                                                [](const Input &input) { return transcript_open(input, false); });
const Registration transcript_open_stock_registration("transcript_open_qt",
                                                      [](const Input &input) { return transcript_open(input, true); });
const Registration load_registration("line_editor_load", [](const Input &input) { return load(input, false); });
const Registration load_stock_registration("line_editor_load_qt", [](const Input &input) { return load(input, true); });
const Registration scroll_registration("line_editor_scroll", [](const Input &input) { return scroll(input, false); });
const Registration scroll_stock_registration("line_editor_scroll_qt",
                                             [](const Input &input) { return scroll(input, true); });

}  // namespace
}  // namespace veldran::bench
