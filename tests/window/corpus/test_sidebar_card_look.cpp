// What the corpus card shows a user: every label whole at the desktop's font sizes, and
// the inline rename editor covering the name it edits.

#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/shell/shell_part.h"

#include "resources/veldran_resources.h"
#include "widgets/fitted_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The rectangle a widget takes, in the coordinates of `ancestor`.
QRect rect_in(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

class TestSidebarCardLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void labels_are_whole_at_the_desktop_font_data();
    void labels_are_whole_at_the_desktop_font();
    void rename_editor_covers_the_old_name();

private:
    QTemporaryDir config_home_;
    QFont application_font_;
};

void TestSidebarCardLook::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath("cache")));
    veldran_init_resources();
    application_font_ = QApplication::font();
}

void TestSidebarCardLook::cleanup() { QApplication::setFont(application_font_); }

void TestSidebarCardLook::labels_are_whole_at_the_desktop_font_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("14 pt") << 14;
}

// The window takes the desktop's font at start-up; the order rows' status and button and
// the card's page tabs must then be wide enough for their texts in it.
void TestSidebarCardLook::labels_are_whole_at_the_desktop_font()
{
    QFETCH(int, points);
    QFont font = application_font_;
    font.setPointSize(points);
    QApplication::setFont(font);
    Main window;
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    QStringList clipped;
    const auto check = [&clipped](const QWidget *widget, const QString &text) {
        if (widget->isVisible() && widget->sizeHint().width() > widget->width()) {
            clipped << QStringLiteral("%1 (%2 < %3)").arg(text).arg(widget->width()).arg(widget->sizeHint().width());
        }
    };
    for (int page = 0; page < window.shell_part().calm_sidebar_buttons.size(); ++page) {
        window.set_calm_sidebar_panel(page);
        QCoreApplication::processEvents();
        for (const QPointer<QAbstractButton> &tab : window.shell_part().calm_sidebar_buttons) {
            check(tab, tab->text());
        }
        for (const QString &name :
             {QStringLiteral("sidebar_file_sort_button"), QStringLiteral("sidebar_speaker_sort_button"),
              QStringLiteral("sidebar_word_sort_button")}) {
            auto *button = window.findChild<QPushButton *>(name);
            auto *status = window.findChild<QLabel *>(name + QStringLiteral("_status"));
            if (button == nullptr || status == nullptr || !button->isVisible()) {
                continue;
            }
            check(button, button->text());
            // The status draws a long name a little smaller instead of cutting it.
            auto *fitted = qobject_cast<FittedLabel *>(status);
            if (fitted == nullptr) {
                check(status, status->text());
            } else if (fitted->shown_text() != status->text() ||
                       QFontMetrics(fitted->shown_font()).horizontalAdvance(status->text()) >
                           status->contentsRect().width()) {
                clipped << status->text();
            }
            const QWidget *row = button->parentWidget();
            if (rect_in(status, row).intersects(rect_in(button, row))) {
                clipped << status->text() + QStringLiteral(" runs into ") + button->text();
            }
        }
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

// Double-clicking a text's name opens the editor over it: only the editor's text may
// show there, whatever name lies beneath.
void TestSidebarCardLook::rename_editor_covers_the_old_name()
{
    Main window;
    window.resize(1200, 800);
    QListWidget *files = window.listview_files_conc;
    window.import_shared().add_corpus_file_item(QStringLiteral("Interview_07.txt"));
    window.set_calm_sidebar_panel(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setCursorFlashTime(0);

    const QPoint centre = files->visualItemRect(files->item(0)).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = files->viewport()->findChild<QLineEdit *>()) != nullptr && editor->isVisible());
    editor->clear();
    QCoreApplication::processEvents();
    const QRect area = rect_in(editor, files);
    const QImage over_first = files->grab(area).toImage();

    // Another name beneath, the editor unchanged: the pixels must not change.
    {
        const QSignalBlocker quiet(files->model());
        files->item(0)->setText(QStringLiteral("WWWWWWWWWWWWWWWW"));
    }
    files->viewport()->update();
    QCoreApplication::processEvents();
    const QImage over_second = files->grab(area).toImage();
    QVERIFY(!over_first.isNull());
    QCOMPARE(over_second, over_first);

    // Closed, the editor gives the item its name back.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(files->viewport()->findChild<QLineEdit *>() == nullptr);
    QVERIFY(files->grab(area).toImage() != over_first);
}

QTEST_MAIN(TestSidebarCardLook)
#include "test_sidebar_card_look.moc"
