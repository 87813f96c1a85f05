/*
 * Checks the parts of keyboard navigation: which widgets count as Tab stops, in what visual order
 * they come, how the focus steps along a route and how a row of buttons shares one stop. Helpers
 * place widgets at exact points and turn lists into strings of object names, so an expected order
 * reads as plain text. Data tables pin down the rules one by one. The last test joins them: it
 * grows seeded random widget trees, compares the route with a separate count of usable controls
 * and walks it with Tab and Backtab through RouteRoot.
 */
#include "shell/keyboard_navigation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace veldran::shell;

namespace {

// A region whose Tab route is its visually ordered candidates, as the main window's is.
class RouteRoot : public QWidget {
public:
    int tab_calls = 0;

    // Qt calls this for Tab and Backtab, and a child's default version passes the call up to its
    // parent, so a key pressed in a nested control ends up here. The candidates are gathered on
    // each call, so widgets count in their present state. The result is false when nothing can
    // take the focus.
    bool focusNextPrevChild(bool next) override
    {
        ++tab_calls;
        return _move_keyboard_focus(this, _keyboard_focus_candidates(this), next);
    }
};

// Records the reason of every focus gain of the widgets it watches.
class FocusReasons : public QObject {
public:
    QList<Qt::FocusReason> reasons;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type has to be checked before the cast, since other events are not QFocusEvent
        // objects. The event is passed on, so watching does not change the focus.
        if (event->type() == QEvent::FocusIn) {
            reasons << static_cast<QFocusEvent *>(event)->reason();
        }
        return QObject::eventFilter(watched, event);
    }
};

// A 10 × 10 button whose centre lies at (x, y) of its parent.
QPushButton *button_centred_at(QWidget *parent, const QPoint &centre, const QString &name)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    // The buttons share one size, so the distances between them equal those between the given
    // centres, which the row tests need to the pixel. A centre of (50, 100) gives the corner (45,
    // 95).
    button->setGeometry(centre.x() - 5, centre.y() - 5, 10, 10);
    return button;
}

QString names(const WidgetList &widgets)
{
    QStringList out;
    for (const auto &widget : widgets) {
        // A null entry is printed, not dereferenced, so a list that kept one fails the comparison
        // with readable text.
        out << (widget.isNull() ? QStringLiteral("null") : widget->objectName());
    }
    return out.join(QLatin1Char(' '));
}

// Takes plain pointers, so a test can mix widget classes and nullptr in one braced list.
WidgetList list_of(std::initializer_list<QWidget *> widgets)
{
    WidgetList out;
    for (QWidget *widget : widgets) {
        out.append(widget);
    }
    return out;
}

void show_active(QWidget &window)
{
    window.show();
    window.activateWindow();
    // A failed wait is recorded and returns from this helper, not from the test that called it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

class TestKeyboardNavigation : public QObject {
    Q_OBJECT

private slots:
    void widget_is_inside();
    void visual_order_data();
    void visual_order();
    void visual_order_drops_unusable_and_repeated_entries();
    void candidates_collapse_exclusive_groups_data();
    void candidates_collapse_exclusive_groups();
    void candidates_classes_and_containers();
    void move_focus_data();
    void move_focus();
    void move_focus_reason_and_empty_route();
    void roving_focus_data();
    void roving_focus();
    void tab_route_on_random_trees_data();
    void tab_route_on_random_trees();
};

// Inside means on the parent chain, the widget itself included: leaf reaches root by way of
// middle. The relation runs one way, and null on either side gives false.
void TestKeyboardNavigation::widget_is_inside()
{
    QWidget root;
    auto *middle = new QWidget(&root);
    auto *leaf = new QPushButton(middle);
    QWidget other;
    QVERIFY(_keyboard_widget_is_inside(&root, &root));
    QVERIFY(_keyboard_widget_is_inside(leaf, &root));
    QVERIFY(_keyboard_widget_is_inside(leaf, middle));
    QVERIFY(!_keyboard_widget_is_inside(middle, leaf));
    QVERIFY(!_keyboard_widget_is_inside(leaf, &other));
    QVERIFY(!_keyboard_widget_is_inside(nullptr, &root));
    QVERIFY(!_keyboard_widget_is_inside(leaf, nullptr));
}

void TestKeyboardNavigation::visual_order_data()
{
    // Centres as (x, y); widgets are named A, B, C... in input order.
    QTest::addColumn<QList<QPoint>>("centres");
    QTest::addColumn<QString>("expected");
    // By height: A at 100 opens a row; B at 108 is 8 away and joins, which makes the mean 104; C
    // at 121 is 17 from that mean and D at 140 is 19 from C, so both open rows. Within the first
    // row x decides, 10 before 50, hence B A.
    QTest::newRow("worked example: B joins A's row, C and D open rows")
        << QList<QPoint>{{50, 100}, {10, 108}, {30, 121}, {5, 140}} << QStringLiteral("B A C D");
    // A and B have a mean of 106, and 124 is 18 away from it. Measured from the last member, 112,
    // it would be 12 away and join, so this case rules that comparison out.
    QTest::newRow("100, 112, 124: exactly 12 joins, 124 opens a second row")
        << QList<QPoint>{{30, 100}, {20, 112}, {10, 124}} << QStringLiteral("B A C");
    // The mean is 106 again, and 118 is exactly 12 away, so C joins and the row is sorted by x.
    // Measured from the first member, 100, it would be 18 away and open a row.
    QTest::newRow("100, 112, 118: one row by the running mean although 18 apart")
        << QList<QPoint>{{30, 100}, {20, 112}, {10, 118}} << QStringLiteral("C B A");
    QTest::newRow("100, 113: 13 apart opens a row") << QList<QPoint>{{30, 100}, {10, 113}} << QStringLiteral("A B");
    // Position cannot tell these apart, so the sorting has to be stable.
    QTest::newRow("identical centres keep the input order")
        << QList<QPoint>{{40, 40}, {40, 40}, {40, 40}} << QStringLiteral("A B C");
}

void TestKeyboardNavigation::visual_order()
{
    QFETCH(QList<QPoint>, centres);
    QFETCH(QString, expected);
    // The root is not shown, so visibility has to be judged relative to it; a plain isVisible()
    // would drop all the buttons.
    QWidget root;
    root.resize(400, 400);
    WidgetList input;
    for (int i = 0; i < centres.size(); ++i) {
        input.append(button_centred_at(&root, centres.at(i), QString(QChar('A' + i))));
    }
    QCOMPARE(names(_visual_keyboard_order(&root, input)), expected);
}

void TestKeyboardNavigation::visual_order_drops_unusable_and_repeated_entries()
{
    QWidget root;
    root.resize(400, 200);
    auto *a = button_centred_at(&root, {10, 10}, QStringLiteral("A"));
    auto *disabled = button_centred_at(&root, {20, 10}, QStringLiteral("disabled"));
    disabled->setEnabled(false);
    auto *hidden = button_centred_at(&root, {30, 10}, QStringLiteral("hidden"));
    hidden->hide();
    auto *no_tab = button_centred_at(&root, {40, 10}, QStringLiteral("clickOnly"));
    // ClickFocus lacks the Tab bit: the button can take the focus but is no Tab stop.
    no_tab->setFocusPolicy(Qt::ClickFocus);
    auto *container = new QWidget(&root);
    container->setGeometry(0, 50, 100, 50);
    // Not hidden itself; it drops out because its container is.
    auto *inside_hidden = button_centred_at(container, {10, 10}, QStringLiteral("insideHidden"));
    container->hide();
    auto *b = button_centred_at(&root, {50, 10}, QStringLiteral("B"));
    QPointer<QWidget> destroyed = button_centred_at(&root, {60, 10}, QStringLiteral("gone"));
    // b stands before a and both occur twice, so the result "A B" also shows the sorting by x and
    // the removal of repeats.
    WidgetList input = list_of({b, nullptr, a, disabled, hidden, no_tab, inside_hidden, b, a});
    input.append(destroyed);
    // The list entries are guarded pointers, so deleting the widget after it was added turns its
    // entry into null.
    delete destroyed.data();
    QCOMPARE(names(_visual_keyboard_order(&root, input)), QStringLiteral("A B"));
}

void TestKeyboardNavigation::candidates_collapse_exclusive_groups_data()
{
    QTest::addColumn<bool>("exclusive");
    // Counts from 1, so 2 checks R2; 0 checks none.
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("checked_disabled");
    QTest::addColumn<QString>("expected");
    // Three radios at x = 10, 20, 30 added to the group in the order R3, R1, R2.
    QTest::newRow("second checked: only it") << true << 2 << false << QStringLiteral("R2 after");
    // R3 wins although R1 lies further left: with nothing checked, the order in which buttons
    // joined the group counts, not the screen.
    QTest::newRow("none checked: first in the group's order") << true << 0 << false << QStringLiteral("R3 after");
    QTest::newRow("non-exclusive group: all") << false << 2 << false << QStringLiteral("R1 R2 R3 after");
    // The group does not fall back to one of its enabled radios.
    QTest::newRow("checked but disabled: the group has no stop") << true << 2 << true << QStringLiteral("after");
}

void TestKeyboardNavigation::candidates_collapse_exclusive_groups()
{
    QFETCH(bool, exclusive);
    QFETCH(int, checked);
    QFETCH(bool, checked_disabled);
    QFETCH(QString, expected);
    QWidget root;
    root.resize(300, 100);
    QList<QRadioButton *> radios;
    for (int i = 1; i <= 3; ++i) {
        auto *radio = new QRadioButton(&root);
        radio->setObjectName(QStringLiteral("R%1").arg(i));
        radio->setGeometry(10 * i, 10, 8, 8);
        radios << radio;
    }
    auto *group = new QButtonGroup(&root);
    group->setExclusive(exclusive);
    group->addButton(radios.at(2));
    group->addButton(radios.at(0));
    group->addButton(radios.at(1));
    if (checked > 0) {
        radios.at(checked - 1)->setChecked(true);
        radios.at(checked - 1)->setEnabled(!checked_disabled);
    }
    // Its centre lies 46 pixels below those of the radios, well over the 12 that still share a
    // row, so it comes last in the expected lists.
    button_centred_at(&root, {100, 60}, QStringLiteral("after"));
    QCOMPARE(names(_keyboard_focus_candidates(&root)), expected);
}

void TestKeyboardNavigation::candidates_classes_and_containers()
{
    QWidget window;
    window.resize(500, 300);
    auto *root = new QWidget(&window);
    root->setGeometry(0, 0, 500, 200);
    // A spin box contains a line edit of its own. The expected text names just the spin box, so
    // the inner editor is no separate stop.
    auto *spin = new QSpinBox(root);
    spin->setObjectName(QStringLiteral("spin"));
    spin->setGeometry(10, 10, 60, 20);
    auto *label = new QLabel(QStringLiteral("label"), root);
    label->setGeometry(80, 10, 60, 20);
    auto *custom = new QWidget(root);
    custom->setObjectName(QStringLiteral("custom"));
    // The mark is found among other dynamic properties, and only a set one counts.
    custom->setProperty("veldranRole", QStringLiteral("tile"));
    // This mark makes a plain QWidget a stop; a Tab focus policy alone is not enough, as the
    // unmarked widget below shows.
    custom->setProperty("veldranKeyboardFocusable", true);
    custom->setFocusPolicy(Qt::StrongFocus);
    custom->setGeometry(150, 10, 20, 20);
    auto *unmarked = new QWidget(root);
    unmarked->setFocusPolicy(Qt::StrongFocus);
    unmarked->setGeometry(180, 10, 20, 20);
    // Values that convert to false leave the widget unmarked. The last one, an invalid QVariant,
    // does not even create the property.
    for (const QVariant &unset : {QVariant(false), QVariant(0), QVariant(QString()), QVariant()}) {
        auto *marked_unset = new QWidget(root);
        marked_unset->setProperty("veldranRole", QStringLiteral("tile"));
        marked_unset->setProperty("veldranKeyboardFocusable", unset);
        marked_unset->setFocusPolicy(Qt::StrongFocus);
        marked_unset->setGeometry(180, 40, 20, 20);
    }
    auto *combo = new QComboBox(root);
    combo->setObjectName(QStringLiteral("combo"));
    combo->setGeometry(210, 10, 60, 20);
    auto *hidden_container = new QWidget(root);
    hidden_container->setGeometry(0, 100, 200, 50);
    // Has no object name, so if it got in despite the hidden container, an extra blank in the
    // joined names would give it away.
    new QLineEdit(hidden_container);
    hidden_container->hide();
    // Radios without a group exclude each other by parent alone and stay separate stops.
    auto *loose_a = new QRadioButton(root);
    loose_a->setObjectName(QStringLiteral("looseA"));
    loose_a->setGeometry(10, 60, 10, 10);
    auto *loose_b = new QRadioButton(root);
    loose_b->setObjectName(QStringLiteral("looseB"));
    loose_b->setGeometry(30, 60, 10, 10);
    // Were the two treated as a group, the checked looseB would be their one stop; both are
    // expected.
    loose_b->setChecked(true);
    // An exclusive group with a single member among the root's candidates is unchanged:
    // its other button lies outside the root.
    auto *grouped = new QRadioButton(root);
    grouped->setObjectName(QStringLiteral("grouped"));
    grouped->setGeometry(50, 60, 10, 10);
    auto *outside = new QRadioButton(&window);
    outside->setGeometry(10, 250, 10, 10);
    // The checked button of the group is the one outside root. Collapsing the whole group would
    // drop "grouped" in favour of a button that root does not contain.
    outside->setChecked(true);
    auto *group = new QButtonGroup(&window);
    group->addButton(grouped);
    group->addButton(outside);
    // Two rows by height: spin, custom and combo have centres near 20, the radios near 65. Within
    // a row x decides.
    QCOMPARE(names(_keyboard_focus_candidates(root)), QStringLiteral("spin custom combo looseA looseB grouped"));
}

void TestKeyboardNavigation::move_focus_data()
{
    // Five buttons named 0 to 4 in a row; `route` lists indexes (-1 a null entry),
    // `focus` is the index focused first (-1: the unlisted line edit).
    QTest::addColumn<QList<int>>("route");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Tab steps on") << QList<int>{0, 1, 2} << 0 << true << QStringLiteral("1");
    QTest::newRow("Tab from the last wraps to the first") << QList<int>{0, 1, 2} << 2 << true << QStringLiteral("0");
    QTest::newRow("Backtab from the first wraps to the last")
        << QList<int>{0, 1, 2} << 0 << false << QStringLiteral("2");
    // The line edit has no place in the route, so the walk enters at the end it would reach first:
    // the front for Tab, the back for Backtab.
    QTest::newRow("focus outside: Tab takes the first") << QList<int>{1, 2} << -1 << true << QStringLiteral("1");
    QTest::newRow("focus outside: Backtab takes the last") << QList<int>{1, 2} << -1 << false << QStringLiteral("2");
    // Without its null entries the route is 0, 1, so Tab from 1 wraps to 0.
    QTest::newRow("null entries are ignored") << QList<int>{-1, 0, -1, 1} << 1 << true << QStringLiteral("0");
    // move_focus() disables button 3. From 1 the walk wraps to 3, passes over it and lands on 0.
    QTest::newRow("disabled entry skipped on the wrap") << QList<int>{3, 0, 1} << 1 << true << QStringLiteral("0");
    // Button 3 is no target, so the step from 2 wraps round to 2 itself and still reports success.
    QTest::newRow("one eligible control keeps the focus") << QList<int>{2, 3} << 2 << true << QStringLiteral("2");
    QTest::newRow("the route's order, not the screen's") << QList<int>{2, 0, 1} << 2 << true << QStringLiteral("0");
    // The step from 1 goes to the second 0. With repeats removed the route would be 0, 1, 2 and
    // the answer 2.
    QTest::newRow("repeated entries stay repeated") << QList<int>{0, 1, 0, 2} << 1 << true << QStringLiteral("0");
}

void TestKeyboardNavigation::move_focus()
{
    QFETCH(QList<int>, route);
    QFETCH(int, focus);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    QWidget window;
    window.resize(400, 100);
    QList<QPushButton *> buttons;
    for (int i = 0; i < 5; ++i) {
        buttons << button_centred_at(&window, {20 + 30 * i, 20}, QString::number(i));
    }
    buttons.at(3)->setEnabled(false);
    auto *outside = new QLineEdit(&window);
    outside->setGeometry(10, 60, 100, 20);
    // The window has to be active before the focus is set, or QApplication::focusWidget() would
    // not report it.
    show_active(window);
    (focus < 0 ? static_cast<QWidget *>(outside) : buttons.at(focus))->setFocus();
    WidgetList widgets;
    for (const int index : route) {
        widgets.append(index < 0 ? nullptr : buttons.at(index));
    }
    QVERIFY(_move_keyboard_focus(&window, widgets, forward));
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
}

void TestKeyboardNavigation::move_focus_reason_and_empty_route()
{
    QWidget window;
    window.resize(300, 200);
    auto *container = new QWidget(&window);
    container->setObjectName(QStringLiteral("container"));
    container->setFocusPolicy(Qt::StrongFocus);
    container->setGeometry(0, 0, 200, 50);
    auto *inner = new QLineEdit(container);
    inner->setObjectName(QStringLiteral("inner"));
    auto *inner_listed = new QPushButton(container);
    inner_listed->setObjectName(QStringLiteral("innerListed"));
    inner_listed->move(100, 0);
    auto *after = new QPushButton(&window);
    after->setObjectName(QStringLiteral("after"));
    after->move(10, 100);
    auto *hidden = new QPushButton(&window);
    hidden->hide();
    FocusReasons reasons;
    after->installEventFilter(&reasons);
    container->installEventFilter(&reasons);
    show_active(window);
    // Drops what the activation of the window may have recorded.
    reasons.reasons.clear();

    // A descendant of a listed control counts as that control, but a listed control inside
    // another counts as itself: Tab moves on from it rather than back to it.
    inner_listed->setFocus();
    // Taken as part of container, inner_listed would stand at place 0 and Tab would lead back to
    // inner_listed itself. As place 1 it moves on to after.
    QVERIFY(_move_keyboard_focus(&window, list_of({container, inner_listed, after}), true));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(after));
    QVERIFY(_move_keyboard_focus(&window, list_of({container, inner_listed, after}), false));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(inner_listed));
    // The first move above gave after a Tab reason, which would be an extra entry in the
    // comparison below.
    reasons.reasons.clear();
    inner->setFocus();
    // inner is not listed, so it stands for container at place 0 and Tab goes to after.
    QVERIFY(_move_keyboard_focus(&window, list_of({container, after}), true));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(after));
    QVERIFY(_move_keyboard_focus(&window, list_of({container, after}), false));
    QCOMPARE(QApplication::focusWidget(), container);
    // The reason follows the direction: after was entered forwards, container backwards. The focus
    // given to inner is missing because the filter does not watch it.
    QCOMPARE(reasons.reasons, (QList<Qt::FocusReason>{Qt::TabFocusReason, Qt::BacktabFocusReason}));

    // Nothing usable: false, and the focus stays.
    QVERIFY(!_move_keyboard_focus(&window, list_of({hidden, nullptr}), true));
    QVERIFY(!_move_keyboard_focus(&window, {}, false));
    QCOMPARE(QApplication::focusWidget(), container);
}

void TestKeyboardNavigation::roving_focus_data()
{
    QTest::addColumn<QList<bool>>("present");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");  // focus policy per present button: S strong, N none
    // The index is clamped to the buttons present: with three of them -1 becomes 0 and 7, in the
    // next case, becomes 2.
    QTest::newRow("index -1 selects the first") << QList<bool>{true, true, true} << -1 << QStringLiteral("SNN");
    QTest::newRow("index 7 of 3 selects the third") << QList<bool>{true, true, true} << 7 << QStringLiteral("NNS");
    QTest::newRow("the middle") << QList<bool>{true, true, true} << 1 << QStringLiteral("NSN");
    // Missing entries are left out before the index applies, so index 1 means the second real
    // button, not the second entry.
    QTest::newRow("missing entries do not count") << QList<bool>{false, true, true} << 1 << QStringLiteral("NS");
    // One button is left, so index 1 clamps to 0.
    QTest::newRow("a lone second button clamps to itself") << QList<bool>{false, true} << 1 << QStringLiteral("S");
    QTest::newRow("a lone first button with index 1") << QList<bool>{true, false} << 1 << QStringLiteral("S");
    QTest::newRow("only missing entries change nothing") << QList<bool>{false, false} << 0 << QString();
}

void TestKeyboardNavigation::roving_focus()
{
    QFETCH(QList<bool>, present);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QWidget parent;
    WidgetList buttons;
    QList<QPushButton *> made;
    for (const bool exists : present) {
        if (exists) {
            auto *button = new QPushButton(&parent);
            // TabFocus is neither of the two policies expected afterwards, so a button the call
            // left alone shows up as a question mark.
            button->setFocusPolicy(Qt::TabFocus);
            made << button;
            buttons.append(button);
        } else {
            buttons.append(nullptr);
        }
    }
    _set_roving_button_focus(buttons, index);
    QString policies;
    for (const QPushButton *button : made) {
        policies += button->focusPolicy() == Qt::StrongFocus ? QLatin1Char('S')
                    : button->focusPolicy() == Qt::NoFocus   ? QLatin1Char('N')
                                                             : QLatin1Char('?');
    }
    QCOMPARE(policies, expected);
}

void TestKeyboardNavigation::tab_route_on_random_trees_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make the trees repeatable, so the row name is enough to rebuild a failing one.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestKeyboardNavigation::tab_route_on_random_trees()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    RouteRoot root;
    root.resize(600, 600);
    // Starts with root, so there is a parent to draw from in the first round. Later containers can
    // nest in earlier ones.
    QList<QWidget *> containers{&root};
    QList<QWidget *> controls;
    // The upper bound is excluded: 3 to 24 widgets, containers included.
    const int count = random.bounded(3, 25);
    for (int i = 0; i < count; ++i) {
        QWidget *parent = containers.at(random.bounded(containers.size()));
        if (random.bounded(5) == 0) {
            auto *container = new QWidget(parent);
            container->setGeometry(random.bounded(200), random.bounded(200), 300, 300);
            // A hidden container stays in the list and can still receive children, which are then
            // unreachable without being hidden themselves.
            if (random.bounded(6) == 0) {
                container->hide();
            }
            containers << container;
            continue;
        }
        QWidget *control = nullptr;
        switch (random.bounded(5)) {
        case 0:
            control = new QLineEdit(parent);
            break;
        case 1:
            control = new QCheckBox(parent);
            break;
        case 2:
            control = new QSpinBox(parent);
            break;
        case 3:
            control = new QComboBox(parent);
            break;
        default:
            control = new QPushButton(parent);
            break;
        }
        control->setObjectName(QStringLiteral("c%1").arg(i));
        control->setGeometry(random.bounded(250), random.bounded(250), 20 + random.bounded(60), 20);
        // Three of the ten values make a control unusable, each in one way: disabled, hidden or
        // without Tab focus.
        const int state = random.bounded(10);
        if (state == 0) {
            control->setEnabled(false);
        } else if (state == 1) {
            control->hide();
        } else if (state == 2) {
            control->setFocusPolicy(Qt::NoFocus);
        }
        controls << control;
    }
    show_active(root);

    const WidgetList route = _keyboard_focus_candidates(&root);
    // Every usable control is one stop of the route, and nothing else is.
    int usable = 0;
    for (QWidget *control : controls) {
        // Worked out from the widget's own state, apart from the route code. isVisibleTo() also
        // covers a hidden container anywhere between the control and root.
        const bool reachable =
            control->isEnabled() && control->isVisibleTo(&root) && (control->focusPolicy() & Qt::TabFocus) != 0;
        usable += reachable ? 1 : 0;
        QCOMPARE(route.count(control), reachable ? 1 : 0);
    }
    // Equal sizes rule out extra entries, such as a container or the editor inside a spin box.
    QCOMPARE(route.size(), usable);
    if (route.isEmpty()) {
        // With no stop the move has to report failure, and there is no cycle to walk.
        QVERIFY(!root.focusNextPrevChild(true));
        return;
    }
    // Tab from no focus visits the route once per cycle, in order, and wraps.
    if (QWidget *focus = QApplication::focusWidget()) {
        // Activation may have given a control the focus, and Tab would then start from there
        // instead of the first stop.
        focus->clearFocus();
    }
    QList<QWidget *> visited;
    for (int i = 0; i < route.size() * 2; ++i) {
        // The first Tab finds no focus widget and goes to root, later ones to the control focused
        // by then. With three stops the two cycles run 0, 1, 2, 0, 1, 2.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &root, Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // A spin box hands its focus to its own editor, which counts as the spin box.
    for (int i = 0; i < visited.size(); ++i) {
        QVERIFY2(_keyboard_widget_is_inside(visited.at(i), route.at(i % route.size())), qPrintable(names(route)));
    }
    // Backtab retraces the same cycle backwards.
    for (int i = 1; i <= route.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // The Tab walk ended on the last stop, n - 1. In C++ % keeps a negative sign, so n is
        // added before the second %: for n = 3 the steps give 1, 0 and then, from -1, 2.
        const int expected = ((route.size() - 1 - i) % route.size() + route.size()) % route.size();
        QVERIFY(_keyboard_widget_is_inside(QApplication::focusWidget(), route.at(expected)));
    }
    // 2n Tabs and n Backtabs make at least 3n calls, which shows that the keys went through the
    // override and not just Qt's own focus chain.
    QVERIFY(root.tab_calls >= route.size() * 3);
}

QTEST_MAIN(TestKeyboardNavigation)
#include "test_keyboard_navigation.moc"
