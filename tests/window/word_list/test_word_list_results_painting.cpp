// The word list results of a real window after a click on Generate: the table paints the
// same pixels with its filled grid as with the view's own grid lines, and the navigator shows
// the new words as its filter leaves them.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "resources/veldran_resources.h"
#include "support/list_readings.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/scope_line_edit.h"

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestWordListResultsPainting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(config_home_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
        veldran_init_resources();
    }

    // A shown window on its Word List page, with the list of the fixture corpus on screen.
    void init()
    {
        window_ = veldran::test::shown_window(script_);
        QVERIFY(window_ != nullptr);
        veldran::test::load_fixture_corpus(*window_);
        window_->tabWidget_Concordance->setCurrentWidget(window_->tab_6);
        generate();
    }

    void cleanup()
    {
        QCOMPARE(script_.failures(), QStringList());
        window_.reset();
    }

    void results_page_matches_the_views_own_grid()
    {
        QTableView *table = window_->tableWidget_word_list;
        // More rows than fit, so the lines run under every visible row and down the page.
        QVERIFY(table->model()->rowCount() > table->viewport()->height() / table->rowHeight(0));
        QCOMPARE(table->gridStyle(), Qt::NoPen);
        table->selectRow(2);
        table->setCurrentIndex(table->model()->index(4, 1));
        table->setFocus();
        table->verticalScrollBar()->setValue(3);

        const QImage ours = table->viewport()->grab().toImage();
        table->setGridStyle(Qt::SolidLine);
        const QImage expected = table->viewport()->grab().toImage();
        table->setGridStyle(Qt::NoPen);

        const QString difference = veldran::test::first_pixel_difference(expected, ours);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A list generated again over a typed filter: the refilled navigator hides what the
    // filter hides, and shows every word again once the filter is cleared.
    void navigator_filter_reaches_a_new_list()
    {
        QListWidget *navigator = window_->listview_lateral_wordlist;
        const QStringList words = veldran::test::list_texts(navigator);
        QVERIFY(words.size() > 4);
        ScopeLineEdit *filter = window_->corpus_part().corpus_area().filter_for(navigator);
        QVERIFY(filter != nullptr);
        filter->setText(QStringLiteral("e"));
        QStringList with_e;
        for (const QString &word : words) {
            if (word.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                with_e << word;
            }
        }
        QVERIFY(!with_e.isEmpty() && with_e.size() < words.size());
        QCOMPARE(veldran::test::shown_list_texts(navigator), with_e);

        generate();
        QCOMPARE(veldran::test::list_texts(navigator), words);
        QCOMPARE(veldran::test::shown_list_texts(navigator), with_e);
        QTest::qWait(20);
        QCOMPARE(veldran::test::shown_list_texts(navigator), with_e);

        filter->clear();
        QCOMPARE(veldran::test::shown_list_texts(navigator), words);
    }

private:
    // A click on Generate, until the new list is on screen and the run is over.
    void generate()
    {
        auto *generate = qobject_cast<QAbstractButton *>(window_->controls().calm_generate_word_list_button.data());
        QVERIFY(generate != nullptr);
        QAbstractItemModel *before = window_->tableWidget_word_list->model();
        generate->click();
        QTRY_VERIFY_WITH_TIMEOUT(window_->tableWidget_word_list->model() != nullptr &&
                                     window_->tableWidget_word_list->model() != before &&
                                     !window_->word_list_part().word_list_area().generation_running() &&
                                     window_->word_list_part().word_list_area().run_thread().isNull(),
                                 10000);
    }

    QTemporaryDir config_home_;
    PromptScript script_;
    std::unique_ptr<Main> window_;
};

QTEST_MAIN(TestWordListResultsPainting)
#include "test_word_list_results_painting.moc"
