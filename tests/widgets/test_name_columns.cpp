// Names in tables and labels whose width no layout fixes: a name column takes the width its
// names need up to its share of the table and wraps beyond it, and a one-line name too
// long for its room loses its middle, so that names sharing a long beginning still read
// apart; a name's label that wraps shows it whole.

#include "widgets/content_share_column.h"
#include "widgets/middle_elided_combo_box.h"
#include "widgets/middle_elided_field.h"
#include "widgets/middle_elided_label.h"
#include "widgets/wrapping_name_label.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

const QStringList NAMES{QStringLiteral("eng_Brown-Adam-interview-01.txt"),
                        QStringLiteral("eng_Brown-Adam-interview-02.txt"),
                        QStringLiteral("eng_Brown-Adam-interview-03.txt")};

QStandardItemModel *name_model(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Text file"), QStringLiteral("Words"), QStringLiteral("Share")});
    for (const QString &name : NAMES) {
        model->appendRow({new QStandardItem(name), new QStandardItem(QStringLiteral("1,234")),
                          new QStandardItem(QStringLiteral("12.5%"))});
    }
    return model;
}

}  // namespace

class TestNameColumns : public QObject {
    Q_OBJECT

private slots:
    void name_column_takes_its_names_width_up_to_its_share_data()
    {
        QTest::addColumn<int>("table_width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("wide table: the names whole") << 1000 << true;
        QTest::newRow("narrow table: half the table") << 400 << false;
    }
    void name_column_takes_its_names_width_up_to_its_share()
    {
        QFETCH(int, table_width);
        QFETCH(bool, whole);
        QTableView table;
        table.setModel(name_model(&table));
        table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        auto *column = new ContentShareColumn(&table, 0, 0.5);
        table.resize(table_width, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int longest = table.fontMetrics().horizontalAdvance(NAMES.front());
        const int width = table.horizontalHeader()->sectionSize(0);
        QCOMPARE(width, column->fitted_width());
        if (whole) {
            QVERIFY2(width >= longest && width < table.viewport()->width() / 2, qPrintable(QString::number(width)));
        } else {
            QCOMPARE(width, table.viewport()->width() / 2);
        }
        QCOMPARE(table.textElideMode(), Qt::ElideMiddle);
        // The figures share what is left, edge to edge.
        QHeaderView *header = table.horizontalHeader();
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), table.viewport()->width());
    }

    void name_column_follows_new_rows_and_width()
    {
        QTableView table;
        auto *model = new QStandardItemModel(0, 2, &table);
        model->appendRow({new QStandardItem(QStringLiteral("a.txt")), new QStandardItem(QStringLiteral("1"))});
        table.setModel(model);
        new ContentShareColumn(&table, 0, 0.5);
        table.resize(1000, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int short_width = table.horizontalHeader()->sectionSize(0);
        model->appendRow({new QStandardItem(NAMES.front()), new QStandardItem(QStringLiteral("2"))});
        QVERIFY(table.horizontalHeader()->sectionSize(0) > short_width);
        table.resize(200, 200);
        QTRY_COMPARE(table.horizontalHeader()->sectionSize(0), table.viewport()->width() / 2);
    }

    // Behind a sorting proxy the column takes the names the proxy shows, not all its
    // source holds: a filter that hides the longest name narrows it, and clearing the
    // filter widens it again.
    void name_column_behind_a_proxy_fits_the_names_shown()
    {
        QTableView table;
        auto *source = new QStandardItemModel(0, 2, &table);
        source->appendRow({new QStandardItem(QStringLiteral("a.txt")), new QStandardItem(QStringLiteral("1"))});
        source->appendRow({new QStandardItem(NAMES.front()), new QStandardItem(QStringLiteral("2"))});
        auto *proxy = new QSortFilterProxyModel(&table);
        proxy->setSourceModel(source);
        proxy->setFilterKeyColumn(0);
        table.setModel(proxy);
        table.setSortingEnabled(true);
        table.sortByColumn(1, Qt::DescendingOrder);
        auto *column = new ContentShareColumn(&table, 0, 0.9);
        table.resize(1600, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int longest = table.fontMetrics().horizontalAdvance(NAMES.front());
        const int whole = column->fitted_width();
        QVERIFY2(whole >= longest, qPrintable(QString::number(whole)));
        proxy->setFilterFixedString(QStringLiteral("a.txt"));
        QCOMPARE(proxy->rowCount(), 1);
        QVERIFY2(column->fitted_width() < longest, qPrintable(QString::number(column->fitted_width())));
        QCOMPARE(table.horizontalHeader()->sectionSize(0), column->fitted_width());
        proxy->setFilterFixedString(QString());
        QCOMPARE(column->fitted_width(), whole);
        QCOMPARE(table.horizontalHeader()->sectionSize(0), whole);
    }

    void name_column_follows_its_font()
    {
        QTableView table;
        table.setModel(name_model(&table));
        auto *column = new ContentShareColumn(&table, 0, 0.9);
        table.resize(1600, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int before = column->fitted_width();
        QFont larger = table.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        table.setFont(larger);
        // The names are measured again in the new font, not taken from the last fit.
        QVERIFY2(column->fitted_width() >= QFontMetrics(larger).horizontalAdvance(NAMES.front()),
                 qPrintable(QString::number(column->fitted_width())));
        QVERIFY(column->fitted_width() > before);
    }

    // A fit after a resize finds the names as they are then: one changed in place, a
    // heading renamed or a header in another font.
    void name_column_fits_changed_names_after_a_resize_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a longer name") << 0;
        QTest::newRow("a longer heading") << 1;
        QTest::newRow("a larger heading font") << 2;
        QTest::newRow("a shorter name") << 3;
    }
    void name_column_fits_changed_names_after_a_resize()
    {
        QFETCH(int, change);
        QTableView table;
        QStandardItemModel *model = name_model(&table);
        table.setModel(model);
        auto *column = new ContentShareColumn(&table, 0, 0.9);
        table.resize(1600, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int before = table.horizontalHeader()->sectionSize(0);
        const int room_before = table.viewport()->width();
        const QString longer = NAMES.front() + QStringLiteral("-and-a-good-deal-more.txt");
        if (change == 0) {
            model->item(1, 0)->setText(longer);
        } else if (change == 1) {
            model->setHeaderData(0, Qt::Horizontal, longer);
        } else if (change == 2) {
            QFont larger = table.horizontalHeader()->font();
            larger.setPointSizeF(larger.pointSizeF() * 8);
            table.horizontalHeader()->setFont(larger);
        } else {
            for (int row = 0; row < model->rowCount(); ++row) {
                model->item(row, 0)->setText(QStringLiteral("a.txt"));
            }
        }
        table.resize(1500, 200);
        QTRY_VERIFY(table.viewport()->width() < room_before);

        QTableView fresh;
        fresh.setFont(table.font());
        fresh.horizontalHeader()->setFont(table.horizontalHeader()->font());
        auto *copy = new QStandardItemModel(0, 3, &fresh);
        for (int section = 0; section < 3; ++section) {
            copy->setHorizontalHeaderItem(section,
                                          new QStandardItem(model->headerData(section, Qt::Horizontal).toString()));
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            copy->appendRow({new QStandardItem(model->item(row, 0)->text()), new QStandardItem(QStringLiteral("1")),
                             new QStandardItem(QStringLiteral("2"))});
        }
        fresh.setModel(copy);
        auto *fresh_column = new ContentShareColumn(&fresh, 0, 0.9);
        fresh.resize(1500, 200);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(column->fitted_width(), fresh_column->fitted_width());
        QCOMPARE(table.horizontalHeader()->sectionSize(0), fresh.horizontalHeader()->sectionSize(0));
        QVERIFY(table.horizontalHeader()->sectionSize(0) != before);
    }

    // Names measured before their model arrives fit as if measured then, also when the
    // table's font changed in between, or when more names were measured than it shows.
    void names_measured_ahead_fit_as_measured_then_data()
    {
        QTest::addColumn<bool>("font_changed");
        QTest::addColumn<bool>("unshown_name");
        QTest::newRow("same font") << false << false;
        QTest::newRow("font changed after measuring") << true << false;
        QTest::newRow("a longer name measured but not shown") << false << true;
    }
    void names_measured_ahead_fit_as_measured_then()
    {
        QFETCH(bool, font_changed);
        QFETCH(bool, unshown_name);
        QTableView ahead;
        auto *column = new ContentShareColumn(&ahead, 0, 0.9);
        ahead.resize(1600, 200);
        ahead.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ahead));
        QStringList measured = NAMES;
        if (unshown_name) {
            measured << NAMES.front() + NAMES.front();
        }
        column->measure_ahead(measured);
        if (font_changed) {
            QFont larger = ahead.font();
            larger.setPointSizeF(larger.pointSizeF() * 2);
            ahead.setFont(larger);
        }
        ahead.setModel(name_model(&ahead));
        column->fit();

        QTableView fresh;
        fresh.setFont(ahead.font());
        fresh.setModel(name_model(&fresh));
        new ContentShareColumn(&fresh, 0, 0.9);
        fresh.resize(1600, 200);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(ahead.horizontalHeader()->sectionSize(0), fresh.horizontalHeader()->sectionSize(0));
        QVERIFY(ahead.horizontalHeader()->sectionSize(0) >=
                QFontMetrics(ahead.font()).horizontalAdvance(NAMES.front()));
    }

    // A detail table in a narrow card: the share column keeps the width its bar and figure
    // need and each figure column its heading, unless the table is too narrow for even
    // that; a name too long for what is left wraps, and the rows take its height.
    void names_wrap_beside_the_kept_columns_data()
    {
        QTest::addColumn<int>("table_width");
        QTest::addColumn<bool>("room_for_all");
        QTest::newRow("narrow card") << 300 << true;
        QTest::newRow("narrower than the figures") << 150 << false;
    }
    void names_wrap_beside_the_kept_columns()
    {
        QFETCH(int, table_width);
        QFETCH(bool, room_for_all);
        QTableView table;
        QStandardItemModel *model = name_model(&table);
        model->item(0, 0)->setText(QStringLiteral("eng_Hallway-Interview-2019-03-12_part2.txt"));
        table.setModel(model);
        const int one_line = table.verticalHeader()->defaultSectionSize();
        auto *column = new ContentShareColumn(&table, 0, 1.0);
        column->keep_width(2, 102);
        table.resize(table_width, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QHeaderView *header = table.horizontalHeader();
        // Never wider than the view: nothing scrolls sideways.
        QVERIFY2(header->length() <= table.viewport()->width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(header->length()).arg(table.viewport()->width())));
        if (room_for_all) {
            QCOMPARE(header->sectionSize(2), 102);
            QVERIFY(header->sectionSize(1) >= header->fontMetrics().horizontalAdvance(QStringLiteral("Words")));
        }
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.widget = &table;
        option.font = table.font();
        option.features |= QStyleOptionViewItem::WrapText;
        option.rect = QRect(0, 0, header->sectionSize(0), one_line);
        // Every row as tall as the name that needs the most lines.
        int needed = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            needed = std::max(needed, table.itemDelegate()->sizeHint(option, model->index(row, 0)).height());
        }
        QVERIFY2(needed > one_line, qPrintable(QString::number(needed)));
        for (int row = 0; row < model->rowCount(); ++row) {
            QCOMPARE(table.rowHeight(row), needed);
        }

        // Short names again: at the next fit the rows go back to one line.
        for (int row = 0; row < model->rowCount(); ++row) {
            model->item(row, 0)->setText(QStringLiteral("a.txt"));
        }
        column->fit();
        QCOMPARE(table.rowHeight(0), one_line);
    }

    // A name wider than its label, with no place to break, still shows whole: on as many
    // lines as it takes, the label as tall as they are.
    void wrapping_label_shows_a_long_name_whole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("dashes") << QStringLiteral("eng_Hallway-Interview-2019-03-12_part2.txt");
        QTest::newRow("no break in it") << QStringLiteral("eng_HallwayInterview20190312part2take3.txt");
    }
    void wrapping_label_shows_a_long_name_whole()
    {
        QFETCH(QString, name);
        QWidget host;
        auto *label = new WrappingNameLabel(name, &host);
        const int width = 90;
        const int height = label->heightForWidth(width);
        const int line = label->fontMetrics().height();
        const int widest = label->fontMetrics().horizontalAdvance(name);
        QVERIFY2(height >= line * ((widest + width - 1) / width), qPrintable(QString::number(height)));
        label->setGeometry(0, 0, width, height);
        host.resize(width, height + 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Ink on the last line: the name runs on to it, and none of it below the label.
        const QImage image = host.grab().toImage();
        const auto inked = [&image](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(inked(height - line, height));
        QVERIFY(!inked(height, image.height()));
        QCOMPARE(label->text(), name);
    }

    void long_name_loses_its_middle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("room for the name") << 600 << false;
        QTest::newRow("too little room") << 120 << true;
    }
    void long_name_loses_its_middle()
    {
        QFETCH(int, width);
        QFETCH(bool, elided);
        QWidget host;
        auto *label = new MiddleElidedLabel(NAMES.front(), &host);
        label->setGeometry(0, 0, width, 24);
        host.resize(width, 24);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QString shown = label->shown_text();
        QCOMPARE(shown != NAMES.front(), elided);
        if (elided) {
            // The end that tells the names apart stays.
            QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral(".txt")), qPrintable(shown));
            QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        }
        QVERIFY(label->minimumSizeHint().width() < label->fontMetrics().horizontalAdvance(NAMES.front()));
    }

    // A folder read in a field: without the focus both ends show, the folder's own name
    // among them; with it the field holds the whole folder to select and copy.
    void long_folder_loses_its_middle_until_focused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("room for the folder") << 900 << false;
        QTest::newRow("too little room") << 180 << true;
    }
    void long_folder_loses_its_middle_until_focused()
    {
        QFETCH(int, width);
        QFETCH(bool, elided);
        const QString folder = QStringLiteral("/home/ana/Fieldwork 2019/Hallway Interviews/Checked");
        QWidget host;
        auto *other = new QLineEdit(&host);
        auto *field = new MiddleElidedField(&host);
        field->set_value(folder);
        field->setGeometry(0, 0, width, 28);
        other->setGeometry(0, 40, 100, 28);
        host.resize(width, 70);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(field->text() != folder, elided);
        if (elided) {
            QVERIFY2(field->text().contains(QChar(0x2026)) && field->text().startsWith(QStringLiteral("/home")) &&
                         field->text().endsWith(QStringLiteral("Checked")),
                     qPrintable(field->text()));
        }
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->text(), folder);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), folder);
        other->setFocus();
        QTRY_COMPARE(field->text() != folder, elided);
        QCOMPARE(field->value(), folder);
    }

    // Names that share a long beginning: the chosen one shows its end, whole in the tooltip,
    // and the open list is wide enough to read every one whole.
    void chosen_name_loses_its_middle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("room for the name") << 600 << false;
        QTest::newRow("too little room") << 160 << true;
    }
    void chosen_name_loses_its_middle()
    {
        QFETCH(int, width);
        QFETCH(bool, elided);
        QWidget host;
        auto *combo = new MiddleElidedComboBox(&host);
        for (const QString &name : NAMES) {
            combo->addItem(QStringLiteral("Text: ") + name);
        }
        combo->setGeometry(0, 0, width, 28);
        host.resize(width, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        combo->setCurrentIndex(1);
        const QString shown = combo->shown_text(1);
        QCOMPARE(shown != combo->itemText(1), elided);
        QCOMPARE(combo->toolTip(), elided ? combo->itemText(1) : QString());
        if (elided) {
            QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral("02.txt")), qPrintable(shown));
        }
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        const int widest = combo->fontMetrics().horizontalAdvance(combo->itemText(0));
        QVERIFY2(combo->view()->viewport()->width() >= widest,
                 qPrintable(QStringLiteral("%1 px for %2").arg(combo->view()->viewport()->width()).arg(widest)));
        combo->hidePopup();
    }

    void a_name_is_drawn_as_typed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("notes.txt");
        QTest::newRow("a tag") << QStringLiteral("<b>notes</b>.txt");
        QTest::newRow("entities") << QStringLiteral("notes &lt;draft&gt;.txt");
    }
    void a_name_is_drawn_as_typed()
    {
        QFETCH(QString, name);
        // Drawn whole, the name must look as a plain label draws it, tags and all.
        QWidget host;
        auto *label = new MiddleElidedLabel(name, &host);
        auto *plain = new QLabel(&host);
        plain->setTextFormat(Qt::PlainText);
        plain->setText(name);
        label->setGeometry(0, 0, 400, 24);
        plain->setGeometry(0, 30, 400, 24);
        host.resize(400, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(label->shown_text(), name);
        QCOMPARE(label->sizeHint(), plain->sizeHint());
        QVERIFY(label->grab().toImage() == plain->grab().toImage());
    }
};

QTEST_MAIN(TestNameColumns)
#include "test_name_columns.moc"
