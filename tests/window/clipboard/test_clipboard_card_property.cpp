// Seeded random sessions against the clipboard card. In the real window: additions (some
// rows heavy enough to cross the byte limit), removals, resets, data changes, page steps,
// suspended bulk additions and queue changes; after every turn of the event loop the
// estimate equals a fresh sum over the stored rows, the count, pager and buttons equal a
// plain reading of the rules, and no period above a limit sees a second prompt. On a
// standard item model: inserts, removals, resets and data changes of every value kind,
// where the per-row estimates kept on insertion must equal a fresh rebuild.

#include "window/clipboard/clipboard_area.h"
#include "window/clipboard/clipboard_part.h"
#include "window/core/clipboard_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/transcript_shared.h"
#include "window/services/services_part.h"

#include "base/item_roles_and_limits.h"
#include "models/clipboard_card_rules.h"
#include "models/clipboard_table_model.h"
#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_popup_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <random>
#include <vector>

using veldran::models::ClipboardInput;
using veldran::models::ClipboardTableModel;

namespace {

// Walks from the right in steps of three and stops before position 0, so no comma leads the
// number: 1234567 gets one at 4, then at 1, giving 1,234,567. A minus sign would count as a digit,
// so only numbers from zero up belong here.
QString grouped(std::int64_t n)
{
    QString digits = QString::number(n);
    for (int at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits;
}

// Holds either the card the rules predict or the card read from the widgets. The two are compared
// through describe() alone, so a new field takes part in the check only once describe() prints it.
struct PlainCard {
    QString count;
    bool pager = false;
    QString page;
    bool previous = false;
    bool next = false;
    QString export_text;
    bool export_enabled = false;
    bool clear_enabled = false;

    QString describe() const
    {
        // The three strings go in with one call, and the later calls each fill the lowest marker
        // left, so their order must follow the markers. Flags print as 0 or 1.
        return QStringLiteral("%1 | %2 | %3 | %4/%5 | %6 %7 | clear %8")
            .arg(count, pager ? QStringLiteral("pager") : QStringLiteral("footer"), page)
            .arg(previous)
            .arg(next)
            .arg(export_text)
            .arg(export_enabled)
            .arg(clear_enabled);
    }
};

// The card as its rules read, from the row total, the shown page and the queue.
PlainCard plain_card(std::int64_t rows, int page, bool export_queued, bool export_active, bool add_queued,
                     bool add_active)
{
    PlainCard card;
    card.count = grouped(rows) + (rows == 1 ? QStringLiteral(" token") : QStringLiteral(" tokens"));
    // Rounds up to pages of 1000 rows: 1000 rows give 1 page and 1001 give 2. Zero rows divide to
    // 0, which the maximum lifts to one page.
    const int pages = std::max<int>(1, static_cast<int>((rows + 999) / 1000));
    card.pager = pages > 1;
    // The page is zero-based here and shown one higher in the text.
    card.previous = page > 0;
    card.next = page + 1 < pages;
    if (rows > 0) {
        // With 2500 rows on page index 2, first is 2000, so the line reads page 3 of 3 and results
        // 2,001 to 2,500; the minimum cuts the last page short. An empty clipboard keeps an empty
        // page text.
        const std::int64_t first = std::int64_t(page) * 1000;
        card.page = QStringLiteral("Page %1 of %2  \u00b7  Results %3\u2013%4 of %5")
                        .arg(grouped(page + 1), grouped(pages), grouped(first + 1),
                             grouped(std::min<std::int64_t>(rows, first + 1000)), grouped(rows));
    }
    // Queued is tested before active, so an export that is both reads as cancellable.
    card.export_text = export_queued   ? QStringLiteral("Cancel queued")
                       : export_active ? QStringLiteral("Exporting\u2026")
                                       : QStringLiteral("Export");
    // A queued export keeps its button enabled even with no rows left, because the button then
    // cancels. An active one disables it.
    card.export_enabled = export_queued || (rows > 0 && !export_active);
    // Clearing needs rows and neither an export nor an addition waiting or running. Other queue
    // keys have no say.
    card.clear_enabled = rows > 0 && !(export_queued || export_active || add_queued || add_active);
    return card;
}

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// added there; initTestCase() runs before them all.
class TestClipboardCardProperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void window_sessions_data();
    void window_sessions();
    void standard_item_sessions_data();
    void standard_item_sessions();

private:
    // The directory is deleted with this object, so it outlasts every session.
    QTemporaryDir config_home_;
};

void TestClipboardCardProperty::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to be set before the first Main is built, so that lookups through this variable land in
    // the temporary directory and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestClipboardCardProperty::window_sessions_data()
{
    QTest::addColumn<unsigned>("seed");
    for (const unsigned seed : {11u, 2024u, 90210u}) {
        // The seed becomes the row name, so a failure report tells which session to run again.
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestClipboardCardProperty::window_sessions()
{
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    // Every random choice draws from this one generator, so adding, dropping or reordering a call
    // changes the rest of the session for a given seed.
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    Main w;
    int prompts = 0;
    QStringList titles;
    // Counts each prompt, keeps its title and answers at once. The plain row count is not adjusted
    // for prompts, so the chosen answer has to leave the rows in place.
    w.services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        ++prompts;
        titles << popup.title_label->text();
        PromptScript::click(QStringLiteral("Keep for Now"))(popup);
    });
    w.services_part()._toast_observer = [](const QString &, int) {};
    ClipboardTableModel *model = w.shared_state.table_results_to_export_model;

    // The row total is tracked apart from the model, from what its calls return, and compared with
    // total_row_count() after each step.
    std::int64_t rows = 0;
    // Never set back, not even by a reset, so no two generated rows in a session share their text
    // or number.
    int next_id = 0;
    const auto records = [&](int count) {
        std::vector<ClipboardInput> out;
        for (int i = 0; i < count; ++i) {
            veldran::ordered_json row = veldran::ordered_json::object();
            const int id = next_id++;
            row["values"] = veldran::ordered_json::array(
                {"S", "left", QStringLiteral("w%1").arg(id).toStdString(), "right", "f.txt", std::to_string(id)});
            // About one row in 41 states its own size, 60 to 140 million bytes. An addition of 700
            // rows holds about 17 of these, some 1.7 billion bytes, so sums over rows need 64
            // bits.
            if (pick(0, 40) == 0) {
                row["estimated_bytes"] = pick(60, 140) * 1000000;
            }
            out.emplace_back(std::move(row));
        }
        return out;
    };
    // The order matters: the expected card reads index 0 as the export and index 1 as the
    // addition. The third key fills the queue without entering the card's rules.
    const QStringList keys = {"clipboard_export", "clipboard_add", "word_list"};

    // Remembers whether the previous step ended at or over a limit, which is how the start of a
    // new period is recognised.
    bool above = false;
    int prompts_in_period = 0;
    for (int step = 0; step < 160; ++step) {
        const int event = pick(0, 9);
        QString what;
        switch (event) {
        case 0:
        case 1: {
            const int count = pick(1, 700);
            rows += model->append_records(records(count));
            what = QStringLiteral("add %1").arg(count);
            break;
        }
        case 2: {
            std::vector<int> view_rows;
            // The bound is drawn anew on each pass, so short lists are likelier and five entries
            // is the most. An empty list is possible too.
            for (int i = 0; i < pick(0, 5) && model->rowCount() > 0; ++i) {
                view_rows.push_back(pick(0, model->rowCount() - 1));
            }
            // The same position can be drawn twice, so the total drops by the number the model
            // reports and not by the length of the list.
            rows -= model->remove_view_rows(view_rows);
            what = QStringLiteral("remove");
            break;
        }
        case 3:
            if (pick(0, 3) == 0) {
                w.clipboard_shared().reset_clipboard_model();
                rows = 0;
                what = QStringLiteral("reset");
            } else {
                // Changes only colours, so the row total and the estimate must come out as before.
                model->set_appearance(QColor::fromHsv(pick(0, 359), 200, 200), QColor(Qt::red));
                what = QStringLiteral("data change");
            }
            break;
        case 4:
        case 5:
            // Steps are also tried at the first and last page. The expected card takes its page
            // from the model afterwards, so this checks that text and buttons agree with the page,
            // not where the step lands.
            w.clipboard_part().clipboard_area().move_page(pick(0, 1) == 0 ? -1 : 1);
            what = QStringLiteral("page step");
            break;
        case 6: {
            // A bulk addition looks after the estimate itself and rebuilds at its end.
            w.clipboard_part().clipboard_area().set_size_tracking_suspended(true);
            const int count = pick(1, 300);
            rows += model->append_records(records(count));
            w.clipboard_part().clipboard_area().set_size_tracking_suspended(false);
            w.clipboard_part().clipboard_area().recalculate_estimated_bytes();
            what = QStringLiteral("suspended add %1").arg(count);
            break;
        }
        default: {
            const QString key = keys.at(pick(0, 2));
            // Each key is moved on from its present state: a queued one is cancelled, an active
            // one finished, an idle one requested.
            if (w.services_shared().heavy_operation_is_queued(key)) {
                w.cancel_queued_heavy_operation(key);
            } else if (w.services_shared().heavy_operation_is_active(key)) {
                w.services_shared().finish_heavy_operation(key);
            } else {
                w.request_heavy_operation(key, key, [] { return true; });
            }
            what = QStringLiteral("queue ") + key;
            break;
        }
        }
        // The coalesced rebuild, then the prompt it may queue.
        for (int pass = 0; pass < 3; ++pass) {
            // Work queued during one pass gets its turn in a later one; comparing sooner could
            // read an estimate not yet rebuilt.
            QCoreApplication::processEvents();
        }
        const QString context = QStringLiteral("step %1 (%2)").arg(step).arg(what);

        std::int64_t fresh = 0;
        // Runs over all stored rows, not just those of the shown page.
        for (std::int64_t row = 0; row < model->total_row_count(); ++row) {
            fresh += model->_record_at(row)->record.estimated_bytes;
        }
        QCOMPARE(model->total_row_count(), rows);
        QVERIFY2(w.clipboard_part().clipboard_area().estimated_bytes() == fresh, qPrintable(context));

        const PlainCard expected =
            plain_card(rows, model->page_index(), w.services_shared().heavy_operation_is_queued(keys[0]),
                       w.services_shared().heavy_operation_is_active(keys[0]),
                       w.services_shared().heavy_operation_is_queued(keys[1]),
                       w.services_shared().heavy_operation_is_active(keys[1]));
        PlainCard shown;
        shown.count = w.clipboard_part().clipboard_area().card().calm_clipboard_count_label->text();
        // isHidden() reports the widget's own state, so it works while the window is not on
        // screen, where isVisible() would be false for everything.
        shown.pager = !w.clipboard_part().clipboard_area().card().calm_clipboard_pager->isHidden();
        shown.page = w.clipboard_part().clipboard_area().card().calm_clipboard_page_label->text();
        shown.previous = w.clipboard_part().clipboard_area().card().calm_clipboard_previous_button->isEnabled();
        shown.next = w.clipboard_part().clipboard_area().card().calm_clipboard_next_button->isEnabled();
        shown.export_text = w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->text();
        shown.export_enabled = w.clipboard_part().clipboard_area().card().calm_clipboard_export_button->isEnabled();
        shown.clear_enabled = w.clipboard_part().clipboard_area().card().calm_clipboard_clear_button->isEnabled();
        QVERIFY2(shown.describe() == expected.describe(),
                 qPrintable(context + QStringLiteral(": shown ") + shown.describe() + QStringLiteral(", expected ") +
                            expected.describe()));
        // Footer and pager take turns: exactly one of them is hidden.
        QCOMPARE(w.clipboard_part().clipboard_area().card().calm_clipboard_table_footer->isHidden(), expected.pager);
        QCOMPARE(w.clipboard_part().clipboard_area().card().clipboard_empty_label->isHidden(), model->rowCount() > 0);

        // Reaching a limit already counts as exceeding it, and either limit is enough.
        const bool exceeded = rows >= CLIPBOARD_WARNING_ROW_LIMIT || fresh >= CLIPBOARD_WARNING_BYTES;
        // Only the change from below to above opens a new period. Prompts of 1, 0, 0 over three
        // steps above a limit pass; a second one is allowed only after a step that ends below both
        // limits.
        if (exceeded && !above) {
            prompts_in_period = 0;
        }
        if (exceeded) {
            prompts_in_period += prompts;
            // At most one is required, so a period without a prompt passes as well.
            QVERIFY2(prompts_in_period <= 1, qPrintable(context));
        } else {
            QVERIFY2(prompts == 0, qPrintable(context));
        }
        above = exceeded;
        // Cleared after the checks, so the next step adds only its own prompts to the period.
        prompts = 0;
        // The titles pile up over the session, and the filtered list equals the full one only if
        // every title contains this text.
        QCOMPARE(titles.filter(QStringLiteral("Large VELDRAN Clipboard")), titles);
    }
    // Leaves no key queued or active before the window is destroyed.
    for (const QString &key : keys) {
        w.cancel_queued_heavy_operation(key);
        w.services_shared().finish_heavy_operation(key);
    }
}

void TestClipboardCardProperty::standard_item_sessions_data()
{
    QTest::addColumn<unsigned>("seed");
    for (const unsigned seed : {3u, 77u, 5150u}) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestClipboardCardProperty::standard_item_sessions()
{
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // Each value with its length as Python's str() writes it, in code points.
    const std::vector<std::pair<QVariant, int>> values = {
        {QVariant(), 0},
        {QVariant(QString()), 0},
        {QVariant(QStringLiteral("")), 0},
        {QVariant(QStringLiteral("left")), 4},
        {QVariant(QString::fromUtf8("a\U0001F600b")), 3},
        {QVariant(0), 1},
        {QVariant(-12), 3},
        {QVariant(1.0), 3},
        {QVariant(2.5), 3},
        {QVariant(true), 4},
        {QVariant(false), 5},
    };
    // Each role of a cell counts by itself, so "left" in all three adds 12. Lengths are not
    // QString sizes: the string with the emoji has four UTF-16 units but counts 3, and true counts
    // 4 as "True".
    const int roles[] = {Qt::DisplayRole, FULL_TOKEN_TEXT_ROLE, Qt::ToolTipRole};

    QStandardItemModel model(0, 6);
    // Replaces all six cells of an existing row and returns its new character count. This raises
    // no rowsInserted, so the caller must rebuild the kept estimate.
    const auto fill_row = [&](int row) {
        int characters = 0;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (pick(0, 4) == 0) {
                // Deletes the item that was there and leaves the cell empty, which adds no
                // characters.
                model.setItem(row, column, nullptr);
                continue;
            }
            auto *item = new QStandardItem;
            for (const int role : roles) {
                const auto &[value, length] = values.at(static_cast<size_t>(pick(0, int(values.size()) - 1)));
                item->setData(value, role);
                if (item->data(role).isValid()) {
                    characters += length;
                }
            }
            model.setItem(row, column, item);
        }
        return characters;
    };

    // What the window keeps: insertions add their rows, anything else rebuilds.
    std::int64_t kept = 0;
    // Connected before the first insertion, so no row is missed. The slot runs inside insertRow(),
    // and last is part of the range.
    connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row) {
            kept += veldran::models::estimated_clipboard_row_bytes(&model, row);
        }
    });
    // Runs parallel to the model: entry i is the character count of row i, so every insertion and
    // removal must be made in both.
    std::vector<int> characters;
    for (int step = 0; step < 200; ++step) {
        switch (pick(0, 4)) {
        case 0:
        case 1: {
            // Rows are filled before they are announced, as an addition gives them.
            const int at = pick(0, model.rowCount());
            QList<QStandardItem *> items;
            int count = 0;
            for (int column = 0; column < 6; ++column) {
                if (pick(0, 4) == 0) {
                    // The null entry holds the column's place, so the items after it stay in their
                    // own columns.
                    items << nullptr;
                    continue;
                }
                auto *item = new QStandardItem;
                for (const int role : roles) {
                    const auto &[value, length] = values.at(static_cast<size_t>(pick(0, int(values.size()) - 1)));
                    item->setData(value, role);
                    if (item->data(role).isValid()) {
                        count += length;
                    }
                }
                items << item;
            }
            // The slot above has added this row to the estimate by the time the call returns;
            // adding it here as well would count it twice.
            model.insertRow(at, items);
            characters.insert(characters.begin() + at, count);
            break;
        }
        case 2:
            // An empty model would make the range 0 to -1, which the distribution does not accept.
            if (model.rowCount() > 0) {
                const int at = pick(0, model.rowCount() - 1);
                model.removeRow(at);
                characters.erase(characters.begin() + at);
                kept = veldran::models::estimated_clipboard_bytes(&model);
            }
            break;
        case 3:
            if (model.rowCount() > 0) {
                const int at = pick(0, model.rowCount() - 1);
                characters.at(static_cast<size_t>(at)) = fill_row(at);
                kept = veldran::models::estimated_clipboard_bytes(&model);
            }
            break;
        default:
            if (pick(0, 5) == 0) {
                // With no rows this changes nothing, and the estimate is rebuilt to 0.
                model.removeRows(0, model.rowCount());
                characters.clear();
                kept = veldran::models::estimated_clipboard_bytes(&model);
            }
            break;
        }
        std::int64_t fresh = 0;
        for (const int count : characters) {
            // A row costs the fixed overhead plus two bytes per character: 12 characters add 24
            // bytes, and six empty cells leave the overhead alone.
            fresh += CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES + 2 * count;
        }
        // Checks the running total, where an error from an insertion would stay until the next
        // rebuild. The comparison after it checks the full rebuild against the same plain count.
        QVERIFY2(kept == fresh,
                 qPrintable(QStringLiteral("step %1: kept %2, fresh %3").arg(step).arg(kept).arg(fresh)));
        QCOMPARE(veldran::models::estimated_clipboard_bytes(&model), fresh);
        QCOMPARE(veldran::models::clipboard_row_count(&model), std::int64_t(characters.size()));
        const veldran::models::ClipboardPaging paging = veldran::models::clipboard_paging(&model);
        // A standard item model is expected to report a single page and no page text even when it
        // has rows, unlike the card in the window.
        QCOMPARE(paging.page_count, 1);
        QCOMPARE(veldran::models::clipboard_page_text(paging), QString());
    }
}

QTEST_MAIN(TestClipboardCardProperty)
#include "test_clipboard_card_property.moc"
