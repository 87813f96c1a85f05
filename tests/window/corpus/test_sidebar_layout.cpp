// The window's two columns, its two tab bars and the sidebar widths, each measured against
// the form as the designer file builds it.

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/shell/shell_area.h"
#include "window/shell/shell_part.h"

#include "resources/veldran_resources.h"
#include "widgets/equal_width_tab_bar.h"
#include "widgets/responsive_sidebar_scroll_area.h"
#include "widgets/scope_line_edit.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

struct TabRecord {
    QString page;
    QString text;
    QString tooltip;
    bool enabled;
    bool has_icon;

    friend bool operator==(const TabRecord &a, const TabRecord &b)
    {
        return std::tie(a.page, a.text, a.tooltip, a.enabled, a.has_icon) ==
               std::tie(b.page, b.text, b.tooltip, b.enabled, b.has_icon);
    }
};

std::vector<TabRecord> tab_records(const QTabWidget *tabs)
{
    std::vector<TabRecord> records;
    for (int index = 0; index < tabs->count(); ++index) {
        records.push_back({tabs->widget(index)->objectName(), tabs->tabText(index), tabs->tabToolTip(index),
                           tabs->isTabEnabled(index), !tabs->tabIcon(index).isNull()});
    }
    return records;
}

// Where `widget` sits in `layout`, with its alignment there.
std::optional<Qt::Alignment> alignment_in(QLayout *layout, QWidget *widget)
{
    const int index = layout->indexOf(widget);
    if (index < 0) {
        return std::nullopt;
    }
    return layout->itemAt(index)->alignment();
}

}  // namespace

class TestSidebarLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sidebar_tabs_are_carried_over();
    void tab_bars_share_height_and_sheets();
    void two_columns();
    void extra_width_goes_to_the_workspace();
    void widths_follow_the_header();
    void page_margins_data();
    void page_margins();
    void form_fonts_give_way_to_the_application_font();

private:
    Main &window() { return *window_; }

    QTemporaryDir home_;
    std::unique_ptr<Main> window_;
    // The form alone, as the designer file builds it.
    std::unique_ptr<QMainWindow> form_window_;
    Ui_MainWindow form_;
};

void TestSidebarLayout::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(home_.filePath("recovery")));
    veldran_init_resources();
    form_window_ = std::make_unique<QMainWindow>();
    form_.setupUi(form_window_.get());
}

void TestSidebarLayout::init() { window_ = std::make_unique<Main>(); }

void TestSidebarLayout::cleanup() { window_.reset(); }

void TestSidebarLayout::sidebar_tabs_are_carried_over()
{
    QVERIFY(qobject_cast<EqualWidthTabBar *>(window().tabWidget->tabBar()));
    QCOMPARE(window().tabWidget->count(), 3);
    QVERIFY(tab_records(window().tabWidget) == tab_records(form_.tabWidget));
    QCOMPARE(window().tabWidget->currentIndex(), std::max(0, form_.tabWidget->currentIndex()));
    QTabBar *bar = window().tabWidget->tabBar();
    QVERIFY(bar->expanding());
    QVERIFY(!bar->usesScrollButtons());
    QCOMPARE(bar->elideMode(), Qt::ElideNone);
    // The header is one pixel narrower than the 286 px tab widget: three tabs of 95.
    QCOMPARE(bar->width(), 285);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(bar->tabRect(index).width(), 95);
    }
}

void TestSidebarLayout::tab_bars_share_height_and_sheets()
{
    QCOMPARE(window().tabWidget->tabBar()->height(), 26);
    QCOMPARE(window().tabWidget_Concordance->tabBar()->height(), 26);

    // The sheets set here are the dark designs the appearance derives its passes from.
    const QString sidebar = window().appearance_shared().dark_widget_style(window().tabWidget);
    QVERIFY(sidebar.contains("QTabWidget::tab-bar { alignment: center; }"));
    QVERIFY(sidebar.contains("height: 24px; padding: 0px 2px;"));
    QVERIFY(sidebar.contains("QTabBar::tab:hover { background: rgb(147, 26, 73); margin: 0px; }"));
    QVERIFY(sidebar.contains("QTabBar::tab:selected { background: #B53464; margin: 0px; }"));

    const QString workspaces = window().appearance_shared().dark_widget_style(window().tabWidget_Concordance);
    const int inset = form_.gridLayout->contentsMargins().left();
    QVERIFY(workspaces.contains(QStringLiteral("QTabWidget::tab-bar { alignment: left; left: %1px; }").arg(inset)));
    QVERIFY(workspaces.contains("width: 150px; height: 24px; padding: 0px 6px;"));
    QVERIFY(workspaces.contains("QTabBar::tab:hover { background: rgb(147, 26, 73); margin: 0px; }"));
    QVERIFY(workspaces.contains("QTabBar::tab:selected { background: #B53464; margin: 0px; }"));
}

void TestSidebarLayout::two_columns()
{
    auto *scroll = qobject_cast<ResponsiveSidebarScrollArea *>(window().controls().sidebar_scroll.data());
    QVERIFY(scroll);
    QCOMPARE(scroll->objectName(), QStringLiteral("sidebarScroll"));
    QCOMPARE(scroll->parentWidget(), window().centralwidget);
    QCOMPARE(scroll->widget(), static_cast<QWidget *>(window().tabWidget));
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(scroll->minimumWidth(), 170);
    QCOMPARE(scroll->maximumWidth(), 290);
    QCOMPARE(scroll->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QVERIFY(scroll->styleSheet().startsWith("QScrollArea#sidebarScroll { background: transparent; border: none; }"));
    QCOMPARE(window().tabWidget->minimumWidth(), 286);
    QCOMPARE(window().tabWidget->maximumWidth(), 286);
    QCOMPARE(window().tabWidget->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));

    QWidget *container = window().controls().main_tabs_container;
    QVERIFY(container);
    QCOMPARE(container->objectName(), QStringLiteral("mainTabsContainer"));
    // The workspace theme restyles the container after the layout made it.
    QVERIFY(container->styleSheet().contains(QStringLiteral("QWidget#mainTabsContainer")));
    QCOMPARE(static_cast<QLayout *>(window().shell_part().shell_area().main_tabs_layout()), container->layout());
    QCOMPARE(container->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(container->layout()->spacing(), 0);
    QCOMPARE(container->layout()->indexOf(window().tabWidget_Concordance), 0);

    // The shell takes both out of the grid again: the scroll area stays alive but hidden, the
    // container becomes the content stack's second page. The grid's two columns now hold the
    // rail and the workspace shell, and only the second one stretches.
    QGridLayout *grid = window().gridLayout_2;
    QCOMPARE(grid->indexOf(scroll), -1);
    QVERIFY(scroll->isHidden());
    QCOMPARE(grid->indexOf(container), -1);
    QCOMPARE(window().controls().calm_content_stack->indexOf(container), 1);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(),
             static_cast<QWidget *>(window().controls().calm_navigation_rail.data()));
    QCOMPARE(grid->itemAtPosition(0, 1)->widget(),
             static_cast<QWidget *>(window().controls().calm_workspace_shell.data()));
    QCOMPARE(grid->columnStretch(0), 0);
    QCOMPARE(grid->columnStretch(1), 1);
    QCOMPARE(window().table_results_concordance->sizeAdjustPolicy(), QAbstractScrollArea::AdjustIgnored);
}

void TestSidebarLayout::extra_width_goes_to_the_workspace()
{
    // Long result lines must not ask the workspace column for more room.
    auto *model = new QStandardItemModel(3, 3, window_.get());
    for (int row = 0; row < 3; ++row) {
        model->setItem(row, 1, new QStandardItem(QString(3000, QLatin1Char('w'))));
    }
    window().table_results_concordance->setModel(model);
    window().table_results_concordance->resizeColumnsToContents();

    // Above the least width the widest workspace's controls ask of the window.
    const int width = std::max(1400, window().minimumSizeHint().width());
    window().resize(width, 900);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QWidget *rail = window().controls().calm_navigation_rail;
    QWidget *card = window().controls().calm_corpus_card;
    QWidget *workspace = window().controls().calm_content_stack.data();
    QVERIFY(workspace->isAncestorOf(window().table_results_concordance));
    const int rail_width = rail->width();
    const int card_width = card->width();
    const int narrow_workspace = workspace->width();
    QCOMPARE(card_width, 280);
    QVERIFY2(rail_width + card_width + narrow_workspace < width, qPrintable(QString::number(narrow_workspace)));

    window().resize(width + 400, 900);
    QTRY_COMPARE(workspace->width(), narrow_workspace + 400);
    QCOMPARE(rail->width(), rail_width);
    QCOMPARE(card->width(), card_width);
}

void TestSidebarLayout::widths_follow_the_header()
{
    Main &w = window();
    // The group headings stay on the form's sidebar pages, at the header's width.
    const std::vector<std::pair<QVBoxLayout *, QWidget *>> centred = {
        {w.verticalLayout_6, w.label},
        {w.verticalLayout_7, w.label_2},
    };
    for (const auto &[layout, widget] : centred) {
        QCOMPARE(widget->width(), 285);
        QCOMPARE(widget->minimumWidth(), widget->maximumWidth());
        QCOMPARE(alignment_in(layout, widget), std::optional<Qt::Alignment>(Qt::AlignHCenter));
    }
    QCOMPARE(w.label_10->width(), 285);
    QCOMPARE(alignment_in(w.horizontalLayout_8, w.label_10), alignment_in(form_.horizontalLayout_8, form_.label_10));

    // The lists, filter fields and order rows were given the same width, then moved onto the
    // corpus card's pages, where the card's column decides their width instead.
    std::vector<QWidget *> moved = {w.listview_files_conc,       w.listview_files_conc_merged,
                                    w.listview_speaker_code,     w.listview_speaker_code_merged,
                                    w.listview_lateral_wordlist, w.listview_WL_active};
    for (int page = 0; page < 3; ++page) {
        moved.push_back(w.corpus_part().corpus_area().filter_edits().value(page));
        moved.push_back(w.corpus_part().corpus_area().sort_rows().value(page));
    }
    for (QWidget *widget : moved) {
        QVERIFY(widget);
        QVERIFY(w.shell_part().shell_area().sidebar_stack()->isAncestorOf(widget));
        if (widget != w.listview_WL_active) {
            QCOMPARE(widget->minimumWidth(), 0);
            QCOMPARE(widget->maximumWidth(), QWIDGETSIZE_MAX);
        }
    }
}

void TestSidebarLayout::page_margins_data()
{
    QTest::addColumn<QString>("grid");
    QTest::newRow("text files") << "gridLayout_3";
    QTest::newRow("speakers") << "gridLayout_8";
    QTest::newRow("words") << "gridLayout_9";
}

void TestSidebarLayout::page_margins()
{
    QFETCH(QString, grid);
    const QMargins before = form_window_->findChild<QLayout *>(grid)->contentsMargins();
    const QMargins after = window().findChild<QLayout *>(grid)->contentsMargins();
    QCOMPARE(after, QMargins(0, before.top() + 8, 0, before.bottom()));
}

void TestSidebarLayout::form_fonts_give_way_to_the_application_font()
{
    // The form gives these fonts of their own; the window replaces them once while it is built.
    const QString application = QApplication::font().toString();
    QVERIFY(form_.tableWidget_word_list->font().toString() != application);
    QVERIFY(form_.centralwidget->font().toString() != application);
    // The workspace sheet sizes table text in pixels, so only the family is the application's.
    QVERIFY(form_.tableWidget_word_list->font().family() != QApplication::font().family());
    QCOMPARE(window().tableWidget_word_list->font().family(), QApplication::font().family());
    QCOMPARE(window().centralwidget->font().toString(), application);
    QCOMPARE(window().font().toString(), application);
}

QTEST_MAIN(TestSidebarLayout)
#include "test_sidebar_layout.moc"
