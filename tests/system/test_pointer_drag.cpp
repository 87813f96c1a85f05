// Files dragged with the pointer onto the window on a real display, as from a file manager:
// a program of its own starts the drag, xdotool presses, moves and releases the pointer,
// and the X drag-and-drop protocol carries the file between the two programs. What the
// window does with the drop (an import, a project opened, a refusal, a text loaded into
// the Import editor) is read back here.

#include "resources/veldran_resources.h"
#include "shell/calm_navigation_rail.h"
#include "storage/vdn_storage.h"
#include "support/display/private_x_server.h"
#include "support/list_readings.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "window/core/main_window.h"
#include "window/core/shell_shared.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/import_test_support.h"
#include "window/services/services_part.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Set before the application object exists; empty when Xvfb is not installed.
QString private_display;
QString private_display_error;

// The drag source's window, at the lower right of the screen away from the main window's
// 1200 x 800 at the top left, and the point pressed on it.
const QPoint SOURCE_CORNER(1400, 880);
const QPoint SOURCE_PRESS = SOURCE_CORNER + QPoint(80, 50);

}  // namespace

class PointerDragTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void file_dragged_onto_window_data();
    void file_dragged_onto_window();
    void cleanup();

private:
    // Starts the drag source and waits until the display shows it.
    void start_source(const QString &path);
    // Presses on the source, moves in steps to `target` and releases there.
    void drag_pointer_to(const QPoint &target);

    QTemporaryDir config_home_;
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> source_;
    QByteArray source_output_;
};

void PointerDragTest::initTestCase()
{
    if (private_display.isEmpty() && private_display_error.isEmpty()) {
        QSKIP(PrivateXServer::missing_message());
    }
    QVERIFY2(!private_display.isEmpty(), qPrintable(private_display_error));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is needed (tools/install-deps installs it)");
    QVERIFY(config_home_.isValid());
    QVERIFY(folder_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();

    veldran::storage::ProjectPayload payload;
    payload.file_names = QStringList{QStringLiteral("Stored")};
    payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("Stored"), {QStringLiteral("[Ann] hello")});
    veldran::storage::save_project(folder_.filePath(QStringLiteral("Study.veldran")), payload);
    import_test::write_file(folder_.filePath(QStringLiteral("notes.csv")), "a,b\n");
}

void PointerDragTest::cleanup()
{
    if (source_ && source_->state() != QProcess::NotRunning) {
        source_->kill();
        source_->waitForFinished(5000);
    }
    source_.reset();
    source_output_.clear();
}

void PointerDragTest::start_source(const QString &path)
{
    source_ = std::make_unique<QProcess>();
    source_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(source_.get(), &QProcess::readyReadStandardOutput, this,
            [this] { source_output_ += source_->readAllStandardOutput(); });
    source_->start(QStringLiteral(FILE_DRAG_SOURCE),
                   {path, QString::number(SOURCE_CORNER.x()), QString::number(SOURCE_CORNER.y())});
    QVERIFY2(source_->waitForStarted(5000), qPrintable(source_->errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(source_output_.contains("ready\n"), 20000);
}

void PointerDragTest::drag_pointer_to(const QPoint &target)
{
    // A press starts the drag; the moves in steps let each program see the pointer enter
    // and cross the target, as a hand's would.
    QStringList steps{QStringLiteral("mousemove"), QString::number(SOURCE_PRESS.x()), QString::number(SOURCE_PRESS.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")};
    const int count = 12;
    for (int i = 1; i <= count; ++i) {
        const QPoint at = SOURCE_PRESS + (target - SOURCE_PRESS) * i / count;
        steps << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
              << QString::number(at.x()) << QString::number(at.y());
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    xdotool.start(QStringLiteral("xdotool"), steps);
    QVERIFY(xdotool.waitForStarted(5000));
    // This window must answer the drag while the pointer moves, so the loop keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 20000);
    QCOMPARE(xdotool.exitCode(), 0);
}

void PointerDragTest::file_dragged_onto_window_data()
{
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("action");
    const QString transcript = veldran::test::fixture_path(QStringLiteral("import/bom_crlf.txt"));
    QTest::newRow("a transcript on the text list is imported")
        << "search" << transcript << "texts: bom_crlf | editor: " << QByteArray("copy");
    QTest::newRow("a project on the text list is opened") << "search"
                                                          << "Study.veldran"
                                                          << "texts: Stored | editor: " << QByteArray("copy");
    QTest::newRow("another file on the text list is refused") << "search"
                                                              << "notes.csv"
                                                              << "texts:  | editor: " << QByteArray("none");
    QTest::newRow("a transcript on the Import editor is loaded there")
        << "import" << transcript << "texts:  | editor: bom_crlf" << QByteArray("copy");
}

void PointerDragTest::file_dragged_onto_window()
{
    QFETCH(QString, workspace);
    QFETCH(QString, path);
    QFETCH(QString, result);
    QFETCH(QByteArray, action);
    if (QFileInfo(path).isRelative()) {
        path = folder_.filePath(path);
    }

    Main window(nullptr, Main::stored_appearance_preferences());
    window.setGeometry(0, 0, 1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    const auto &workspaces = CalmNavigationRail::WORKSPACES;
    for (size_t index = 0; index < workspaces.size(); ++index) {
        if (workspaces[index].first == workspace) {
            window.shell_shared().open_calm_workspace(static_cast<int>(index));
        }
    }
    QCOMPARE(window.shell_shared().current_workspace_key(), workspace);

    QWidget *target = workspace == QLatin1String("import") ? window.plainTextEdit->viewport()
                                                           : window.listview_files_conc->viewport();
    QVERIFY(target->isVisible());
    start_source(path);
    if (QTest::currentTestFailed()) {
        return;
    }
    drag_pointer_to(target->mapToGlobal(target->rect().center()));
    if (QTest::currentTestFailed()) {
        return;
    }

    const auto read_back = [&window] {
        return QStringLiteral("texts: %1 | editor: %2")
            .arg(veldran::test::list_texts(window.listview_files_conc).join(QStringLiteral(" / ")),
                 window.lineEdit_FileName->text());
    };
    QTRY_VERIFY_WITH_TIMEOUT(source_output_.contains("dropped: "), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(read_back(), result, 20000);
    QVERIFY2(source_output_.contains("dropped: " + action), source_output_.constData());
    // The drop hints went with the drag.
    for (const QPointer<QWidget> &overlay :
         {window.corpus_part().corpus_area().drop_overlays().corpus_drop_overlay,
          window.corpus_part().corpus_area().drop_overlays().import_editor_drop_overlay}) {
        QVERIFY(overlay.isNull() || !overlay->isVisible());
    }
    QVERIFY2(script.failures().isEmpty(), qPrintable(import_test::check_script(script)));
}

int main(int argc, char *argv[])
{
    // The window and the drag source meet on a display of their own, which must exist
    // before the application object connects to one.
    const PrivateXServer server;
    private_display = server.display();
    private_display_error = server.installed() ? server.error() : QString();
    if (!private_display.isEmpty()) {
        qputenv("DISPLAY", private_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    PointerDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pointer_drag.moc"
