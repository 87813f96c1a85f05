// The concordance results table of a real window, after a search, paints the same pixels
// with its own text delegates and filled grid as with the standard delegate and the view's
// own grid lines.

#include "window/core/main_window.h"

#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/single_layout_text_delegate.h"
#include "widgets/statistics_primary_delegate.h"

#include <QFile>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The first column as the standard delegate paints it: no focus frame, and the accent bar
// along a selected cell's left edge.
class StandardPrimaryDelegate : public QStyledItemDelegate {
public:
    explicit StandardPrimaryDelegate(const QColor &accent) : accent_(accent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem unfocused(option);
        unfocused.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, unfocused, index);
        if (option.state.testFlag(QStyle::State_Selected)) {
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), StatisticsPrimaryDelegate::BAR_WIDTH,
                                    option.rect.height()),
                              accent_);
        }
    }

private:
    QColor accent_;
};

}  // namespace

class TestConcordanceResultsPainting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(config_home_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
        veldran_init_resources();
    }

    void results_page_matches_the_standard_painting()
    {
        PromptScript script;
        std::unique_ptr<Main> window = veldran::test::shown_window(script);
        QVERIFY(window != nullptr);
        veldran::test::load_fixture_corpus(*window);
        ConcordanceTableModel *model = veldran::test::search_through_window(*window, QStringLiteral("the"));
        QVERIFY(model != nullptr);
        QVERIFY(model->rowCount() >= 8);

        QTableView *table = window->table_results_concordance;
        QAbstractItemDelegate *installed = table->itemDelegate();
        QVERIFY(qobject_cast<SingleLayoutTextDelegate *>(installed) != nullptr);
        // The filled grid has taken the view's own lines over.
        QCOMPARE(table->gridStyle(), Qt::NoPen);
        table->selectRow(2);
        table->setCurrentIndex(model->index(4, 3));
        table->setFocus();
        // A narrow context column makes its cells wrap and elide.
        table->setColumnWidth(1, 70);

        const QImage ours = table->viewport()->grab().toImage();
        auto *primary = qobject_cast<StatisticsPrimaryDelegate *>(table->itemDelegateForColumn(0));
        QVERIFY(primary != nullptr);
        QStyledItemDelegate standard;
        StandardPrimaryDelegate standard_primary(primary->accent());
        table->setItemDelegate(&standard);
        table->setItemDelegateForColumn(0, &standard_primary);
        table->setGridStyle(Qt::SolidLine);
        const QImage expected = table->viewport()->grab().toImage();
        table->setGridStyle(Qt::NoPen);
        table->setItemDelegateForColumn(0, primary);
        table->setItemDelegate(installed);

        const QString difference = veldran::test::first_pixel_difference(expected, ours);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(script.failures(), QStringList());
    }

private:
    QTemporaryDir config_home_;
};

QTEST_MAIN(TestConcordanceResultsPainting)
#include "test_concordance_results_painting.moc"
