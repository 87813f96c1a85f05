#pragma once

// A real window for the concordance tests: shown with its prompts and toasts in the test's
// hands, the fixture transcripts as its corpus, and searches run as the user runs them
// (the query typed, Search clicked) until their rows are on the results table.
//
// Header only: the tests that include it link the window library, the support library
// does not.

#include "window/concordance/concordance_part.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include "window/concordance/concordance_area.h"

#include "analysis/corpus/corpus_table.h"
#include "models/concordance_table_model.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSize>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace veldran::test {

// The transcripts of the concordance fixtures, in name order, as one corpus; none when one
// cannot be read. Their names are appended to `names` when given.
inline CorpusTablePtr fixture_concordance_corpus(QStringList *names = nullptr)
{
    const QDir folder(fixture_path(QStringLiteral("concordance")));
    CorpusTable table;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        if (names != nullptr) {
            *names << name;
        }
        table = table.appended(build_corpus_rows(name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))));
    }
    return std::make_shared<const CorpusTable>(std::move(table));
}

// A window shown at `size` whose prompts go to `script`, which must outlive it; none when
// it never became exposed.
template <typename Window = Main>
std::unique_ptr<Window> shown_window(PromptScript &script, QSize size = QSize(1200, 800))
{
    auto window = std::make_unique<Window>();
    window->services_part().set_prompt_answerer(script.answerer());
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

// Gives the window the fixture corpus with its texts listed as imported; their names.
inline QStringList load_fixture_corpus(Main &window)
{
    QStringList names;
    window.shared_state.combined_files_lines = fixture_concordance_corpus(&names);
    window.listview_files_conc->addItems(names);
    return names;
}

// Until no search runs or waits and the last one's hold after publication is over: only
// then does a click on Search start a search rather than cancel one.
inline bool wait_for_concordance_idle(Main &window, int timeout = 30000)
{
    return QTest::qWaitFor(
        [&window] {
            return window.concordance_part().concordance_area().search_thread().isNull() &&
                   !window.concordance_part().concordance_request_active() &&
                   !window.services_shared().heavy_operation_is_active(QStringLiteral("concordance"));
        },
        timeout);
}

// Types `query` and clicks Search, as the user does, without waiting; true when a search
// thread started.
inline bool click_search(Main &window, const QString &query)
{
    window.lineEdit->setText(query);
    auto *button = qobject_cast<QAbstractButton *>(window.controls().btn_execute_search.data());
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    button->click();
    return !window.concordance_part().concordance_area().search_thread().isNull();
}

// A search of `query` with the page's settings, from the click until its rows are shown
// and the window is idle again; the results model shown, none when no search ran.
inline ConcordanceTableModel *search_through_window(Main &window, const QString &query)
{
    if (!wait_for_concordance_idle(window) || !click_search(window, query) || !wait_for_concordance_idle(window)) {
        return nullptr;
    }
    return window.concordance_part().concordance_results_model();
}

// The window's least size with room for every workspace's own controls: on a screen
// narrower than that the window's least size gives way to fit the screen, and the
// workspace inside it may then clip.
inline QSize least_size_for_workspaces(Main &window)
{
    QCoreApplication::processEvents();
    QStackedWidget *stack = window.controls().calm_content_stack;
    int widest = window.controls().calm_concordance_page->minimumSizeHint().width();
    for (int page = 1; page < window.tabWidget_Concordance->count(); ++page) {
        widest = std::max(widest, window.tabWidget_Concordance->widget(page)->minimumSizeHint().width());
    }
    const int tallest = stack->minimumSizeHint().height();
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    return least + QSize(std::max(0, widest - stack->minimumWidth()),
                         stack->minimumHeight() > 0 ? std::max(0, tallest - stack->minimumHeight()) : 0);
}

}  // namespace veldran::test
