// The word list results of a real window after a click on Generate: the table paints the
// same pixels with its filled grid as with the view's own grid lines, the page on screen is
// what a fresh paint draws and is painted once, and the navigator shows the new words in its
// order and as its filter leaves them.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_part.h"

#include "base/item_roles_and_limits.h"
#include "resources/veldran_resources.h"
#include "support/list_readings.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/scope_line_edit.h"

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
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

    // What the window shows after a click on Generate is what painting it afresh draws, with
    // the navigator in the order its button names: the new rows came in with their counts
    // and numbers set while the list held back its notices.
    void published_page_is_what_a_fresh_paint_draws_data()
    {
        QTest::addColumn<int>("order_clicks");
        QTest::newRow("A to Z") << 0;
        QTest::newRow("Z to A") << 1;
        QTest::newRow("most frequent") << 2;
    }
    void published_page_is_what_a_fresh_paint_draws()
    {
        QFETCH(int, order_clicks);
        QListWidget *navigator = window_->listview_lateral_wordlist;
        QPushButton *order = window_->corpus_part().corpus_area().sort_button_for(navigator);
        QVERIFY(order != nullptr);
        for (int click = 0; click < order_clicks; ++click) {
            order->click();
        }
        const QString mode = window_->corpus_part().corpus_area().sort_mode(navigator, QString());
        generate();
        QCoreApplication::processEvents();

        // The page and the navigator, where a publication changes what is shown.
        const auto on_screen = [this, navigator] {
            const QImage whole = window_->screen()->grabWindow(window_->winId()).toImage();
            QList<QImage> parts;
            for (const QWidget *part : std::initializer_list<const QWidget *>{window_->tab_6, navigator}) {
                parts << whole.copy(QRect(part->mapTo(window_.get(), QPoint(0, 0)), part->size()));
            }
            return parts;
        };
        const QList<QImage> screen = on_screen();
        window_->repaint();
        const QList<QImage> fresh = on_screen();
        for (int part = 0; part < fresh.size(); ++part) {
            const QString difference = veldran::test::first_pixel_difference(fresh.at(part), screen.at(part));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }

        // Taken round the whole cycle of orders by hand, the list comes back as it was.
        const QStringList words = veldran::test::list_texts(navigator);
        QVector<qlonglong> counts;
        for (int row = 0; row < navigator->count(); ++row) {
            counts << navigator->item(row)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong();
        }
        QVERIFY(words.size() > 4);
        do {
            order->click();
        } while (window_->corpus_part().corpus_area().sort_mode(navigator, QString()) != mode);
        QCOMPARE(veldran::test::list_texts(navigator), words);
        for (int row = 0; row < navigator->count(); ++row) {
            QCOMPARE(navigator->item(row)->data(WORD_LIST_FREQUENCY_ROLE).toLongLong(), counts.at(row));
        }
    }

    // A run's thread may end after its list was published and painted: the page is
    // already as it ends, and painting it again would only cost the user the time.
    void a_run_ending_after_its_painted_list_paints_nothing()
    {
        QCoreApplication::processEvents();
        int paints = 0;
        PaintCounter counter(window_.get(), &paints);
        window_->finish_word_list_thread();
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
    }

private:
    // Paints of any widget of one window.
    class PaintCounter : public QObject {
    public:
        PaintCounter(QWidget *window, int *paints) : window_(window), paints_(paints)
        {
            qApp->installEventFilter(this);
        }
        ~PaintCounter() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Paint && widget != nullptr && widget->window() == window_) {
                ++*paints_;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        QWidget *window_;
        int *paints_;
    };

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
