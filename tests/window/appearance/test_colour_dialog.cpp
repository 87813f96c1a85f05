/*
 * Tests how a QColorDialog is rearranged for picking an accent colour, and how its lower widgets
 * are then lined up. One group of tests runs configure_accent_colour_dialog on a real, non-native
 * dialog and inspects labels, buttons, colour grids, stored colours and the deferred alignment.
 * The other group builds AlignmentFixture, a plain widget with fixed geometry, and calls the
 * alignment directly, so expected positions are exact pixel numbers. Both groups reach the spacer
 * and the grids through dynamic properties set on the dialog, so those property names must match
 * the ones the alignment reads. Qt's standard and custom colour tables and the window preferences
 * outlive a single test, so tests that depend on them set their own starting values.
 */
#include "appearance_test_support.h"
#include "window/appearance/appearance_part.h"

#include "widgets/round_colour_well_grid.h"
#include "window/appearance/appearance_area.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QtTest>

using veldran::test::window_with;

// Stand-ins for Qt's private colour dialog widgets, which the alignment recognises by their
// class names only; they let a fixture put every measured edge where a case needs it.
class QColorShower : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// Q_OBJECT is what makes metaObject()->className() return this class's name; without it the lookup
// would see "QWidget" and miss the widget.
class QColorShowLabel : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

namespace {

// The text is taken by value because remove() edits the string in place. Stripping the ampersands
// lets a button be found whether or not its text carries a keyboard mnemonic.
QString without_mnemonics(QString text) { return text.remove(QLatin1Char('&')); }

// Returns the first button whose text matches once mnemonics are stripped, or null, so callers
// check the result before using it.
QPushButton *button_named(const QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (without_mnemonics(button->text()) == text) {
            return button;
        }
    }
    return nullptr;
}

// The property holds a QObject pointer, so it is read as one and then cast. An unset property
// gives a null pointer, and the cast passes that null on.
QWidget *grid_on(const QWidget *dialog, const char *name)
{
    return qobject_cast<QWidget *>(dialog->property(name).value<QObject *>());
}

// Maps into dialog coordinates so that widgets with different parents can be compared. The dialog
// must be an ancestor of the widget, as mapTo() requires.
int top_in(const QWidget *dialog, const QWidget *widget) { return widget->mapTo(dialog, QPoint(0, 0)).y(); }

// The colour a click on the grid's well makes the dialog's current colour.
QString chosen_colour(QColorDialog &dialog, QWidget *grid_widget, int index)
{
    auto *grid = qobject_cast<RoundColourWellGrid *>(grid_widget);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->swatch_rect(index).center().toPoint());
    return dialog.currentColor().name();
}

// The dialog-like fixture of the alignment: absolutely placed widgets, a colour shower
// whose grid puts the hex field at the bottom of a 100-pixel cell, and the spacer column.
struct AlignmentFixture {
    // Declared first because the members below are constructed with it as their parent, and
    // members are initialised in declaration order. The dialog deletes its child widgets, so the
    // raw pointers here own nothing.
    QWidget dialog;
    QLabel *custom_label = new QLabel(QStringLiteral("Custom c&olours"), &dialog);
    QColorShowLabel *preview = new QColorShowLabel(&dialog);
    QColorShower *shower = new QColorShower(&dialog);
    QGridLayout *shower_grid = new QGridLayout(shower);
    QLineEdit *hex_field = new QLineEdit(shower);
    QPushButton *clear_button = new QPushButton(QStringLiteral("Clear Custom Colours"), &dialog);
    QWidget *custom_grid = new QWidget(&dialog);
    QWidget *add_parent = new QWidget(&dialog);
    QPushButton *add_button = new QPushButton(QStringLiteral("Add to Custom Colours"), add_parent);
    QWidget *column = new QWidget(&dialog);
    QVBoxLayout *column_layout = new QVBoxLayout(column);
    // Created in the constructor, where the height is known; column_layout owns it once it has
    // been added.
    QSpacerItem *spacer = nullptr;

    explicit AlignmentFixture(int spacer_height = 0)
    {
        dialog.setGeometry(0, 0, 600, 600);
        // The shower starts at the dialog's top and is 100 high, so with the field aligned to the
        // bottom of its cell, the hex field's bottom is 100 minus the grid's bottom margin.
        shower->setGeometry(0, 0, 200, 100);
        shower_grid->addWidget(hex_field, 0, 0);
        hex_field->setFixedHeight(20);
        spacer = new QSpacerItem(0, spacer_height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column_layout->addItem(spacer);
        column->setGeometry(300, 0, 100, 300);
        // Preview and custom label both start at y 100, so a test that moves neither leaves the
        // spacer with no difference to take up.
        preview->setGeometry(300, 100, 50, 50);
        custom_label->setGeometry(400, 100, 100, 20);
        // The Add button's parent sits at y 50, so its position within the parent differs from its
        // position in the dialog: a dialog top of 220 means a local y of 170. This exposes a
        // mix-up of the two coordinate systems.
        add_parent->setGeometry(250, 50, 200, 400);
        add_button->setGeometry(7, 0, 150, 20);
        custom_grid->setGeometry(250, 150, 150, 50);  // bottom at 200
        // QSpacerItem is not a QObject, so it travels as void* and has to be read back as void*.
        // The layout and the grid travel as QObject pointers.
        dialog.setProperty("_veldran_custom_alignment_spacer", QVariant::fromValue<void *>(spacer));
        dialog.setProperty("_veldran_custom_alignment_layout", QVariant::fromValue<QObject *>(column_layout));
        dialog.setProperty("_veldran_custom_colour_grid", QVariant::fromValue<QObject *>(custom_grid));
    }

    void set_shower_bottom_margin(int margin)
    {
        // The other three margins are set to 0 so that the style's defaults do not shrink the
        // cell. The alignment call comes after this, and the hex positions the tests expect rely
        // on it.
        shower_grid->setContentsMargins(0, 0, 0, margin);
        AppearanceArea::align_accent_colour_dialog_bottoms(&dialog);
    }
    // The bottom is top plus height, the first row below the widget, and not QRect::bottom(),
    // which is one less.
    int hex_bottom() const { return top_in(&dialog, hex_field) + hex_field->height(); }
    void place_clear_button(int top, int height = 20) { clear_button->setGeometry(450, top, 120, height); }
};

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row.
class TestColourDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void arranged_dialog_data();
    void arranged_dialog();
    void grids_show_the_tables_in_slot_order();
    void add_and_clear_buttons();
    void deferred_alignment_holds();
    void a_dialog_deleted_before_the_timer_is_harmless();

    void layout_search();
    void label_and_preview_tops_data();
    void label_and_preview_tops();
    void hex_bottom_and_clear_bottom_data();
    void hex_bottom_and_clear_bottom();
    void add_button_between_grid_and_clear_data();
    void add_button_between_grid_and_clear();
    void a_missing_hex_field_ends_before_the_add_button();

private:
    // A member, so that the directory lasts through the whole run; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir config_home_;
};

void TestColourDialog::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
}

// Each row gives a mode with the text colours expected for enabled and disabled buttons.
void TestColourDialog::arranged_dialog_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("disabled");

    QTest::newRow("dark") << "dark"
                          << "#f7f7f8"
                          << "#9ca1aa";
    QTest::newRow("light") << "light"
                           << "#202124"
                           << "#a4a8b0";
}

void TestColourDialog::arranged_dialog()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, disabled);
    // Compared with endsWith below, so these rules must come last in the button's style sheet,
    // including the leading newline, while whatever precedes them is left open.
    const QString rules = QStringLiteral("\nQPushButton { color: ") + text +
                          QStringLiteral("; }\nQPushButton:disabled { color: ") + disabled + QStringLiteral("; }");

    const auto window = window_with(mode);
    QColorDialog dialog;
    // Keeps the dialog built from Qt's own widgets; a platform dialog would offer no child widgets
    // to relabel or replace.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(&dialog);

    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        labels << label->text();
    }
    QVERIFY(labels.contains(QStringLiteral("Basic colours")));
    QVERIFY(labels.contains(QStringLiteral("Custom colours")));
    QVERIFY(labels.contains(QStringLiteral("HEX:")));
    QVERIFY(!labels.contains(QStringLiteral("&Basic colors")));
    // A text the table lacks keeps its mnemonic.
    QVERIFY(labels.contains(QStringLiteral("&Red:")));

    // QWellArray is private to Qt, so it can only be recognised by class name. The count is
    // checked as well, because the loop alone would pass if no widget had that name.
    int wells = 0;
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        if (qstrcmp(widget->metaObject()->className(), "QWellArray") == 0) {
            ++wells;
            QVERIFY(widget->isHidden());
        }
    }
    QCOMPARE(wells, 2);
    QVERIFY(grid_on(&dialog, "_veldran_basic_colour_grid") != nullptr);
    QVERIFY(grid_on(&dialog, "_veldran_custom_colour_grid") != nullptr);
    QVERIFY(dialog.property("_veldran_hex_field_controller").value<QObject *>() != nullptr);

    // This button keeps Qt's own wording and is looked up by it.
    QPushButton *screen = button_named(&dialog, QStringLiteral("Pick Screen Color"));
    QVERIFY(screen != nullptr);
    QVERIFY(screen->isHidden());
    QVERIFY(!screen->isEnabled());

    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        const QString label = without_mnemonics(button->text());
        // These two buttons have their own object name and background colours; the remaining
        // buttons, the hidden screen picker among them, must end with the plain text rules.
        if (label == QLatin1String("Add to Custom Colours") || label == QLatin1String("Clear Custom Colours")) {
            QCOMPARE(button->objectName(), QStringLiteral("accentColourUtilityButton"));
            QVERIFY(button->styleSheet().contains(QStringLiteral("background-color: #626262")));
            QVERIFY(button->styleSheet().contains(QStringLiteral(":disabled { background-color: #4E4E4E")));
        } else {
            QVERIFY2(button->styleSheet().endsWith(rules), qPrintable(label));
        }
        // The palette must agree with the style sheet. Each colour group is sampled through a
        // different role, so setting only ButtonText would not be enough.
        QCOMPARE(button->palette().color(QPalette::Active, QPalette::ButtonText), QColor(text));
        QCOMPARE(button->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(text));
        QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::Text), QColor(disabled));
    }

    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        if (qstrcmp(widget->metaObject()->className(), "QColorPicker") == 0) {
            QCOMPARE(widget->styleSheet(), QStringLiteral("border: 0px; outline: none; margin: 0px; padding: 0px;"));
            QCOMPARE(widget->palette().color(QPalette::Inactive, QPalette::Shadow), QColor(Qt::transparent));
        }
    }
}

// Qt numbers its colour tables down the columns, while the grids number their wells along the
// rows. With 6 rows of basic colours, the entry is column * 6 + row: well 1 is row 0, column 1,
// hence entry 6, and well 47 is 7 * 6 + 5 = 47. The custom table has 2 rows, so well 1 shows entry
// 2 and well 8 shows entry 1.
void TestColourDialog::grids_show_the_tables_in_slot_order()
{
    const auto window = window_with(QStringLiteral("dark"));
    for (int entry = 0; entry < 48; ++entry) {
        // The red channel carries the entry number and green tells the two tables apart, so a
        // clicked colour names exactly the slot it came from.
        QColorDialog::setStandardColor(entry, QColor(entry, 1, 1));
    }
    for (int entry = 0; entry < QColorDialog::customCount(); ++entry) {
        QColorDialog::setCustomColor(entry, QColor(entry, 2, 2));
    }
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(&dialog);
    dialog.show();
    // The clicks below aim at well positions, so the dialog has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QWidget *basic = grid_on(&dialog, "_veldran_basic_colour_grid");
    QWidget *custom = grid_on(&dialog, "_veldran_custom_colour_grid");
    QVERIFY(basic->isVisible());
    QCOMPARE(chosen_colour(dialog, basic, 1), QColor(6, 1, 1).name());    // row 0, column 1
    QCOMPARE(chosen_colour(dialog, basic, 8), QColor(1, 1, 1).name());    // row 1, column 0
    QCOMPARE(chosen_colour(dialog, basic, 47), QColor(47, 1, 1).name());  // row 5, column 7
    QCOMPARE(chosen_colour(dialog, custom, 1), QColor(2, 2, 2).name());
    QCOMPARE(chosen_colour(dialog, custom, 8), QColor(1, 2, 2).name());
}

void TestColourDialog::add_and_clear_buttons()
{
    const auto window = window_with(QStringLiteral("dark"));
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(&dialog);

    QPushButton *add = button_named(&dialog, QStringLiteral("Add to Custom Colours"));
    QPushButton *clear = button_named(&dialog, QStringLiteral("Clear Custom Colours"));
    QVERIFY(add != nullptr);
    QVERIFY(clear != nullptr);
    QCOMPARE(clear->toolTip(), QStringLiteral("Remove all saved custom colours"));
    const auto found = AppearanceArea::find_layout_containing_widget(dialog.layout(), add);
    QVERIFY(found);
    auto *box = qobject_cast<QBoxLayout *>(found->first);
    const int index = found->second;
    // The item before the Add button is read next, so the button must not be first in its box. The
    // expected order is alignment spacer, Add, an 8-pixel gap, Clear.
    QVERIFY(index >= 1);
    QCOMPARE(static_cast<void *>(box->itemAt(index - 1)->spacerItem()),
             dialog.property("_veldran_custom_alignment_spacer").value<void *>());
    // Still 0 because no event loop turn has run since the dialog was configured; this check has
    // to stay ahead of the QTRY_VERIFY below, which processes events.
    QCOMPARE(box->itemAt(index - 1)->sizeHint().height(), 0);
    QCOMPARE(box->itemAt(index + 1)->sizeHint().height(), 8);
    QCOMPARE(box->itemAt(index + 2)->widget(), clear);

    // Add: the dialog stores the colour first, the store follows on the next turn.
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        // Gives the static custom table a known state, since an earlier test may have filled it.
        QColorDialog::setCustomColor(slot, Qt::white);
    }
    dialog.setCurrentColor(QColor(QStringLiteral("#13579b")));
    add->click();
    // Must directly follow the click, before any events are processed, or it could no longer show
    // that storing is deferred.
    QVERIFY(!Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
    QTRY_VERIFY(Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
    // The colour was set in lower case but is stored in upper case, and this list search is
    // case-sensitive.
    QVERIFY(Main::window_preferences()
                ->value(Main::APPEARANCE_CUSTOM_COLOURS_KEY)
                .toStringList()
                .contains(QStringLiteral("#13579B")));

    // Clear: at once.
    clear->click();
    // A plain check without waiting, as clearing has to remove the key within the click itself.
    QVERIFY(!Main::window_preferences()->contains(Main::APPEARANCE_CUSTOM_COLOURS_KEY));
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        QCOMPARE(QColorDialog::customColor(slot), QColor(Qt::white));
    }
}

void TestColourDialog::deferred_alignment_holds()
{
    const auto window = window_with(QStringLiteral("light"));
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(&dialog);
    QPushButton *add = button_named(&dialog, QStringLiteral("Add to Custom Colours"));
    // Record the add button's top the moment the deferred step has moved it.
    std::optional<int> add_top;
    // Queued after configure_accent_colour_dialog has queued its own step, so it runs behind it.
    // The position is kept here because a later layout pass may place the button again.
    QTimer::singleShot(0, &dialog, [&] { add_top = top_in(&dialog, add); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(add_top.has_value());

    QWidget *shower = nullptr;
    QWidget *preview = nullptr;
    QLabel *custom_label = nullptr;
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        const QByteArray name = widget->metaObject()->className();
        if (name == "QColorShower" && shower == nullptr) {
            shower = widget;
        } else if (name == "QColorShowLabel" && preview == nullptr) {
            preview = widget;
        } else if (auto *label = qobject_cast<QLabel *>(widget);
                   label != nullptr && label->text() == QLatin1String("Custom colours")) {
            custom_label = label;
        }
    }
    QVERIFY(shower && preview && custom_label);
    auto *grid = qobject_cast<QGridLayout *>(shower->layout());
    QLineEdit *hex = nullptr;
    QLabel *hex_label = nullptr;
    for (QWidget *widget : shower->findChildren<QWidget *>()) {
        // findChildren also returns the line edits inside the spin boxes. Requiring the shower
        // itself as the parent picks out the hex field.
        if (qobject_cast<QLineEdit *>(widget) != nullptr && widget->parentWidget() == shower && hex == nullptr) {
            hex = qobject_cast<QLineEdit *>(widget);
        } else if (auto *label = qobject_cast<QLabel *>(widget); label != nullptr && label->text() == "HEX:") {
            hex_label = label;
        }
    }
    QVERIFY(hex && hex_label);
    // Bottom alignment ties the field's lower edge to the end of its cell, so changing the grid's
    // bottom margin moves it.
    QCOMPARE(grid->itemAt(grid->indexOf(hex))->alignment(), Qt::AlignBottom);
    QCOMPARE(grid->itemAt(grid->indexOf(hex_label))->alignment(), Qt::AlignLeft | Qt::AlignBottom);

    // The spacer took up the difference, unless the label was already above the preview
    // and the spacer could give no more.
    auto *spacer = static_cast<QSpacerItem *>(dialog.property("_veldran_custom_alignment_spacer").value<void *>());
    // Positive means the label is lower than the preview. A negative value is accepted only with
    // the spacer at 0, since it cannot shrink further.
    const int difference = top_in(&dialog, custom_label) - top_in(&dialog, preview);
    QVERIFY(difference == 0 || (difference < 0 && spacer->sizeHint().height() == 0));
    // The hex field comes down to the Clear button, unless the margin ran out first.
    QPushButton *clear = button_named(&dialog, QStringLiteral("Clear Custom Colours"));
    const int hex_bottom = top_in(&dialog, hex) + hex->height();
    const int clear_bottom = top_in(&dialog, clear) + clear->height();
    QVERIFY(clear_bottom <= hex_bottom || grid->contentsMargins().bottom() == 0);
    // The Add button midway between the custom grid and the Clear button.
    QWidget *custom = grid_on(&dialog, "_veldran_custom_colour_grid");
    const int grid_bottom = top_in(&dialog, custom) + custom->height();
    // The top that leaves equal gaps above and below the button. Dividing by 2.0 keeps a half
    // pixel, and as widget positions are whole numbers, the result may be off by up to 0.5.
    const double middle = (grid_bottom + top_in(&dialog, clear) - add->height()) / 2.0;
    QVERIFY2(std::abs(*add_top - middle) <= 0.5, qPrintable(QString::number(*add_top) + " " + QString::number(middle)));
}

void TestColourDialog::a_dialog_deleted_before_the_timer_is_harmless()
{
    const auto window = window_with(QStringLiteral("dark"));
    QPointer<QColorDialog> dialog = new QColorDialog;
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    window->appearance_part().appearance_area().configure_accent_colour_dialog(dialog);
    // Deleted before control returns to the event loop, so the step queued by configuring is still
    // pending. Processing events afterwards gives it the chance to run; the real test is that this
    // passes without touching the deleted dialog.
    delete dialog;
    QCoreApplication::processEvents();
    QTest::qWait(10);
    QVERIFY(dialog.isNull());
}

// The search descends from outer through middle to inner and returns the layout that directly
// holds the widget, with the item's index there.
void TestColourDialog::layout_search()
{
    QWidget host;
    auto *outer = new QVBoxLayout(&host);
    auto *first = new QLabel(&host);
    outer->addWidget(first);
    auto *middle = new QHBoxLayout;
    outer->addLayout(middle);
    auto *inner = new QVBoxLayout;
    middle->addWidget(new QLabel(&host));
    middle->addLayout(inner);
    auto *target = new QLabel(&host);
    // The spacing takes index 0, so the target must be reported at 1: spacers count as items.
    inner->addSpacing(4);
    inner->addWidget(target);
    // A widget inside another widget's own layout is not searched.
    auto *nested_host = new QWidget(&host);
    outer->addWidget(nested_host);
    auto *hidden_away = new QLabel(nested_host);
    (new QVBoxLayout(nested_host))->addWidget(hidden_away);

    const auto found = AppearanceArea::find_layout_containing_widget(outer, target);
    QVERIFY(found);
    QCOMPARE(found->first, static_cast<QLayout *>(inner));
    QCOMPARE(found->second, 1);
    QCOMPARE(AppearanceArea::find_layout_containing_widget(outer, first)->second, 0);
    QVERIFY(!AppearanceArea::find_layout_containing_widget(outer, hidden_away));
}

// The expected height is the spacer's height plus the label's offset, but at least 0: 0 + 10 = 10,
// 4 - 10 gives 0, 4 - 3 = 1 and 4 + 0 = 4.
void TestColourDialog::label_and_preview_tops_data()
{
    QTest::addColumn<int>("label_offset");  // the label's top below the preview's
    QTest::addColumn<int>("spacer_height");
    QTest::addColumn<int>("expected");

    QTest::newRow("label below") << 10 << 0 << 10;
    QTest::newRow("label above, never negative") << -10 << 4 << 0;
    QTest::newRow("label above, spacer shrinks") << -3 << 4 << 1;
    QTest::newRow("level") << 0 << 4 << 4;
}

void TestColourDialog::label_and_preview_tops()
{
    QFETCH(int, label_offset);
    QFETCH(int, spacer_height);
    QFETCH(int, expected);

    AlignmentFixture fixture(spacer_height);
    fixture.custom_label->setText(QStringLiteral("Custom colours"));
    fixture.custom_label->move(400, 100 + label_offset);
    fixture.place_clear_button(400);
    // Called directly, so the result can be checked without running the event loop.
    AppearanceArea::synchronize_accent_colour_dialog_bottoms(&fixture.dialog);
    QCOMPARE(fixture.spacer->sizeHint().height(), expected);
    // Resizing a spacer with changeSize() falls back to a Minimum policy unless one is passed, and
    // that would let the layout stretch it beyond the computed height.
    QCOMPARE(fixture.spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // "Custom colors" is Qt's text, not ours: nothing to line up.
    AlignmentFixture untouched(spacer_height);
    untouched.custom_label->setText(QStringLiteral("Custom colors"));
    untouched.custom_label->move(400, 100 + label_offset);
    AppearanceArea::synchronize_accent_colour_dialog_bottoms(&untouched.dialog);
    QCOMPARE(untouched.spacer->sizeHint().height(), spacer_height);
}

// The margin gives up as many pixels as the Clear button's bottom lies below the hex field's, down
// to 0. A Clear button that is level or higher leaves it unchanged, so the field is not raised.
void TestColourDialog::hex_bottom_and_clear_bottom_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("clear_below");  // the Clear button's bottom below the hex field's
    QTest::addColumn<int>("expected");

    QTest::newRow("12 less 10") << 12 << 10 << 2;
    QTest::newRow("6 never below 0") << 6 << 10 << 0;
    QTest::newRow("clear level") << 12 << 0 << 12;
    QTest::newRow("clear above") << 12 << -5 << 12;
    QTest::newRow("no margin to give") << 0 << 10 << 0;
}

void TestColourDialog::hex_bottom_and_clear_bottom()
{
    QFETCH(int, margin);
    QFETCH(int, clear_below);
    QFETCH(int, expected);

    AlignmentFixture fixture;
    fixture.set_shower_bottom_margin(margin);
    // Confirms the starting position before the button is placed relative to it; with a margin of
    // 12 the field ends at 88.
    QCOMPARE(fixture.hex_bottom(), 100 - margin);
    // Subtracting the button's height of 20 turns the wanted bottom into a top. In the first row,
    // 88 + 10 - 20 = 78, so the button ends at 98, and a margin of 2 brings the field to 98 too.
    fixture.place_clear_button(fixture.hex_bottom() + clear_below - 20);
    AppearanceArea::synchronize_accent_colour_dialog_bottoms(&fixture.dialog);
    QCOMPARE(fixture.shower_grid->contentsMargins().bottom(), expected);
    // No events run in between, so the new margin must already have moved the field by the time
    // the call returns.
    QCOMPARE(fixture.hex_bottom(), 100 - expected);
}

// The custom grid ends at 200 and the Add button is 20 high, so the top is (200 + clear_top - 20)
// / 2. For 261 that is 220.5, for 263 it is 221.5 and for 250 it is 215. The two halves round to
// the even neighbours 220 and 222, which neither truncating nor rounding up would produce for
// both.
void TestColourDialog::add_button_between_grid_and_clear_data()
{
    QTest::addColumn<int>("clear_top");
    QTest::addColumn<int>("expected");

    QTest::newRow("220.5 to even") << 261 << 220;
    QTest::newRow("221.5 to even") << 263 << 222;
    QTest::newRow("whole") << 250 << 215;
}

void TestColourDialog::add_button_between_grid_and_clear()
{
    QFETCH(int, clear_top);
    QFETCH(int, expected);

    AlignmentFixture fixture;
    // With no margin to give, the hex field stays put and only the Add button's move is under
    // test.
    fixture.set_shower_bottom_margin(0);
    fixture.add_button->setFixedHeight(20);
    fixture.place_clear_button(clear_top);
    AppearanceArea::synchronize_accent_colour_dialog_bottoms(&fixture.dialog);
    QCOMPARE(top_in(&fixture.dialog, fixture.add_button), expected);
    // The move is vertical only, so the button's x within its parent has to survive.
    QCOMPARE(fixture.add_button->x(), 7);
}

void TestColourDialog::a_missing_hex_field_ends_before_the_add_button()
{
    AlignmentFixture fixture;
    fixture.set_shower_bottom_margin(0);
    // The fixture's pointer dangles from here on, so neither hex_bottom() nor
    // set_shower_bottom_margin() may be used as if the field still existed.
    delete fixture.hex_field;
    fixture.place_clear_button(261);
    AppearanceArea::synchronize_accent_colour_dialog_bottoms(&fixture.dialog);
    // The Clear button at 261 would otherwise put the Add button at 220; 50 is its untouched
    // starting top, showing that the alignment stopped before that step.
    QCOMPARE(top_in(&fixture.dialog, fixture.add_button), 50);
}

// Supplies main() with an application object and runs the tests. The moc include after it is
// needed because the Q_OBJECT classes are defined in this source file rather than in a header.
QTEST_MAIN(TestColourDialog)
#include "test_colour_dialog.moc"
