// The tooltip window (size, placement, colours, rich or plain text) and the filter that
// routes a window's tooltips to it, keeps to that window and styles its menus.

#include "base/item_roles_and_limits.h"
#include "widgets/veldran_tooltip_filter.h"
#include "widgets/veldran_tooltip_popup.h"

#include "fake_shell_owner.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Sends a tooltip event at a point of the widget; true when something consumed it.
bool send_tooltip(QWidget *widget, const QPoint &position)
{
    // Sent through QApplication, so the filter installed on it sees the event before the widget
    // does. If nobody accepts the event, QApplication offers it to the parent widgets in turn.
    QHelpEvent event(QEvent::ToolTip, position, widget->mapToGlobal(position));
    return QApplication::sendEvent(widget, &event);
}

}  // namespace

class TestTooltips : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void popup_window_settings();
    void rich_text_detection_data();
    void rich_text_detection();
    void sizes_data();
    void sizes();
    void placement_data();
    void placement();
    void colours_follow_the_mode();
    void data_texts_show_as_written_data();
    void data_texts_show_as_written();
    void long_words_break_inside_the_card_data();
    void long_words_break_inside_the_card();

    void ownership_data();
    void ownership();
    void a_tooltip_of_the_owner_is_shown_and_consumed();
    void tooltips_that_pass_on_data();
    void tooltips_that_pass_on();
    void list_items_have_texts_of_their_own();
    void a_drop_hint_leaves_item_tooltips_to_the_view();
    void owner_menus_and_combo_lists_are_styled();
    void only_the_owners_events_hide_the_tooltip();

private:
    // The filter is built on the owner and the button is the owner's child, so the owner is
    // created first and destroyed last.
    std::unique_ptr<FakeShellOwner> owner_;
    std::unique_ptr<VeldranTooltipFilter> filter_;
    QPushButton *button_ = nullptr;
};

// QtTest calls this before each test function and again before each data row, so no tooltip,
// request log or extra widget carries over from one row to the next.
void TestTooltips::init()
{
    owner_ = std::make_unique<FakeShellOwner>();
    owner_->resize(400, 300);
    auto *layout = new QVBoxLayout(owner_.get());
    button_ = new QPushButton(QStringLiteral("Save"), owner_.get());
    button_->setToolTip(QStringLiteral("Save the project"));
    layout->addWidget(button_);
    filter_ = std::make_unique<VeldranTooltipFilter>(owner_.get());
    // Installed on the application, the filter sees the events of all widgets in it, including
    // those of other windows. That is why it has to sort out what belongs to the owner.
    qApp->installEventFilter(filter_.get());
    owner_->show();
}

void TestTooltips::cleanup()
{
    // The filter goes before the owner: destroying the widgets still sends events, and these must
    // not reach a filter whose owner is half gone.
    filter_.reset();
    owner_.reset();
}

void TestTooltips::popup_window_settings()
{
    VeldranTooltipPopup popup(owner_.get());
    QCOMPARE(popup.owner(), owner_.get());
    QCOMPARE(popup.windowType(), Qt::ToolTip);
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(popup.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    // Together with the next attribute this keeps the card passive: showing it does not take the
    // activation from the window, and mouse events pass through to whatever lies beneath.
    QVERIFY(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(popup.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(popup.wordWrap());
    QCOMPARE(popup.margin(), 0);
    QVERIFY(popup.isHidden());
    // Before the first show_text the card already has the light colours, so there is no undefined
    // state to paint.
    QCOMPARE(popup.tooltip_background(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(popup.tooltip_border(), QColor(QStringLiteral("#C8CCD4")));
}

void TestTooltips::rich_text_detection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rich");
    // Taken together, the rows ask for an opening bracket, optional blanks, an ASCII letter and a
    // closing bracket somewhere after it. Whether HTML knows the tag is not considered, so
    // "<laughs>" counts as rich.
    QTest::newRow("a tag") << "<b>x</b>" << true;
    QTest::newRow("blank after the bracket") << "< b>x" << true;
    QTest::newRow("a non-breaking space after the bracket") << "<\u00a0b>x" << true;
    QTest::newRow("any letter tag") << "<laughs> yes" << true;
    QTest::newRow("a tag in a file name") << "a<b>c.txt" << true;
    // What follows the bracket is a digit, so a comparison or a numbered mark in a text is not
    // taken for markup.
    QTest::newRow("a digit after the bracket") << "3 <5>" << false;
    QTest::newRow("no closing bracket") << "x < y" << false;
    QTest::newRow("a letter beyond ASCII") << "<é>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTooltips::rich_text_detection()
{
    QFETCH(QString, text);
    QFETCH(bool, rich);
    // The detection is checked by itself first, then through show_text, which must come to the
    // same decision when the caller names no format.
    QCOMPARE(VeldranTooltipPopup::looks_like_rich_text(text), rich);
    VeldranTooltipPopup popup(owner_.get());
    popup.show_text(text, QPoint(100, 100), true);
    // The label shows the text in the format it was measured in.
    QCOMPARE(popup.textFormat(), rich ? Qt::RichText : Qt::PlainText);
}

void TestTooltips::sizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");   // -1: from the text
    QTest::addColumn<int>("height");  // -1: from the text
    // "Hi" is narrower than the least content width of 80, and the 14 for the sides makes 94.
    QTest::newRow("short: the least width") << "Hi" << 94 << -1;
    // The content is held at 360, and 360 + 14 gives 374.
    QTest::newRow("one long line wraps at 360") << QStringLiteral("word ").repeated(200) << 374 << -1;
    // Forty lines are far taller than the limit, so the height stops at 240 while the width still
    // follows the text.
    QTest::newRow("tall: cut at 240") << QStringLiteral("line\n").repeated(40) << -1 << 240;
}

void TestTooltips::sizes()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);
    VeldranTooltipPopup popup(owner_.get());
    popup.show_text(text, QPoint(50, 50), false);
    // Repeats the popup's measuring with a document of its own. An ideal width of 152.3 is rounded
    // up to 153 and gives a popup 167 wide; a document height of 33 gives 43.
    QTextDocument document;
    // The popup's font is read after show_text, so the document is measured in the font the popup
    // ended up with.
    document.setDefaultFont(popup.font());
    document.setPlainText(text);
    document.adjustSize();
    const int content = std::clamp(static_cast<int>(std::ceil(document.idealWidth())), 80, 360);
    // The text is laid out again at the limited width before the height is read. At the earlier
    // width a long text would have fewer lines and the expected height would be too small.
    document.setTextWidth(content);
    const int expected_height = std::clamp(static_cast<int>(std::ceil(document.size().height())) + 10, 24, 240);
    QCOMPARE(popup.width(), width >= 0 ? width : content + 14);
    QCOMPARE(popup.height(), height >= 0 ? height : expected_height);
    QVERIFY(popup.height() >= 24);
    // Equal limits mean a fixed size, so a layout or a style cannot stretch the card after it has
    // been measured.
    QCOMPARE(popup.minimumSize(), popup.maximumSize());
}

void TestTooltips::placement_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("where");
    QTest::newRow("beside the pointer") << QPoint(100, 100) << "offset";
    // This pair is counted from the bottom right of the screen area, unlike the other two rows,
    // which hold global positions.
    QTest::newRow("near the bottom right: pushed back, not flipped") << QPoint(-10, -10) << "corner";
    QTest::newRow("beyond the top left: on the edges") << QPoint(-500, -500) << "origin";
}

void TestTooltips::placement()
{
    QFETCH(QPoint, pointer);
    QFETCH(QString, where);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The screen size is unknown in advance, so the corner case is worked out here, ten pixels in
    // from the last column and row.
    const QPoint global = where == QLatin1String("corner") ? area.bottomRight() + pointer : pointer;
    VeldranTooltipPopup popup(owner_.get());
    popup.show_text(QStringLiteral("Export the Word List"), global, true);
    QVERIFY(popup.isVisible());
    if (where == QLatin1String("offset")) {
        // Twelve to the right and eighteen down: a pointer at (100, 100) puts the card at (112,
        // 118), clear of the cursor.
        QCOMPARE(popup.pos(), global + QPoint(12, 18));
    } else if (where == QLatin1String("corner")) {
        // The last pixel column and row minus the size: one short of flush.
        QCOMPARE(popup.pos(), QPoint(area.right() - popup.width(), area.bottom() - popup.height()));
    } else {
        // With the offset the card would start at (-488, -482), outside the area, so it is moved
        // to the top left corner.
        QCOMPARE(popup.pos(), area.topLeft());
    }
}

void TestTooltips::colours_follow_the_mode()
{
    VeldranTooltipPopup popup(owner_.get());
    // The last argument of show_text is the mode: true for light, false for dark. The same popup
    // is shown in both, so colours of the first showing must not linger in the second.
    popup.show_text(QStringLiteral("Light"), QPoint(10, 10), true);
    QCOMPARE(popup.tooltip_background(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(popup.tooltip_border(), QColor(QStringLiteral("#C8CCD4")));
    QCOMPARE(popup.styleSheet(),
             QStringLiteral("QLabel {background: transparent; color: #202124;border: none;padding: 4px 6px;}"));
    popup.show_text(QStringLiteral("Dark"), QPoint(10, 10), false);
    QCOMPARE(popup.tooltip_background(), QColor(QStringLiteral("#26323D")));
    QCOMPARE(popup.tooltip_border(), QColor(QStringLiteral("#151719")));
    QVERIFY(popup.styleSheet().contains(QLatin1String("color: #F7F7F8;")));
    const QImage image = popup.grab().toImage();
    // The middle of the top row lies on the border, away from the corners.
    QCOMPARE(image.pixelColor(popup.width() / 2, 0), QColor(QStringLiteral("#151719")));
    // Three pixels in is past the border but still within the 6 pixels of side padding, so no
    // letter can cover the background there.
    QCOMPARE(image.pixelColor(3, popup.height() / 2).name(), QStringLiteral("#26323d"));
    // The card's corners are rounded, and what lies outside them must stay transparent instead of
    // showing as a filled square.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestTooltips::data_texts_show_as_written_data()
{
    QTest::addColumn<QString>("text");
    // All three rows have the shape that the detection takes for rich text, so they would lose
    // characters if the caller's choice of plain were ignored.
    QTest::newRow("an annotation") << "<laughs>";
    QTest::newRow("a file name") << "a<b>c.txt";
    // As markup this would ask for a picture 300 wide. As plain text it is a string of characters,
    // measured like the others.
    QTest::newRow("a picture that must not load") << "<img src=\"/no/such/picture.png\" width=\"300\">";
}

void TestTooltips::data_texts_show_as_written()
{
    QFETCH(QString, text);
    VeldranTooltipPopup popup(owner_.get());
    // The explicit format overrides the detection. It is meant for texts that come from the user's
    // data, where brackets are part of the content.
    popup.show_text(text, QPoint(10, 10), true, VeldranTooltipPopup::TextFormat::plain);
    QCOMPARE(popup.textFormat(), Qt::PlainText);
    QCOMPARE(popup.text(), text);
    // Measured as the characters themselves.
    QTextDocument document;
    document.setDefaultFont(popup.font());
    document.setPlainText(text);
    document.adjustSize();
    QCOMPARE(popup.width(), std::clamp(static_cast<int>(std::ceil(document.idealWidth())), 80, 360) + 14);
}

void TestTooltips::long_words_break_inside_the_card_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    // Underscores offer no place to break between words, so the text has to be broken inside the
    // word.
    QTest::newRow("a speaker code") << "PARTICIPANT_NUMBER_ONE_INTERVIEWEE_LONGCODE" << true;
    QTest::newRow("a Cyrillic code") << QStringLiteral("ИНТЕРВЬЮЕР_АЛЕКСАНДРОВИЧ_ДЛИННЫЙ") << true;
    QTest::newRow("a file name in rich text") << "<b>P01_ward7_nightshift_2024-03-02_final_corrected.txt</b>" << false;
}

void TestTooltips::long_words_break_inside_the_card()
{
    // A code with no blank in it is wider than the card it was measured for: the part
    // past the first line must show on the next line, not run out of the card.
    QFETCH(QString, text);
    QFETCH(bool, plain);
    VeldranTooltipPopup popup(owner_.get());
    popup.show_text(text, QPoint(10, 10), true,
                    plain ? VeldranTooltipPopup::TextFormat::plain : VeldranTooltipPopup::TextFormat::automatic);
    const int line = QFontMetrics(popup.font()).lineSpacing();
    // Two lines of text plus some margin: with a line spacing of 16 the card must be at least 40
    // high. This checks the measuring, while the pixels below check the painting.
    QVERIFY2(popup.height() >= 2 * line + 8, "measured on more than one line");
    const QImage image = popup.grab().toImage();
    // The rows holding ink: one line of a cut word, two of a broken one.
    int first = -1;
    int last = -1;
    // The two outermost rows and columns are left out. The corner pixels are transparent, and a
    // transparent pixel reads as black, which would pass for ink.
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            // In light mode the text colour #202124 has a lightness of 34, the border 206 and the
            // card 255, so 128 separates the letters from the rest.
            if (image.pixelColor(x, y).lightness() < 128) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    QVERIFY(first >= 0);
    // The ink of a single line is lower than the line spacing, so a longer stretch from first to
    // last row can only come from a second line.
    QVERIFY2(last - first > line, "the rest of the word is on the next line");
}

void TestTooltips::ownership_data()
{
    QTest::addColumn<QString>("watched");
    QTest::addColumn<bool>("belongs");
    QTest::newRow("the owner") << "owner" << true;
    QTest::newRow("a child") << "child" << true;
    QTest::newRow("a menu parented in the owner") << "menu" << true;
    QTest::newRow("a window without parent") << "window" << false;
    QTest::newRow("an object that is no widget") << "object" << false;
    QTest::newRow("nothing") << "null" << false;
}

void TestTooltips::ownership()
{
    QFETCH(QString, watched);
    QFETCH(bool, belongs);
    // A menu is a window in its own right, so comparing top-level windows would not find the
    // owner. It has to be recognised through its parent, the button.
    QMenu menu(button_);
    QWidget window;
    // A child of the owner and yet not its own in this sense, because it is no widget. Parentage
    // alone does not decide.
    QObject object(owner_.get());
    const QObject *target = watched == QLatin1String("owner")    ? static_cast<QObject *>(owner_.get())
                            : watched == QLatin1String("child")  ? button_
                            : watched == QLatin1String("menu")   ? &menu
                            : watched == QLatin1String("window") ? &window
                            : watched == QLatin1String("object") ? &object
                                                                 : nullptr;
    QCOMPARE(filter_->belongs_to_owner(target), belongs);
}

void TestTooltips::a_tooltip_of_the_owner_is_shown_and_consumed()
{
    // The mode is set on the owner after the filter was built, so the filter has to ask for it
    // when it shows a tooltip.
    owner_->mode = QStringLiteral("light");
    QVERIFY(send_tooltip(button_, QPoint(5, 5)));
    VeldranTooltipPopup *popup = filter_->popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->text(), QStringLiteral("Save the project"));
    // The event's global position plus the usual offset, so the card follows the pointer rather
    // than the button's edge.
    QCOMPARE(popup->pos(), button_->mapToGlobal(QPoint(5, 5)) + QPoint(12, 18));
    QCOMPARE(popup->tooltip_background(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(popup->parentWidget(), owner_.get());
}

void TestTooltips::tooltips_that_pass_on_data()
{
    QTest::addColumn<QString>("case_name");
    QTest::newRow("another window") << "window";
    QTest::newRow("the word list scope label") << "scope label";
    QTest::newRow("an empty tooltip") << "empty";
}

void TestTooltips::tooltips_that_pass_on()
{
    QFETCH(QString, case_name);
    QWidget window;
    // This window has a tooltip to show, so only the missing tie to the owner can keep the filter
    // out.
    window.setToolTip(QStringLiteral("Not the owner's"));
    auto *scope = new QLabel(QStringLiteral("All texts"), owner_.get());
    // The filter knows this label by its object name. It belongs to the owner and has a tooltip,
    // so the name is all that exempts it.
    scope->setObjectName(QStringLiteral("label_word_list_current_scope"));
    scope->setToolTip(QStringLiteral("The current scope"));
    auto *bare = new QLabel(QStringLiteral("No tooltip"), owner_.get());
    QWidget *target = case_name == QLatin1String("window")        ? &window
                      : case_name == QLatin1String("scope label") ? static_cast<QWidget *>(scope)
                                                                  : bare;
    // The filter hands it on untouched: the widget's own handling decides.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    // The filter is called directly. Through sendEvent the result would also reflect the widget's
    // own tooltip handling and that of its parents.
    QVERIFY(!filter_->eventFilter(target, &event));
    QVERIFY(filter_->popup()->isHidden());
}

void TestTooltips::list_items_have_texts_of_their_own()
{
    auto *files = new QListWidget(owner_.get());
    files->addItems({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Set on the viewport, since an item view receives its tooltip events there and not on the
    // list itself.
    files->viewport()->setToolTip(QStringLiteral("Drop transcripts here"));
    auto *speakers = new QListWidget(owner_.get());
    speakers->addItem(QStringLiteral("[A]"));
    auto *nobody = new QListWidgetItem(QStringLiteral("No speaker assigned"), speakers);
    // The item is recognised by this value under the role, not by its wording, which is only a
    // caption.
    nobody->setData(SPEAKER_SCOPE_VALUE_ROLE, QStringLiteral("__none__"));
    owner_->layout()->addWidget(files);
    owner_->layout()->addWidget(speakers);
    files->show();
    speakers->show();
    // From here on the owner reports these two as its file and speaker lists, which is what gives
    // their items texts of their own.
    owner_->file_list = files;
    owner_->speaker_list = speakers;
    // The layout must be done before positions are taken from the lists, or visualItemRect and the
    // viewport height would still describe the old sizes.
    owner_->layout()->activate();
    VeldranTooltipPopup *popup = filter_->popup();

    QVERIFY(send_tooltip(files->viewport(), files->visualItemRect(files->item(1)).center()));
    QCOMPARE(popup->text(), QStringLiteral("figures of b.txt"));
    // Below the last item: the viewport's own tooltip.
    QVERIFY(send_tooltip(files->viewport(), QPoint(5, files->viewport()->height() - 3)));
    QCOMPARE(popup->text(), QStringLiteral("Drop transcripts here"));

    QVERIFY(send_tooltip(speakers->viewport(), speakers->visualItemRect(speakers->item(0)).center()));
    QCOMPARE(popup->text(), QStringLiteral("figures of [A]"));
    QVERIFY(send_tooltip(speakers->viewport(), speakers->visualItemRect(nobody).center()));
    // The owner is asked for this item too, with "no speaker" in place of "speaker", as the log
    // below shows.
    QCOMPARE(popup->text(), QStringLiteral("Text not associated with a speaker code"));
    // Three requests for four tooltips: the one below the files came from the viewport and did not
    // trouble the owner.
    QCOMPARE(owner_->requests, (QStringList{"file tooltip b.txt", "speaker tooltip [A] speaker",
                                            "speaker tooltip No speaker assigned no speaker"}));
    // Over no item, and without a tooltip of its own, the speaker list passes on.
    QHelpEvent empty(QEvent::ToolTip, QPoint(5, speakers->viewport()->height() - 3), QPoint());
    QVERIFY(!filter_->eventFilter(speakers->viewport(), &empty));
}

void TestTooltips::a_drop_hint_leaves_item_tooltips_to_the_view()
{
    // This list is neither the file list nor the speaker list of the owner, so it shows how the
    // filter treats an ordinary item view.
    auto *groups = new QListWidget(owner_.get());
    auto *group = new QListWidgetItem(QStringLiteral("Pilot (2 texts)"), groups);
    group->setToolTip(QStringLiteral("a\nb"));
    new QListWidgetItem(QStringLiteral("Untold"), groups);
    groups->viewport()->setToolTip(QStringLiteral("Drop transcripts here"));
    owner_->layout()->addWidget(groups);
    groups->show();
    owner_->layout()->activate();
    VeldranTooltipPopup *popup = filter_->popup();

    // Over a group, its members: the filter lets the view show the item's own tooltip.
    const QPoint over_group = groups->visualItemRect(group).center();
    QHelpEvent on_group(QEvent::ToolTip, over_group, groups->viewport()->mapToGlobal(over_group));
    // If the filter answered with the viewport's hint here, the hint would hide the group's
    // members. So the item's own tooltip takes precedence.
    QVERIFY(!filter_->eventFilter(groups->viewport(), &on_group));
    QVERIFY(popup->isHidden());
    send_tooltip(groups->viewport(), over_group);
    // The view shows its item tooltips through QToolTip, so the text turns up there and not in the
    // popup.
    QCOMPARE(QToolTip::text(), QStringLiteral("a\nb"));
    QVERIFY(popup->isHidden());
    QToolTip::hideText();
    // Over an item without a tooltip and below the items, the viewport's drop hint.
    for (const QPoint &point :
         {groups->visualItemRect(groups->item(1)).center(), QPoint(5, groups->viewport()->height() - 3)}) {
        // Hidden before each point, so that the popup being visible proves a new tooltip and not
        // one left from the first round.
        popup->hide();
        QVERIFY(send_tooltip(groups->viewport(), point));
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text(), QStringLiteral("Drop transcripts here"));
    }
}

void TestTooltips::owner_menus_and_combo_lists_are_styled()
{
    auto *menu = new QMenu(button_);
    menu->setObjectName(QStringLiteral("ownMenu"));
    menu->addAction(QStringLiteral("Open"));
    QMenu stranger;
    stranger.addAction(QStringLiteral("Elsewhere"));
    auto *combo = new QComboBox(owner_.get());
    combo->setObjectName(QStringLiteral("scopeCombo"));
    combo->addItems({QStringLiteral("All"), QStringLiteral("Selected")});
    // Deeper in the window, with a list of its own given after construction.
    auto *nested = new QComboBox(new QFrame(new QFrame(owner_.get())));
    nested->setObjectName(QStringLiteral("nestedCombo"));
    // Replacing the view gives the combo box a list that did not exist when it was built, so the
    // list has to be recognised when it is shown.
    nested->setView(new QListView);
    // A list view in the owner but in no combo box. Showing it must leave no entry in the log.
    auto *loose_view = new QListView(owner_.get());
    loose_view->hide();
    auto *container = new QFrame(owner_.get());
    // The container is recognised by this object name; it is an ordinary frame otherwise.
    container->setObjectName(QStringLiteral("veldranComboPopupContainer"));
    container->hide();
    // Building the widgets may have caused requests already. Clearing the log here limits the
    // comparison to the steps below.
    owner_->requests.clear();

    // Showing the menu brings a mask, the styling and another mask, and the resize after it one
    // mask more: the four menu entries below. The stranger's menu has no parent in the owner and
    // adds none.
    menu->popup(QPoint(20, 20));
    menu->resize(menu->width() + 10, menu->height());
    stranger.popup(QPoint(40, 40));
    QShowEvent shown;
    // The show event is sent straight to the view, so the list is styled without opening it on
    // screen. The same event object serves both combo boxes.
    QApplication::sendEvent(combo->view(), &shown);
    QApplication::sendEvent(nested->view(), &shown);
    loose_view->show();
    container->show();
    container->resize(50, 40);
    // A widget's first show brings its pending resize first: a mask, then the styling and
    // a mask on show, then a mask on every resize.
    QCOMPARE(
        owner_->requests,
        (QStringList{"mask menu ownMenu", "style menu ownMenu", "mask menu ownMenu", "mask menu ownMenu",
                     "style combo scopeCombo", "style combo nestedCombo", "mask container veldranComboPopupContainer",
                     "mask container veldranComboPopupContainer", "mask container veldranComboPopupContainer"}));
    menu->hide();
    stranger.hide();
}

void TestTooltips::only_the_owners_events_hide_the_tooltip()
{
    QWidget other;
    other.show();
    VeldranTooltipPopup *popup = filter_->popup();
    // Four ways in which the user turns away. For each, the tooltip is shown anew, an event for
    // the other window must leave it up, and the same kind for the button must hide it.
    for (const QEvent::Type type : {QEvent::Leave, QEvent::Hide, QEvent::KeyPress, QEvent::FocusOut}) {
        QVERIFY(send_tooltip(button_, QPoint(3, 3)));
        QVERIFY(popup->isVisible());
        QEvent elsewhere(type);
        QVERIFY(!filter_->eventFilter(&other, &elsewhere));
        QVERIFY(popup->isVisible());
        QEvent here(type);
        // Returning false matters as much as the hiding: the button still has to receive its key
        // presses and focus changes.
        QVERIFY(!filter_->eventFilter(button_, &here));
        QVERIFY2(popup->isHidden(), QTest::toString(type));
    }
    QVERIFY(send_tooltip(button_, QPoint(3, 3)));
    QTest::mouseClick(&other, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QTest::mousePress(button_, Qt::LeftButton);
    QVERIFY(popup->isHidden());
    // Releases the button, so that it is not held down during the rest of the test.
    QTest::mouseRelease(button_, Qt::LeftButton);
    // Other events go on untouched.
    QVERIFY(send_tooltip(button_, QPoint(3, 3)));
    // Entering a widget goes with the pointer that asked for the tooltip, so it must not take the
    // tooltip away.
    QEvent enter(QEvent::Enter);
    QVERIFY(!filter_->eventFilter(button_, &enter));
    QVERIFY(popup->isVisible());
}

QTEST_MAIN(TestTooltips)
#include "test_tooltips.moc"
