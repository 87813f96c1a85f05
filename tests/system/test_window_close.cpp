// Starts the real program on a private X server, with or without a project on its command
// line, waits for its main window to be shown with its title, closes it the way a window manager does
// (WM_DELETE_WINDOW), and checks that the program ends with exit code 0.

#include "storage/vdn_storage.h"
#include "support/display/private_x_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Each data row runs the built executable as a child process on a fresh X server, and the test
// watches that server through an xcb connection of its own. The helpers intern atoms, read titles
// and look for a viewable window named after the program; the slot polls them until the window is
// there, sends it the close message and reads how the process ended. Server, connection, home
// folder and process are locals whose reverse destruction matters: the guard kills a program still
// running before its home folder and its X server go away.
xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    // xcb hands out replies from malloc, hence std::free as the deleter. The 0 is only_if_exists,
    // so the server creates an atom nobody has named yet instead of answering with none.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

QString text_property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Offset and length count 32-bit units, so 1024 reads at most 4096 bytes of title. A property
    // stored under another type than the one asked for comes back with no value bytes and ends as
    // an empty string below.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr), &std::free);
    // Windows can vanish between the tree query and this request; the error then gives a null
    // reply, treated like an unset property.
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return QString();
    }
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    // Viewable means mapped together with its ancestors, so a window that has been created and
    // titled but not yet shown does not count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The shown top-level window whose title holds the program's name, with its title.
std::pair<xcb_window_t, QString> find_main_window(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t net_wm_name = intern(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) {
        return {XCB_WINDOW_NONE, QString()};
    }
    // The array lies inside the reply's memory and is valid for as long as tree lives. It holds
    // direct children of the root, so a title deeper in the window tree is not found.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        QString title = text_property(c, children[i], net_wm_name, utf8);
        // Falls back to the older WM_NAME when the window has no UTF-8 title.
        if (title.isEmpty()) {
            title = text_property(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        }
        if (title.contains(QStringLiteral("VELDRAN")) && viewable(c, children[i])) {
            return {children[i], title};
        }
    }
    return {XCB_WINDOW_NONE, QString()};
}

}  // namespace

class WindowCloseTest : public QObject {
    Q_OBJECT
private slots:
    void shown_window_closes_with_exit_code_zero_data()
    {
        QTest::addColumn<bool>("with_project");
        QTest::addColumn<QString>("title");  // empty: any title naming the program
        QTest::newRow("no project") << false << QString();
        // A saved project named on the command line opens clean, so closing asks nothing.
        QTest::newRow("a project on the command line") << true << QStringLiteral("Study.veldran \u2014 VELDRAN");
    }

    void shown_window_closes_with_exit_code_zero()
    {
        QFETCH(bool, with_project);
        QFETCH(QString, title);
        const PrivateXServer server;
        // A machine without the X server skips the test, while a server that is installed but gave
        // no display fails it just below.
        if (!server.installed()) {
            QSKIP(PrivateXServer::missing_message());
        }
        QVERIFY2(!server.display().isEmpty(), qPrintable(server.error()));
        const QString name = server.display();

        xcb_connection_t *connection = xcb_connect(name.toUtf8().constData(), nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for, and
        // that object must still be released. Setting the pointer to null makes the check below
        // fail before the guard exists, so nothing is disconnected twice.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
        QVERIFY2(connection != nullptr, "no connection to the X server");
        const auto disconnect = qScopeGuard([&] { xcb_disconnect(connection); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

        QTemporaryDir home;
        QVERIFY(home.isValid());
        // HOME and the XDG folders all point into the temporary folder, so settings left by a user
        // or by the previous row cannot change the title or bring up a question on closing.
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments;
        if (with_project) {
            // The project is written with the program's own storage code before the start; its
            // file name is the first part of the title the row expects.
            veldran::storage::ProjectPayload payload;
            payload.file_names = QStringList{QStringLiteral("A.txt")};
            payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("A.txt"), {QStringLiteral("*S1: hello")});
            arguments.append(home.filePath(QStringLiteral("Study.veldran")));
            veldran::storage::save_project(arguments.last(), payload);
        }
        program.start(QStringLiteral(VELDRAN_EXECUTABLE), arguments);
        QVERIFY(program.waitForStarted(5000));
        // A failing check returns from the slot at once, so the cleanup hangs on a guard rather
        // than on code at the end.
        const auto stop_program = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });

        std::pair<xcb_window_t, QString> window{XCB_WINDOW_NONE, QString()};
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && program.state() == QProcess::Running) {
            window = find_main_window(connection, root);
            // With a project the window may first show under another title, so polling goes on
            // until the wanted one is there. The last window found is kept, which lets the
            // comparison after the loop report the title that was really shown.
            if (window.first != XCB_WINDOW_NONE && (title.isEmpty() || window.second == title)) {
                break;
            }
            QThread::msleep(100);
        }
        QVERIFY2(window.first != XCB_WINDOW_NONE, "the main window was not shown");
        QVERIFY(window.second.contains(QStringLiteral("VELDRAN")));
        if (!title.isEmpty()) {
            QCOMPARE(window.second, title);
        }

        // The message has the ICCCM form: format 32, type WM_PROTOCOLS, the protocol atom in the
        // first data word and a timestamp in the second. The empty event mask sends it to the
        // client that created the window.
        xcb_client_message_event_t close{};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = window.first;
        close.type = intern(connection, "WM_PROTOCOLS");
        close.data.data32[0] = intern(connection, "WM_DELETE_WINDOW");
        close.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window.first, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
        // xcb buffers requests; without the flush the message could stay in this process while it
        // waits for the other one to end.
        xcb_flush(connection);

        QVERIFY2(program.waitForFinished(15000), "the program did not end after its window was closed");
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(WindowCloseTest)
#include "test_window_close.moc"
