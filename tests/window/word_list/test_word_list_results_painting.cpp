// The word list results table of a real window, after a click on Generate, paints the same
// pixels with its filled grid as with the view's own grid lines.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "resources/veldran_resources.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"

#include <QAbstractButton>
#include <QFile>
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
        auto *generate = qobject_cast<QAbstractButton *>(window_->controls().calm_generate_word_list_button.data());
        QVERIFY(generate != nullptr);
        generate->click();
        QTRY_VERIFY_WITH_TIMEOUT(window_->tableWidget_word_list->model() != nullptr &&
                                     !window_->word_list_part().word_list_area().generation_running() &&
                                     window_->word_list_part().word_list_area().run_thread().isNull(),
                                 10000);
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

private:
    QTemporaryDir config_home_;
    PromptScript script_;
    std::unique_ptr<Main> window_;
};

QTEST_MAIN(TestWordListResultsPainting)
#include "test_word_list_results_painting.moc"
