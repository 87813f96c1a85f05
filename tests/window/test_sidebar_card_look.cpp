// What the corpus card shows a user: every label whole at the desktop's font sizes, and
// the inline rename editor covering the name it edits.

#include "window/core/main_window.h"

#include "resources/veldran_resources.h"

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

// Double-clicking a text's name opens the editor over it: only the editor's text may
// show there, whatever name lies beneath.
void TestSidebarCardLook::rename_editor_covers_the_old_name()
{
    Main window;
    window.resize(1200, 800);
    QListWidget *files = window.listview_files_conc;
    window.add_corpus_file_item(QStringLiteral("Interview_07.txt"));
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
