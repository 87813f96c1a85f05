// The concordance results table of a real window, after a search, paints the same pixels
// with its own text delegates and filled grid as with the standard delegate and the view's
// own grid lines; a context or source too wide for its cell keeps the part that matters,
// there and on the clipboard; a long speaker code leaves the clipboard's other columns in
// view; an empty check box shows its outline.

#include "window/core/main_window.h"

#include "models/concordance_table_model.h"
#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "support/pixel_difference.h"
#include "support/prompts/prompt_script.h"
#include "support/window/concordance_window.h"
#include "widgets/centered_check_box_delegate.h"
#include "widgets/concordance_text_delegate.h"
#include "widgets/single_layout_text_delegate.h"
#include "widgets/statistics_primary_delegate.h"

#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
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

// The other columns as the standard delegate paints them with a given wrap and elision.
class StandardTextDelegate : public QStyledItemDelegate {
public:
    explicit StandardTextDelegate(std::function<void(QStyleOptionViewItem *, int)> shape) : shape_(std::move(shape)) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        shape_(option, index.column());
    }

private:
    std::function<void(QStyleOptionViewItem *, int)> shape_;
};

// The viewport as painted with `text` for every column but the first.
QImage painted_with(QTableView *table, QAbstractItemDelegate *text)
{
    QAbstractItemDelegate *installed = table->itemDelegate();
    table->setItemDelegate(text);
    const QImage image = table->viewport()->grab().toImage();
    table->setItemDelegate(installed);
    return image;
}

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

    // A shown window whose results are those of a search for "the" over the fixtures.
    void init()
    {
        window_ = veldran::test::shown_window(script_);
        QVERIFY(window_ != nullptr);
        veldran::test::load_fixture_corpus(*window_);
        model_ = veldran::test::search_through_window(*window_, QStringLiteral("the"));
        QVERIFY(model_ != nullptr);
    }

    void cleanup()
    {
        QCOMPARE(script_.failures(), QStringList());
        window_.reset();
    }

    void results_page_matches_the_standard_painting()
    {
        Main *window = window_.get();
        ConcordanceTableModel *model = model_;
        QVERIFY(model->rowCount() >= 8);

        QTableView *table = window->table_results_concordance;
        QAbstractItemDelegate *installed = table->itemDelegate();
        QVERIFY(qobject_cast<ConcordanceTextDelegate *>(installed) != nullptr);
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
        StandardTextDelegate standard(&ConcordanceTextDelegate::shape_option);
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
    }

    void narrow_cells_keep_the_words_next_to_the_token()
    {
        Main *window = window_.get();
        ConcordanceTableModel *model = model_;
        QTableView *table = window->table_results_concordance;
        // Narrowed as a user drags the column edges.
        for (const int column :
             {ConcordanceTextDelegate::LEFT_CONTEXT_COLUMN, 3, ConcordanceTextDelegate::SOURCE_COLUMN}) {
            table->setColumnWidth(column, 60);
        }
        const QImage ours = table->viewport()->grab().toImage();
        const auto elided = [](Qt::TextElideMode left, Qt::TextElideMode source) {
            return [left, source](QStyleOptionViewItem *option, int column) {
                option->features &= ~QStyleOptionViewItem::WrapText;
                option->textElideMode = column == ConcordanceTextDelegate::LEFT_CONTEXT_COLUMN ? left
                                        : column == ConcordanceTextDelegate::SOURCE_COLUMN     ? source
                                                                                               : Qt::ElideRight;
            };
        };
        StandardTextDelegate kept(elided(Qt::ElideLeft, Qt::ElideMiddle));
        StandardTextDelegate cut_at_the_end(elided(Qt::ElideRight, Qt::ElideRight));
        const QImage expected = painted_with(table, &kept);
        const QImage old_way = painted_with(table, &cut_at_the_end);
        for (const int column :
             {ConcordanceTextDelegate::LEFT_CONTEXT_COLUMN, ConcordanceTextDelegate::SOURCE_COLUMN}) {
            const QRect cell = table->visualRect(model->index(1, column));
            QVERIFY(cell.isValid());
            // The left context ends at the token and the source name keeps its end.
            QVERIFY2(ours.copy(cell) == expected.copy(cell), qPrintable(QStringLiteral("column %1").arg(column)));
            QVERIFY2(ours.copy(cell) != old_way.copy(cell), qPrintable(model->index(1, column).data().toString()));
        }
        // The right context keeps its start, next to the token.
        const QRect right = table->visualRect(model->index(1, 3));
        QVERIFY(ours.copy(right) == old_way.copy(right));
    }

    // The clipboard holds the same lines: its left contexts, which share the spare width
    // with the right ones, keep their ends beside the token in a narrow window.
    void clipboard_left_contexts_keep_the_words_next_to_the_token()
    {
        Main *window = window_.get();
        // Every result ticked and added, then the Clipboard opened from the rail.
        QTest::mouseClick(window->btn_check_boxes_results, Qt::LeftButton);
        QTest::mouseClick(window->controls().calm_add_to_clipboard_button, Qt::LeftButton);
        const int rows = model_->rowCount();
        QVERIFY(QTest::qWaitFor(
            [window, rows] {
                return !window->services_shared().heavy_operation_is_active(QStringLiteral("clipboard_add")) &&
                       window->table_results_to_export->model()->rowCount() == rows;
            },
            30000));
        QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(6), Qt::LeftButton);
        window->resize(window->minimumSize());
        QCoreApplication::processEvents();
        QTableView *table = window->table_results_to_export;
        QVERIFY(table->isVisible());

        const int left = ConcordanceTextDelegate::LEFT_CONTEXT_COLUMN;
        const auto elided = [left](Qt::TextElideMode mode) {
            return [left, mode](QStyleOptionViewItem *option, int column) {
                if (column == left) {
                    option->features &= ~QStyleOptionViewItem::WrapText;
                    option->textElideMode = mode;
                }
            };
        };
        StandardTextDelegate kept(elided(Qt::ElideLeft));
        StandardTextDelegate cut_at_the_end(elided(Qt::ElideRight));
        const QImage ours = table->viewport()->grab().toImage();
        const QImage expected = painted_with(table, &kept);
        const QImage old_way = painted_with(table, &cut_at_the_end);
        int cut = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QRect cell = table->visualRect(table->model()->index(row, left));
            if (!table->viewport()->rect().contains(cell)) {
                continue;
            }
            const QString text = table->model()->index(row, left).data().toString();
            QVERIFY2(ours.copy(cell) == expected.copy(cell), qPrintable(text));
            cut += ours.copy(cell) != old_way.copy(cell) ? 1 : 0;
        }
        // Some context is too long for its cell, or the test would show nothing.
        QVERIFY(cut > 0);
    }

    // A transcript's speaker code has no length limit: on the clipboard, where the other
    // columns fit their contents, a long one is cut like any cell and leaves every header
    // and the other rows' cells in view, at the smallest window and a wide one.
    void clipboard_keeps_its_columns_in_view_beside_a_long_speaker_code()
    {
        Main *window = window_.get();
        const QString code(200, QLatin1Char('X'));
        veldran::CorpusTable table = veldran::CorpusTable().appended(veldran::build_corpus_rows(
            QStringLiteral("long.txt"),
            {QLatin1Char('[') + code + QStringLiteral("] hello world"), QStringLiteral("[A] hello there")}));
        window->shared_state.combined_files_lines = std::make_shared<const veldran::CorpusTable>(std::move(table));
        window->listview_files_conc->clear();
        window->listview_files_conc->addItem(QStringLiteral("long.txt"));
        ConcordanceTableModel *model = veldran::test::search_through_window(*window, QStringLiteral("hello"));
        QVERIFY(model != nullptr);
        QCOMPARE(model->rowCount(), 2);
        QTest::mouseClick(window->btn_check_boxes_results, Qt::LeftButton);
        QTest::mouseClick(window->controls().calm_add_to_clipboard_button, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [window] {
                return !window->services_shared().heavy_operation_is_active(QStringLiteral("clipboard_add")) &&
                       window->table_results_to_export->model()->rowCount() == 2;
            },
            30000));
        QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(6), Qt::LeftButton);
        QTableView *clipboard = window->table_results_to_export;
        QHeaderView *header = clipboard->horizontalHeader();
        int speaker_width = 0;
        for (const QSize size : {window->minimumSize(), QSize(1600, 1000)}) {
            window->resize(size);
            QTRY_VERIFY(clipboard->isVisible() && header->length() == clipboard->viewport()->width());
            const int width = clipboard->viewport()->width();
            QCOMPARE(clipboard->horizontalScrollBar()->maximum(), 0);
            for (int column = 0; column < header->count(); ++column) {
                QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <= width,
                         qPrintable(QStringLiteral("column %1 at width %2").arg(column).arg(width)));
            }
            // The token column keeps the room its contents ask for.
            QVERIFY(header->sectionSize(2) >= static_cast<QAbstractItemView *>(clipboard)->sizeHintForColumn(2));
            QVERIFY(header->sectionSize(0) <= width / 4);
            QVERIFY(header->sectionSize(0) > speaker_width);
            speaker_width = header->sectionSize(0);
        }
    }

    // The results' check boxes sit on a see-through table: an empty one still shows its
    // outline on every side, not only the style's shading along its top; and a ticked one
    // reads as ticked: in the dark look its tick was drawn in the light text colour on the
    // light box, and a user choosing rows could not see which were chosen.
    void check_boxes_read_in_each_mode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void check_boxes_read_in_each_mode()
    {
        QFETCH(QString, mode);
        window_->apply_appearance(mode, false);
        QCoreApplication::processEvents();
        QTableView *table = window_->table_results_concordance;
        const int check_column = 6;
        const QModelIndex index = model_->index(1, check_column);
        QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.widget = table;
        option.rect = table->visualRect(index);
        const QRect box = CenteredCheckBoxDelegate::indicator_rect(option);
        QVERIFY(option.rect.contains(box.adjusted(-4, -3, 4, 3)));

        // The window as shown: the see-through table over its card.
        QImage image = window_->grab().toImage();
        QWidget *viewport = table->viewport();
        const auto colour = [&image, viewport, this](const QPoint &point) {
            return QColor(image.pixel(viewport->mapTo(window_.get(), point) * image.devicePixelRatio()));
        };
        using veldran::test::colour_distance;
        const QColor inside = colour(box.center());
        for (const auto &[edge, beside] :
             {std::pair{QPoint(box.left(), box.center().y()), QPoint(box.left() - 3, box.center().y())},
              std::pair{QPoint(box.right(), box.center().y()), QPoint(box.right() + 3, box.center().y())},
              std::pair{QPoint(box.center().x(), box.bottom()), QPoint(box.center().x(), box.bottom() + 2)}}) {
            const QString where = QStringLiteral("edge (%1, %2)").arg(edge.x()).arg(edge.y());
            QVERIFY2(colour_distance(colour(edge), colour(beside)) >= 40, qPrintable(where));
            QVERIFY2(colour_distance(colour(edge), inside) >= 40, qPrintable(where));
        }

        // Ticked as the user ticks it, by a click on the box: the tick's strongest pixel
        // against the box's fill just inside its outline.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, box.center());
        QTRY_COMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCoreApplication::processEvents();
        image = window_->grab().toImage();
        const QColor fill = colour(box.topLeft() + QPoint(2, 2));
        int strongest = 0;
        for (int y = box.top() + 2; y <= box.bottom() - 2; ++y) {
            for (int x = box.left() + 2; x <= box.right() - 2; ++x) {
                strongest = std::max(strongest, colour_distance(colour(QPoint(x, y)), fill));
            }
        }
        QVERIFY2(strongest >= 300, qPrintable(QString::number(strongest)));
    }

private:
    QTemporaryDir config_home_;
    PromptScript script_;
    std::unique_ptr<Main> window_;
    ConcordanceTableModel *model_ = nullptr;
};

QTEST_MAIN(TestConcordanceResultsPainting)
#include "test_concordance_results_painting.moc"
