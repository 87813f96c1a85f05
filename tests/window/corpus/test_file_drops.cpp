// Files dragged onto the window: the classification of a drag's data, the text a transcript
// dropped on the Import editor gives, and the routing of real drag and drop events sent to
// the registered widgets, with the overlays they show and the calls they make.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_part.h"
#include "window/services/services_part.h"

#include "base/zip_archive.h"
#include "menu_answer.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_decision_prompt.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The window with what a drop hands on recorded, not run: imports and opens are tested
// on their own.
class RecordingDrops : public Main {
public:
    // Points to the list of the running test. Both overrides write through it without a check, so
    // init() sets it right after building the window.
    QStringList *calls = nullptr;

    // Records bare file names, because the folder is temporary and has a different path in each
    // run. Returning true tells the caller that the import has started.
    bool start_file_import(const QStringList &paths, bool) override
    {
        QStringList names;
        for (const QString &path : paths) {
            names << QFileInfo(path).fileName();
        }
        *calls << QStringLiteral("import ") + names.join(QLatin1Char(','));
        return true;
    }
    // Reports success without opening anything. A call without a path would be recorded as "open "
    // with no name after it.
    bool load_state(const std::optional<QString> &path) override
    {
        *calls << QStringLiteral("open ") + QFileInfo(path.value_or(QString())).fileName();
        return true;
    }
};

std::unique_ptr<QMimeData> mime_of(const QStringList &entries)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &entry : entries) {
        urls.append(entry.contains(QLatin1String("://")) ? QUrl(entry) : QUrl::fromLocalFile(entry));
    }
    mime->setUrls(urls);
    return mime;
}

// Gives the XML of a Word document's main part, not the archive around it; editor_drop_text() does
// the packing. The text goes in unescaped, so paragraphs may not contain markup characters such as
// & or <. An empty string still makes a paragraph.
QByteArray docx_bytes(const QStringList &paragraphs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\""
                     "http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const QString &paragraph : paragraphs) {
        xml += "<w:p><w:r><w:t xml:space=\"preserve\">" + paragraph.toUtf8() + "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return xml;
}

// The statement of the notice the answer sees, then OK.
PromptScript::Answer read_notice(QString &statement)
{
    // The statement is captured by reference and written when the prompt appears, which can be
    // after the event that led to it, so the caller's string has to live until then.
    return PromptScript::inspect(
        [&statement](VeldranPopupWindow &popup) {
            statement = shown_statement(qobject_cast<VeldranDecisionPrompt *>(&popup)->reason_label);
        },
        PromptScript::click(QStringLiteral("OK")));
}

// Notes whether a drag or drop event came as far as this filter. It returns false and so changes
// nothing for the widget behind it. The flag is not reset, which is why send() makes a new probe
// for each event.
class EventProbe : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        seen = seen || type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop ||
               type == QEvent::DragLeave;
        return false;
    }
};

}  // namespace

// Follows a drag from its data to its result. The classification and text tests call the static
// helpers directly; the routing tests build Qt drag events and send them to the widgets of a shown
// window, then check the overlays, the calls recorded by RecordingDrops, the editor's text and the
// notices. Some results come within the drop itself and others in a later turn of the event loop,
// so the tests tell apart what is compared at once and what is waited for.
class TestFileDrops : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void classification_data();
    void classification();
    void editor_drop_text_data();
    void editor_drop_text();
    void editor_drop_refuses_what_is_no_regular_file_data();
    void editor_drop_refuses_what_is_no_regular_file();
    void routing_data();
    void routing();
    void drags_onto_the_cards_as_built_data();
    void drags_onto_the_cards_as_built();
    void drag_leave_hides_every_overlay();
    void dropped_projects_data();
    void dropped_projects();
    void dropped_project_opens_in_the_window_as_built();
    void filling_the_editor();
    void corpus_overlay_blurs_only_a_card_without_an_effect();
    void overlays_follow_their_cards();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Sends the event to `target`; `consumed`: the window took and accepted it.
    void send(QWidget *target, QEvent::Type type, const QStringList &entries, bool *consumed = nullptr);
    QWidget *target_named(const QString &key) const;
    // Looks the overlays up in the current window on each call, so no test keeps a reference to
    // those of a window that is gone.
    const CorpusArea::DropOverlays &overlays() const { return window_->corpus_part().corpus_area().drop_overlays(); }

    QTemporaryDir config_home_;
    // Shared by all tests of the run, so a file written by one is still there for the next. Tests
    // that depend on contents write their own file first.
    QTemporaryDir folder_;
    std::unique_ptr<RecordingDrops> window_;
    std::unique_ptr<PromptScript> script_;
    QStringList calls_;
    QStringList toasts_;
};

void TestFileDrops::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Set before init() builds the first window, so that settings are kept in the temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestFileDrops::init()
{
    QVERIFY(folder_.isValid());
    window_ = std::make_unique<RecordingDrops>();
    // Has to come before the window can receive a drop, since the recording overrides write
    // through this pointer.
    window_->calls = &calls_;
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    calls_.clear();
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int) { toasts_ << message; };
    window_->resize(1100, 760);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestFileDrops::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QStringLiteral("; "))));
    window_.reset();
}

// Replaces a file of the same name. The file is closed when the function returns, so its bytes are
// on disk before the caller uses the path. An empty string means that it could not be opened.
QString TestFileDrops::write(const QString &name, const QByteArray &bytes)
{
    const QString path = folder_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(bytes);
    return path;
}

void TestFileDrops::send(QWidget *target, QEvent::Type type, const QStringList &entries, bool *consumed)
{
    // The events keep a plain pointer to this data. Declared before the event, it is destroyed
    // after it.
    const std::unique_ptr<QMimeData> mime = mime_of(entries);
    const QPoint point(5, 5);
    std::unique_ptr<QEvent> event;
    switch (type) {
    case QEvent::DragEnter:
        event = std::make_unique<QDragEnterEvent>(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        break;
    case QEvent::DragMove:
        event = std::make_unique<QDragMoveEvent>(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        break;
    case QEvent::Drop:
        event =
            std::make_unique<QDropEvent>(QPointF(point), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        break;
    // Leaving carries neither a position nor data, so the entries passed for it are ignored.
    default:
        event = std::make_unique<QDragLeaveEvent>();
        break;
    }
    // A probe behind the window's filter sees what the window passed on to the widget.
    EventProbe probe;
    target->installEventFilter(&probe);
    // Qt runs the filter installed last first, and installing one again moves it to the front. The
    // window therefore has to follow the probe: it sees the event first, and the probe is reached
    // when the window lets it through.
    target->installEventFilter(window_.get());
    // Starts the event as not accepted, so that an accepted state afterwards was set by whoever
    // handled it.
    event->ignore();
    QApplication::sendEvent(target, event.get());
    // The probe is a local object and goes with this call, while the window's filter stays on the
    // widget for later events.
    target->removeEventFilter(&probe);
    if (consumed != nullptr) {
        *consumed = !probe.seen && event->isAccepted();
    }
}

// For the file list and the editor this is the viewport, where a scrolling widget receives its
// drags. A key without a branch of its own, such as "central", gives the central widget.
QWidget *TestFileDrops::target_named(const QString &key) const
{
    if (key == QLatin1String("file list")) {
        return window_->listview_files_conc->viewport();
    }
    if (key == QLatin1String("group list")) {
        return window_->listview_files_conc_merged;
    }
    if (key == QLatin1String("editor")) {
        return window_->plainTextEdit->viewport();
    }
    if (key == QLatin1String("name field")) {
        return window_->lineEdit_FileName;
    }
    return window_->centralwidget;
}

void TestFileDrops::classification_data()
{
    // "local" expects the files on this machine whatever their kind, and the other two pick
    // transcripts and projects out of it. In the mixed case b.pdf therefore appears in "local"
    // alone. The paths do not exist, so the names have to be enough.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<QStringList>("projects");
    QTest::newRow("suffix case ignored") << QStringList{"/d/Notes.TXT", "/d/Talk.Docx"}
                                         << QStringList{"/d/Notes.TXT", "/d/Talk.Docx"}
                                         << QStringList{"/d/Notes.TXT", "/d/Talk.Docx"} << QStringList{};
    QTest::newRow("a leading dot is no suffix")
        << QStringList{"/d/.txt", "/d/.veldran"} << QStringList{"/d/.txt", "/d/.veldran"} << QStringList{}
        << QStringList{};
    QTest::newRow("a trailing dot is no suffix")
        << QStringList{"/d/a.txt."} << QStringList{"/d/a.txt."} << QStringList{} << QStringList{};
    QTest::newRow("only the last suffix counts")
        << QStringList{"/d/notes.docx.txt", "/d/p.veldran.bak"} << QStringList{"/d/notes.docx.txt", "/d/p.veldran.bak"}
        << QStringList{"/d/notes.docx.txt"} << QStringList{};
    QTest::newRow("unsupported kept out, order kept")
        << QStringList{"/d/b.pdf", "/d/a.txt", "/d/P.VELDRAN"} << QStringList{"/d/b.pdf", "/d/a.txt", "/d/P.VELDRAN"}
        << QStringList{"/d/a.txt"} << QStringList{"/d/P.VELDRAN"};
    // Duplicates are not merged, which is why the same transcript dropped twice on the editor
    // counts as two in the routing cases.
    QTest::newRow("repeats stay") << QStringList{"/d/a.txt", "/d/a.txt"} << QStringList{"/d/a.txt", "/d/a.txt"}
                                  << QStringList{"/d/a.txt", "/d/a.txt"} << QStringList{};
    QTest::newRow("remote URLs ignored") << QStringList{"https://example.org/a.txt", "/d/b.txt"}
                                         << QStringList{"/d/b.txt"} << QStringList{"/d/b.txt"} << QStringList{};
    // Full case folding: "ſ" (long s) folds to "s".
    QTest::newRow("suffix case-folded in full")
        << QStringList{QStringLiteral("/d/x.veldran").replace('s', QChar(0x17F))}
        << QStringList{QStringLiteral("/d/x.veldran").replace('s', QChar(0x17F))} << QStringList{}
        << QStringList{QStringLiteral("/d/x.veldran").replace('s', QChar(0x17F))};
    QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
}

void TestFileDrops::classification()
{
    QFETCH(QStringList, entries);
    const std::unique_ptr<QMimeData> mime = mime_of(entries);
    QTEST(Main::dropped_local_files(mime.get()), "local");
    QTEST(CorpusArea::dropped_supported_files(mime.get()), "supported");
    QTEST(CorpusArea::dropped_project_files(mime.get()), "projects");
    // Text that looks like a path is not a dropped file; it has to come as a URL.
    QMimeData text_only;
    text_only.setText(QStringLiteral("/d/a.txt"));
    QVERIFY(Main::dropped_local_files(&text_only).isEmpty());
}

void TestFileDrops::editor_drop_text_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");  // empty: refused
    QTest::addColumn<QString>("text");  // the text, or the refusal
    const QString not_utf8 = QStringLiteral("This TXT file is not valid UTF-8. Save it as UTF-8 and try again.");
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break, the A of the text would become part of the last byte.
    QTest::newRow("byte order mark dropped") << "a.txt"
                                             << QByteArray("\xEF\xBB\xBF"
                                                           "A: hi\nB: yes")
                                             << "a"
                                             << "A: hi\nB: yes";
    // Just the first mark is a signature. The second decodes to U+FEFF and stays as the first
    // character of the text.
    QTest::newRow("only one byte order mark") << "a.txt"
                                              << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                            "x")
                                              << "a" << QStringLiteral("\uFEFFx");
    // CRLF is one line end, not two: after "one" it gives one LF, the lone CR after "two" gives
    // another, and the final LF and CRLF give the last two.
    QTest::newRow("CRLF and lone CR become LF") << "b.txt" << QByteArray("one\r\ntwo\rthree\n\r\n") << "b"
                                                << "one\ntwo\nthree\n\n";
    // In UTF-8 the byte E9 opens a sequence of three bytes. Here the file ends after it, so
    // decoding has to fail instead of guessing another encoding.
    QTest::newRow("Latin-1 refused") << "c.txt" << QByteArray("caf\xE9") << "" << not_utf8;
    // These three bytes are valid UTF-8, so this case passes the decoding and is refused by a
    // separate rule. The rule is for TXT: the same character in a DOCX loads.
    QTest::newRow("replacement character in TXT refused")
        << "d.txt" << QByteArray("bad \xEF\xBF\xBD here") << ""
        << QStringLiteral("This TXT file contains the Unicode replacement character \uFFFD. Please verify its "
                          "encoding before loading it.");
    QTest::newRow("blanks only refused") << "e.txt" << QByteArray(" \n\t\r\n  ") << ""
                                         << "This file does not contain any text.";
    QTest::newRow("empty refused") << "e.txt" << QByteArray() << ""
                                   << "This file does not contain any text.";
    // Windows reserves the device name with or without a suffix, so the check concerns the name
    // that the text would get, CON.
    QTest::newRow("reserved name refused") << "CON.txt" << QByteArray("A: hi") << ""
                                           << "That name is reserved by Windows. Please choose another name.";
    // The empty paragraph in the middle becomes an empty line, hence two line feeds between the
    // speakers.
    QTest::newRow("DOCX in capitals") << "Interview 7.DOCX" << docx_bytes({"A: one", "", "B: two"}) << "Interview 7"
                                      << "A: one\n\nB: two";
    QTest::newRow("replacement character in DOCX loads")
        << "f.docx" << docx_bytes({QStringLiteral("x \uFFFD y")}) << "f" << QStringLiteral("x \uFFFD y");
    QTest::newRow("DOCX that is no archive") << "g.docx" << QByteArray("plain") << ""
                                             << "The Word document could not be read";
    // The last suffix decides how the file is read, here as plain text, but the name loses both:
    // notes.docx.txt becomes notes.
    QTest::newRow("inner .docx suffix dropped from the name") << "notes.docx.txt" << QByteArray("A: hi") << "notes"
                                                              << "A: hi";
    QTest::newRow("other kinds refused") << "h.pdf" << QByteArray("A: hi") << ""
                                         << "Only UTF-8 TXT and Word DOCX files can be loaded here.";
}

void TestFileDrops::editor_drop_text()
{
    QFETCH(QString, file_name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QString path = folder_.filePath(file_name);
    // Tells the rows made by docx_bytes() from g.docx, whose plain bytes have to reach the disk
    // unpacked to test a file that is no archive.
    if (file_name.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive) && bytes.startsWith("<?xml")) {
        veldran::ZipWriter zip(path);
        zip.add_entry(QStringLiteral("word/document.xml"), bytes);
        // A ZIP archive ends with its directory of entries, so it has to be closed before it can
        // be read back.
        zip.close();
    } else {
        path = write(file_name, bytes);
    }
    const CorpusArea::EditorDropText dropped = CorpusArea::prepare_import_editor_drop(path);
    // An empty expected name marks a refusal, and the text column then holds the complete error
    // message instead of the contents.
    if (name.isEmpty()) {
        QVERIFY(dropped.error.has_value());
        QCOMPARE(*dropped.error, text);
    } else {
        QVERIFY2(!dropped.error, qPrintable(dropped.error.value_or(QString())));
        QCOMPARE(dropped.name, name);
        QCOMPARE(dropped.text, text);
    }
}

void TestFileDrops::editor_drop_refuses_what_is_no_regular_file_data()
{
    QTest::addColumn<QString>("kind");
    // Just a part of the message, since the system's own wording or the file's name may stand
    // around it.
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    // A FIFO would block the read until a writer came; it is refused before it is opened.
    QTest::newRow("FIFO") << "fifo"
                          << "Only a regular file can be loaded here";
    // A drop names such a file with stand-ins for its bytes, which name nothing.
    QTest::newRow("name not UTF-8") << "not UTF-8"
                                    << "The file name holds bytes that are not UTF-8: '";
}

void TestFileDrops::editor_drop_refuses_what_is_no_regular_file()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const bool not_utf8 = kind == QLatin1String("not UTF-8");
    // The byte FF cannot occur in UTF-8. In the other cases the name ends in "none", a file that
    // is not created, so the unlink at the end of the test finds nothing to remove.
    const QByteArray raw_name = QFile::encodeName(folder_.path()) + (not_utf8 ? "/bad\xff.txt" : "/none");
    // Decoding puts a replacement character where the bad byte was, so this path no longer names
    // the file on disk. The other kinds get a .txt suffix, so that it is not the suffix that has
    // them refused.
    const QString path = not_utf8 ? QString::fromUtf8(raw_name) : folder_.filePath(kind + QStringLiteral(".txt"));
    if (not_utf8) {
        // Created through the system call because the exact bytes of the name matter. O_EXCL makes
        // this fail if the file is already there, which is one more reason to remove it at the
        // end.
        const int made = ::open(raw_name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(made >= 0);
        ::close(made);
    }
    // The folder's own removal cannot name it.
    const std::unique_ptr<const char, void (*)(const char *)> remove_raw_name(raw_name.constData(),
                                                                              [](const char *name) { ::unlink(name); });
    // Nothing is created for "missing": the path just points nowhere.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    const CorpusArea::EditorDropText dropped = CorpusArea::prepare_import_editor_drop(path);
    QVERIFY(dropped.error.has_value());
    QVERIFY2(dropped.error->contains(message), qPrintable(*dropped.error));
    // Shown as a notice when dropped on the editor; the editor keeps its text.
    window_->plainTextEdit->setPlainText(QStringLiteral("kept"));
    QString shown;
    script_->expect("VeldranNoticePrompt", "Unable to Load Text", read_notice(shown));
    QVERIFY(!window_->corpus_part().corpus_area().populate_import_editor_from_file(path));
    // The notice has to show the same message that the static helper returned above, so both ways
    // share one reason.
    QCOMPARE(shown, *dropped.error);
    QCOMPARE(window_->plainTextEdit->toPlainText(), QStringLiteral("kept"));
}

void TestFileDrops::routing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("overlay");  // shown by DragEnter and DragMove: "project" or ""
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QStringList>("calls");  // after the drop and the next turn of the event loop
    // The editor holds the dropped text afterwards; a drop passed on to the editor is its own
    // text drop, which inserts the URLs.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("notice");  // the title of the notice the drop leads to
    // b.pdf is left out without a word, and the two transcripts go on in one call and in their
    // order.
    QTest::newRow("transcripts on the file list are imported")
        << "file list" << QStringList{"Notes.TXT", "b.pdf", "c.docx"} << "" << true
        << QStringList{"import Notes.TXT,c.docx"} << false << "";
    QTest::newRow("on the group list too")
        << "group list" << QStringList{"a.txt"} << "" << true << QStringList{"import a.txt"} << false << "";
    // The project decides the overlay and the window takes the drop, but nothing is opened or
    // imported: a project has to come alone, and the notice says so.
    QTest::newRow("a project wins over transcripts") << "file list" << QStringList{"a.txt", "p.veldran"} << "project"
                                                     << true << QStringList{} << false << "Open VELDRAN Project";
    QTest::newRow("one project opens") << "central" << QStringList{"p.VELDRAN"} << "project" << true
                                       << QStringList{"open p.VELDRAN"} << false << "";
    // Outside the lists and the editor the window takes projects but not transcripts, so the event
    // goes on to the widget.
    QTest::newRow("transcripts elsewhere are passed on")
        << "central" << QStringList{"a.txt"} << "" << false << QStringList{} << false << "";
    QTest::newRow("one transcript on the editor is loaded")
        << "editor" << QStringList{"a.txt"} << "" << true << QStringList{} << true << "";
    QTest::newRow("the editor's name field is a target too")
        << "name field" << QStringList{"a.txt"} << "" << true << QStringList{} << true << "";
    // The editor holds one text, so two transcripts are not taken and no overlay invites them.
    QTest::newRow("two transcripts on the editor are passed on")
        << "editor" << QStringList{"a.txt", "c.docx"} << "" << false << QStringList{} << false << "";
    QTest::newRow("the same transcript twice is two paths")
        << "editor" << QStringList{"a.txt", "a.txt"} << "" << false << QStringList{} << false << "";
    QTest::newRow("a project over the editor opens it")
        << "editor" << QStringList{"p.veldran"} << "project" << true << QStringList{"open p.veldran"} << false << "";
    QTest::newRow("unsupported only is passed on")
        << "file list" << QStringList{"b.pdf"} << "" << false << QStringList{} << false << "";
}

void TestFileDrops::routing()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(QString, overlay);
    QFETCH(bool, consumed);
    QFETCH(QStringList, calls);
    QFETCH(bool, loaded);
    QFETCH(QString, notice);
    // Only this file is written, because its contents are read into the editor. The others are
    // judged by name, and their imports and openings are just recorded.
    write(QStringLiteral("a.txt"), "A: dropped");
    QStringList paths;
    for (const QString &file : files) {
        paths << folder_.filePath(file);
    }
    // A known text to begin with, so that finding "A: dropped" later can come from this drop
    // alone.
    window_->plainTextEdit->setPlainText(QStringLiteral("before"));
    QWidget *widget = target_named(target);
    // Entering and moving have to give the same answer, since a real drag sends many moves after
    // one enter and each can be accepted or refused anew.
    for (const QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove}) {
        bool accepted = false;
        send(widget, type, paths, &accepted);
        QCOMPARE(accepted, consumed);
        QCOMPARE(overlays().project_drop_overlay->isVisible(), overlay == QLatin1String("project"));
        // The Import workspace's editor card shows its overlay while one transcript is over it.
        QVERIFY(!overlays().import_editor_drop_overlay.isNull());
        // isVisible() would also need the overlay's parents to be visible, and the Import
        // workspace may not be the page on screen. isHidden() reads the overlay's own state.
        QCOMPARE(!overlays().import_editor_drop_overlay->isHidden(), loaded);
    }
    bool accepted = false;
    send(widget, QEvent::Drop, paths, &accepted);
    QCOMPARE(accepted, consumed);
    QVERIFY(!overlays().project_drop_overlay->isVisible());
    // Opening a project and loading the editor wait for the next turn of the event loop.
    QVERIFY(!window_->plainTextEdit->toPlainText().contains(QStringLiteral("A: dropped")));
    // Imports are left out of this check because they are recorded during the drop itself; opening
    // is what has to wait.
    if (!calls.isEmpty() && calls.front().startsWith(QLatin1String("open"))) {
        QVERIFY(calls_.isEmpty());
    }
    QString shown;
    if (!notice.isEmpty()) {
        // Can be scripted after the drop because the notice, too, comes in a later turn of the
        // event loop, which does not run before the waits below.
        script_->expect("VeldranNoticePrompt", notice, read_notice(shown));
    }
    QTRY_COMPARE(calls_, calls);
    if (loaded) {
        QTRY_COMPARE(window_->plainTextEdit->toPlainText(), QStringLiteral("A: dropped"));
        QCOMPARE(window_->lineEdit_FileName->text(), QStringLiteral("a"));
        QCOMPARE(toasts_, QStringList{QStringLiteral("a.txt loaded for editing.")});
    } else {
        QVERIFY(!window_->plainTextEdit->toPlainText().contains(QStringLiteral("A: dropped")));
        QVERIFY(toasts_.isEmpty());
    }
    // Waits for the notice if one is expected. It also keeps the local string alive until the
    // answer has written to it.
    QTRY_COMPARE(shown.isEmpty(), notice.isEmpty());
}

void TestFileDrops::drags_onto_the_cards_as_built_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("overlay");  // "corpus" or "editor"
    QTest::newRow("the text list in the navigator card") << "file list"
                                                         << "corpus";
    QTest::newRow("the import editor card") << "import card"
                                            << "editor";
    QTest::newRow("the import toolbar") << "import toolbar"
                                        << "editor";
    QTest::newRow("the import footer") << "import footer"
                                       << "editor";
}

void TestFileDrops::drags_onto_the_cards_as_built()
{
    // Only the window's own registration sees these events, as in a real drag: nothing
    // here installs its filter on the card.
    QFETCH(QString, target);
    QFETCH(QString, overlay);
    const QString path = write(QStringLiteral("a.txt"), "A: dropped");
    // The import parts are taken from the shared controls as the shell built them; the remaining
    // key goes through target_named() to the list's viewport.
    QWidget *widget = target == QLatin1String("import card")      ? window_->controls().calm_import_editor_card.data()
                      : target == QLatin1String("import toolbar") ? window_->controls().calm_import_toolbar.data()
                      : target == QLatin1String("import footer")  ? window_->controls().calm_import_footer.data()
                                                                  : target_named(target);
    QVERIFY(widget != nullptr);
    const std::unique_ptr<QMimeData> mime = mime_of({path});
    const QPoint point(5, 5);
    QDragEnterEvent enter(point, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(widget, &enter);
    QVERIFY(enter.isAccepted());
    const bool editor = overlay == QLatin1String("editor");
    QVERIFY(overlays().corpus_drop_overlay);
    QVERIFY(overlays().import_editor_drop_overlay);
    // Exactly one of the two overlays may show: a transcript over the list promises an import, and
    // one over the Import card promises editing.
    QCOMPARE(!overlays().corpus_drop_overlay->isHidden(), !editor);
    QCOMPARE(!overlays().import_editor_drop_overlay->isHidden(), editor);
    QVERIFY(!overlays().project_drop_overlay->isVisible());

    QDropEvent drop(QPointF(point), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(widget, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(overlays().corpus_drop_overlay->isHidden());
    QVERIFY(overlays().import_editor_drop_overlay->isHidden());
    // Loading the editor is waited for, whereas the import is compared at once because it is
    // called within the drop.
    if (editor) {
        QTRY_COMPARE(window_->plainTextEdit->toPlainText(), QStringLiteral("A: dropped"));
        QCOMPARE(window_->lineEdit_FileName->text(), QStringLiteral("a"));
        QVERIFY(calls_.isEmpty());
    } else {
        QCOMPARE(calls_, QStringList{QStringLiteral("import a.txt")});
        QVERIFY(window_->plainTextEdit->toPlainText().isEmpty());
    }
}

void TestFileDrops::drag_leave_hides_every_overlay()
{
    // The file is not written: while dragging, the name is enough to show the project overlay.
    const QStringList paths{folder_.filePath(QStringLiteral("p.veldran"))};
    send(window_->centralwidget, QEvent::DragEnter, paths);
    QVERIFY(overlays().project_drop_overlay->isVisible());
    send(window_->centralwidget, QEvent::DragLeave, {});
    QVERIFY(!overlays().project_drop_overlay->isVisible());
    QCOMPARE(overlays().project_drop_overlay->objectName(), QStringLiteral("projectDropOverlay"));
    // The overlay covers the whole window and not just the central widget over which the drag took
    // place.
    QCOMPARE(overlays().project_drop_overlay->geometry(), window_->rect());
}

void TestFileDrops::dropped_projects_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("opened");
    QTest::newRow("one project") << QStringList{"p.veldran"} << true;
    QTest::newRow("two projects") << QStringList{"p.veldran", "q.veldran"} << false;
    QTest::newRow("a project and a transcript") << QStringList{"p.veldran", "a.txt"} << false;
    // The other file counts although it could not be loaded anyway: what matters is that the
    // project is the one file dropped, not the one usable file.
    QTest::newRow("a project and an unsupported file") << QStringList{"b.pdf", "p.veldran"} << false;
}

void TestFileDrops::dropped_projects()
{
    QFETCH(QStringList, files);
    QFETCH(bool, opened);
    QStringList paths;
    for (const QString &file : files) {
        paths << folder_.filePath(file);
    }
    QString shown;
    if (!opened) {
        script_->expect("VeldranNoticePrompt", "Open VELDRAN Project", read_notice(shown));
    }
    // Sent to the file list, where transcripts would be imported, to show that a project is
    // handled as a project there too.
    send(window_->listview_files_conc->viewport(), QEvent::DragEnter, paths);
    send(window_->listview_files_conc->viewport(), QEvent::Drop, paths);
    QTRY_COMPARE(calls_, opened ? QStringList{QStringLiteral("open p.veldran")} : QStringList{});
    // The refusal arrives later than the drop, so it is waited for. In the case that opens, the
    // string has to stay empty.
    QTRY_COMPARE(shown, opened ? QString() : QStringLiteral("Please open one VELDRAN project at a time."));
}

// The other tests watch the seam; this window keeps its own, which must open the project.
void TestFileDrops::dropped_project_opens_in_the_window_as_built()
{
    veldran::storage::ProjectPayload payload;
    // The name stands twice in a project, in the list of texts and in the rows, and the two have
    // to agree.
    payload.file_names = QStringList{QStringLiteral("Stored")};
    payload.corpus_rows = veldran::build_corpus_rows(QStringLiteral("Stored"), {QStringLiteral("[Ann] hello")});
    const QString path = folder_.filePath(QStringLiteral("Study.veldran"));
    // Written by the storage code directly, so the file does not depend on a window having saved
    // it.
    veldran::storage::save_project(path, payload);

    // A plain Main, not RecordingDrops: here load_state() really runs and fills the list.
    Main window;
    PromptScript script;
    window.services_part().set_prompt_answerer(script.answerer());
    QVERIFY(window.corpus_part().corpus_area().open_dropped_project_files({path}));
    QCOMPARE(window.listview_files_conc->count(), 1);
    QCOMPARE(window.listview_files_conc->item(0)->text(), QStringLiteral("Stored"));
    // This window has a script of its own, which cleanup() does not look at.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(QStringLiteral("; "))));
}

void TestFileDrops::filling_the_editor()
{
    // Unsaved pasted text is replaced without a question.
    window_->plainTextEdit->setPlainText(QStringLiteral("pasted, unsaved"));
    window_->lineEdit_FileName->setText(QStringLiteral("old"));
    const QString path = write(QStringLiteral("Interview 7.TXT"), "A: hi\r\nB: ho");
    QVERIFY(window_->corpus_part().corpus_area().populate_import_editor_from_file(path));
    // The field gets the name without its suffix, in whatever case that is written, while the
    // toast below names the file as it is on disk.
    QCOMPARE(window_->lineEdit_FileName->text(), QStringLiteral("Interview 7"));
    QCOMPARE(window_->plainTextEdit->toPlainText(), QStringLiteral("A: hi\nB: ho"));
    QCOMPARE(toasts_, QStringList{QStringLiteral("Interview 7.TXT loaded for editing.")});
    // Loading fills the editor and stops there. The corpus stays empty until the user imports the
    // text.
    QVERIFY(window_->shared_state.combined_files_lines->empty());
}

void TestFileDrops::corpus_overlay_blurs_only_a_card_without_an_effect()
{
    // The navigator card comes with the shell's corpus area.
    QWidget *card = window_->controls().calm_navigator_card;
    QVERIFY(card != nullptr);
    QWidget *holder = card->parentWidget();
    QVERIFY(overlays().corpus_drop_overlay);
    // The overlay is a sibling of the card, not its child. A graphics effect also covers the
    // children of its widget, so an overlay inside the card would be blurred with it.
    QCOMPARE(overlays().corpus_drop_overlay->parentWidget(), holder);
    QCOMPARE(overlays().corpus_drop_overlay->objectName(), QStringLiteral("corpusDropOverlay"));

    bool accepted = false;
    send(window_->listview_files_conc->viewport(), QEvent::DragEnter, {folder_.filePath("a.txt")}, &accepted);
    QVERIFY(accepted);
    QVERIFY(overlays().corpus_drop_overlay->isVisible());
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(card->graphicsEffect());
    QVERIFY(blur != nullptr);
    QCOMPARE(blur->blurRadius(), 5.5);
    send(window_->listview_files_conc->viewport(), QEvent::DragLeave, {});
    QVERIFY(!overlays().corpus_drop_overlay->isVisible());
    // Qt deletes an effect when its widget gives it up, so the blur pointer from above may not be
    // used from here on.
    QVERIFY(card->graphicsEffect() == nullptr);

    // An effect of the card's own is neither replaced nor removed.
    auto *own = new QGraphicsOpacityEffect(card);
    // The card takes ownership of the effect. Showing and hiding the overlay now have to leave
    // this same object in place, or the card would lose its own look after a drag.
    card->setGraphicsEffect(own);
    window_->show_corpus_drop_overlay();
    QCOMPARE(card->graphicsEffect(), own);
    window_->corpus_part().corpus_area().hide_corpus_drop_overlay();
    QCOMPARE(card->graphicsEffect(), own);
}

void TestFileDrops::overlays_follow_their_cards()
{
    QWidget *card = window_->controls().calm_navigator_card;
    QVERIFY(card != nullptr);
    // Hidden or not, the corpus overlay stays over the card.
    card->setGeometry(30, 40, card->width(), 310);
    // The overlay has the card's parent as its own, so both rectangles are in the same coordinates
    // and can be equal. No drag is under way: the overlay has to follow even while it is hidden.
    QCOMPARE(overlays().corpus_drop_overlay->geometry(), QRect(30, 40, card->width(), 310));
    window_->corpus_part().corpus_area().show_project_drop_overlay();
    window_->resize(900, 700);
    // Compared with the window's actual rectangle instead of 900 by 700, since a minimum size may
    // keep the window larger than asked.
    QCOMPARE(overlays().project_drop_overlay->geometry(), window_->rect());
}

QTEST_MAIN(TestFileDrops)
#include "test_file_drops.moc"
