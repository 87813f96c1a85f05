// "Report a Problem" on a real window, sending to a server this test runs on 127.0.0.1:
// the form and its review, what leaves the machine, the outcome notices, and which draft
// the next form opens with.

#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_problem_report_prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QtTest>

using veldran::ordered_json;

namespace {

// The success notice shows the first eight of these 32 characters as its reference, so tests that
// use this value expect "Reference: 01234567".
const QByteArray RECEIPT = "0123456789abcdef0123456789abcdef";

// Builds one complete reply. Content-Length is counted from the body, so the client knows where it
// ends, and "Connection: close" matches the server, which disconnects after writing. http(503, "")
// gives status 503, a length of 0 and nothing after the blank line.
QByteArray http(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Built at start-up from RECEIPT, and objects in one source file are initialised from top to
// bottom, so this line has to stay below RECEIPT.
const QByteArray ACCEPTED = http(200, "{\"accepted\": true, \"receipt\": \"" + RECEIPT + "\"}");
// Held until the test lets it go.
const QByteArray HELD = "held";

// Answers each complete request with the next reply; the bodies it received, in order.
class ReportServer : public QTcpServer {
public:
    // Used up from the front, one for each complete request. Once the list is empty, further
    // requests get a 500 with no body, so an unplanned request is still answered.
    QList<QByteArray> replies;
    // A body is added before its reply is chosen, so a request whose reply is held counts here
    // too.
    QList<QByteArray> bodies;
    // The socket whose reply is being withheld. QPointer turns null if the socket is deleted, so a
    // test can keep looking at it after the window has closed.
    QPointer<QTcpSocket> held;

    // Sends the withheld reply. Wait until `held` is set before calling: the request reaches the
    // server through the event loop, some time after the form has returned. disconnectFromHost()
    // lets the written bytes go out before it closes.
    void release(const QByteArray &reply)
    {
        QVERIFY(held);
        held->write(reply);
        held->disconnectFromHost();
    }

protected:
    // Takes the raw handle itself instead of queueing a pending connection, so nothing has to call
    // nextPendingConnection(). The socket is a child of the server and is deleted with it at the
    // latest.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // The lambda holds a share of the buffer, so the bytes outlive this function and last as
        // long as the connection to the socket's signal.
        auto buffer = std::make_shared<QByteArray>();
        // A request can arrive in several pieces and readyRead fires for whatever is there, so
        // each call adds to the buffer and returns until headers and body are complete.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            // Stays 0 when the header is absent, and the request then counts as complete at the
            // blank line.
            qint64 length = 0;
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes along with the
            // blank after the colon. "Content-Length: 42\r" loses its first 15 characters, the
            // name and colon, and gives 42. Names are lowered first because HTTP ignores their
            // case.
            for (const QByteArray &line : buffer->left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    length = line.mid(15).trimmed().toLongLong();
                }
            }
            // The 4 is the length of the blank-line mark "\r\n\r\n". With `end` at 100 and a
            // length of 42, the request is complete at 146 bytes.
            if (buffer->size() < end + 4 + length) {
                return;
            }
            bodies.append(buffer->mid(end + 4, int(length)));
            // Emptied so that another request on the same socket would be read from its own start.
            buffer->clear();
            const QByteArray reply = replies.isEmpty() ? http(500, "") : replies.takeFirst();
            // HELD is a mark and never goes over the wire: the socket stays open and silent, which
            // leaves the client waiting for its reply.
            if (reply == HELD) {
                held = socket;
                return;
            }
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }
};

// The label holds HTML, so the text goes through a QTextDocument to come out as the plain lines a
// reader sees. A popup that is no VeldranDecisionPrompt gives an empty string, which fails the
// comparisons made with it.
QString statement_of(VeldranPopupWindow &popup)
{
    auto *decision = qobject_cast<VeldranDecisionPrompt *>(&popup);
    if (decision == nullptr) {
        return {};
    }
    QTextDocument document;
    document.setHtml(decision->reason_label->text());
    return document.toPlainText();
}

// Types into the form with real keys, optionally clears the diagnostics box, reviews.
PromptScript::Answer fill_form(const QString &description, bool keep_diagnostics, QString *seen_description = nullptr)
{
    // The lambda runs later, when the form opens, so the description is copied into it.
    // `seen_description` is copied as a pointer, and its string must still exist by then.
    return [=](VeldranPopupWindow &popup) {
        // The cast is unchecked, so this answer belongs only to steps that expect FORM.
        auto &form = static_cast<VeldranProblemReportPrompt &>(popup);
        // The form has to open with the cursor in its description, ready for typing.
        QCOMPARE(QApplication::focusWidget(), form.description_field);
        if (seen_description != nullptr) {
            *seen_description = form.description_field->toPlainText();
        }
        // Typing replaces the selection, so a draft the form opened with does not mix with the new
        // words.
        form.description_field->selectAll();
        QTest::keyClicks(form.description_field, description);
        // A click toggles the box, so it is made only when the box is checked; otherwise it would
        // turn diagnostics on.
        if (!keep_diagnostics && form.diagnostics_checkbox->isChecked()) {
            // Aimed near the left edge, where the box itself is drawn. A QCheckBox reacts to
            // clicks on its box and label, and the middle of a wide one may lie beyond both.
            QTest::mouseClick(form.diagnostics_checkbox, Qt::LeftButton, Qt::NoModifier,
                              QPoint(6, form.diagnostics_checkbox->height() / 2));
        }
        QTest::mouseClick(form.review_button, Qt::LeftButton);
    };
}

// Reads the text the form opened with and then leaves by Escape, so a test can look at the kept
// draft without sending. The pointer must not be null here, unlike in fill_form().
PromptScript::Answer escape_form(QString *seen_description)
{
    return [=](VeldranPopupWindow &popup) {
        auto &form = static_cast<VeldranProblemReportPrompt &>(popup);
        *seen_description = form.description_field->toPlainText();
        QTest::keyClick(form.description_field, Qt::Key_Escape);
    };
}

const QString FORM = QStringLiteral("VeldranProblemReportPrompt");
const QString REVIEW = QStringLiteral("VeldranExpandableSummaryPrompt");
// statement_of() finds text in this popup through a cast to VeldranDecisionPrompt, so the notice
// has to be of that type or derived from it.
const QString NOTICE = QStringLiteral("VeldranNoticePrompt");

}  // namespace

// Each test queues server replies and scripted answers, opens the form and then compares what the
// popups showed with what the server received. show_problem_report() returns after the form and
// review are answered: true means a send has started, false that none did. The outcome notice
// comes later through the event loop, so tests wait for it by counting answered prompts.
class TestMenusProblemReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void a_reviewed_report_reaches_the_server();
    void a_failed_send_keeps_the_text();
    void edit_then_cancel_sends_nothing();
    void a_refused_report_keeps_its_draft_when_the_earlier_one_arrives();
    void closing_cancels_a_report_on_its_way();
    // Qt Test calls the _data function to fill a table and then runs the test of the same name
    // once per row, with init() and cleanup() around each row.
    void preview_text_data();
    void preview_text();
    void category_labels();
    void form_fields_take_the_field_colour();

private:
    // Declared before the window and so destroyed after it. The folder is made once and serves
    // every test of the class.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    PromptScript script_;
    std::unique_ptr<ReportServer> server_;
};

// Runs once, before the first window is built, so the window's settings land in the temporary
// folder and not in the user's own.
void TestMenusProblemReport::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMenusProblemReport::init()
{
    // The server comes first because listen() picks a free port, and the address put into the
    // environment needs that number. Both are ready before the window exists.
    server_ = std::make_unique<ReportServer>();
    QVERIFY(server_->listen(QHostAddress::LocalHost));
    qputenv("VELDRAN_DIAGNOSTIC_SERVICE_URL",
            QStringLiteral("http://127.0.0.1:%1/report").arg(server_->serverPort()).toUtf8());
    // A fresh script starts counting at zero, which the answered() totals in the tests rely on.
    script_ = PromptScript();
    window_ = std::make_unique<Main>();
    window_->services_part().set_prompt_answerer(script_.answerer());
    window_->resize(1100, 760);
    window_->show();
    // The tests send real keys and clicks and check the focus, so they start once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestMenusProblemReport::cleanup()
{
    QVERIFY2(script_.failures().isEmpty(), qPrintable(script_.failures().join(QLatin1Char('\n'))));
    // The window goes before the server, so whatever it still has under way ends while its peer
    // exists.
    window_.reset();
    server_.reset();
    qunsetenv("VELDRAN_DIAGNOSTIC_SERVICE_URL");
}

void TestMenusProblemReport::a_reviewed_report_reaches_the_server()
{
    server_->replies = {ACCEPTED};
    QString details;
    QString sent;
    // The blanks around the text are deliberate: the review and the sent body are both expected
    // without them.
    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("  The counts froze.  "), false))
        .expect(REVIEW, QStringLiteral("Review Problem Report"),
                PromptScript::inspect(
                    [&details](VeldranPopupWindow &popup) {
                        details = static_cast<VeldranExpandableSummaryPrompt &>(popup).details_view->toPlainText();
                    },
                    PromptScript::click(QStringLiteral("Send Report"))))
        .expect(NOTICE, QStringLiteral("Report Sent"),
                PromptScript::inspect([&sent](VeldranPopupWindow &popup) { sent = statement_of(popup); },
                                      PromptScript::click(QStringLiteral("OK"))));
    // Goes through the menu action, where the other tests call show_problem_report() directly.
    window_->controls().action_report_problem->trigger();
    // Three answers are form, review and notice; the last one depends on the server's reply, hence
    // the wait.
    QTRY_COMPARE_WITH_TIMEOUT(script_.answered(), 3, 15000);
    QVERIFY2(details.startsWith(QStringLiteral("Manual problem report\n\nCategory: Unexpected behaviour\n"
                                               "Reply email: Not provided\n\nWhat happened:\nThe counts froze.\n\n"
                                               "Steps to reproduce:\nNot provided\n\nTechnical diagnostics:\n"
                                               "Not included")),
             qPrintable(details));
    QCOMPARE(sent,
             QStringLiteral("Your problem report was sent to VELDRAN support. Thank you.\n\nReference: 01234567"));
    // One body means that an accepted report is not sent a second time.
    QCOMPARE(server_->bodies.size(), 1);
    const ordered_json body = ordered_json::parse(server_->bodies.first().toStdString());
    QCOMPARE(body.at("description"), ordered_json("The counts froze."));
    // The wire carries the category's key, while the review above shows its label, "Unexpected
    // behaviour".
    QCOMPARE(body.at("category"), ordered_json("unexpected_behavior"));
    // at() throws on a missing key, so this asks for a "diagnostics" entry that is present and
    // null.
    QVERIFY(body.at("diagnostics").is_null());

    // Delivered: the next form starts empty.
    QString reopened = QStringLiteral("unset");
    script_.expect(FORM, QStringLiteral("Report a Problem"), escape_form(&reopened));
    // Escape gives false. `reopened` starts as "unset", so an answer that never ran cannot pass
    // for an empty form.
    QCOMPARE(window_->show_problem_report(), false);
    QCOMPARE(reopened, QString());
}

void TestMenusProblemReport::a_failed_send_keeps_the_text()
{
    // Two refusals cover a first try and one resend; a further request would get the default 500,
    // which is no success either.
    server_->replies = {http(503, ""), http(503, "")};
    QString refused;
    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("Saving failed."), false))
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::click(QStringLiteral("Send Report")))
        .expect(NOTICE, QStringLiteral("Report Not Sent"),
                PromptScript::inspect([&refused](VeldranPopupWindow &popup) { refused = statement_of(popup); },
                                      PromptScript::click(QStringLiteral("OK"))));
    // True although the report will fail: the value tells that sending began, and the notice tells
    // how it ended.
    QCOMPARE(window_->show_problem_report(), true);
    QTRY_COMPARE_WITH_TIMEOUT(script_.answered(), 3, 20000);
    // Compares the ending alone, so the reason given before it may be worded freely.
    QVERIFY2(refused.endsWith(QStringLiteral("\n\nYour text remains available if you open Report a Problem again.")),
             qPrintable(refused));
    QString reopened;
    script_.expect(FORM, QStringLiteral("Report a Problem"), escape_form(&reopened));
    QCOMPARE(window_->show_problem_report(), false);
    QCOMPARE(reopened, QStringLiteral("Saving failed."));
}

void TestMenusProblemReport::edit_then_cancel_sends_nothing()
{
    QString second_form;
    // Passing true leaves the diagnostics box as the form opened it. Edit Report brings the form
    // back, so the script runs form, review, form, review before Escape ends it.
    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("  First words  "), true))
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::click(QStringLiteral("Edit Report")))
        .expect(FORM, QStringLiteral("Report a Problem"),
                [&second_form](VeldranPopupWindow &popup) {
                    auto &form = static_cast<VeldranProblemReportPrompt &>(popup);
                    second_form = form.description_field->toPlainText();
                    QVERIFY(form.diagnostics_checkbox->isChecked());
                    // Goes to review without typing, so the text read above is what the form
                    // itself brought back, already trimmed.
                    QTest::mouseClick(form.review_button, Qt::LeftButton);
                })
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::key(Qt::Key_Escape));
    QCOMPARE(window_->show_problem_report(), false);
    QCOMPARE(second_form, QStringLiteral("First words"));
    // Runs the event loop for a moment, so a request started by mistake would have time to arrive
    // and be counted.
    QTest::qWait(100);
    QCOMPARE(server_->bodies.size(), 0);
    // Nothing was sent, so nothing was kept: the next form is empty again.
    QString reopened = QStringLiteral("unset");
    script_.expect(FORM, QStringLiteral("Report a Problem"), escape_form(&reopened));
    QCOMPARE(window_->show_problem_report(), false);
    QCOMPARE(reopened, QString());
}

void TestMenusProblemReport::a_refused_report_keeps_its_draft_when_the_earlier_one_arrives()
{
    server_->replies = {HELD};
    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("Earlier report."), false))
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::click(QStringLiteral("Send Report")));
    QCOMPARE(window_->show_problem_report(), true);
    // Makes sure the first report is complete at the server and still unanswered, as both the
    // second attempt and release() depend on it.
    QTRY_VERIFY_WITH_TIMEOUT(server_->held, 10000);

    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("Later report."), false))
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::click(QStringLiteral("Send Report")));
    // Send Report was clicked, yet the result is false: while one report is on its way, a second
    // is not started.
    QCOMPARE(window_->show_problem_report(), false);

    // Queued before the reply is released, because the notice may open as soon as the event loop
    // runs again. The total of 5 is two forms, two reviews and this notice.
    script_.expect(NOTICE, QStringLiteral("Report Sent"), PromptScript::click(QStringLiteral("OK")));
    server_->release(ACCEPTED);
    QTRY_COMPARE_WITH_TIMEOUT(script_.answered(), 5, 15000);
    // The earlier report's delivery does not take the later text with it.
    QString reopened;
    script_.expect(FORM, QStringLiteral("Report a Problem"), escape_form(&reopened));
    QCOMPARE(window_->show_problem_report(), false);
    QCOMPARE(reopened, QStringLiteral("Later report."));
    // The single body belongs to the earlier report; the later one never left the machine.
    QCOMPARE(server_->bodies.size(), 1);
}

// The close cancels a send still waiting for its reply instead of leaving it on the network
// for its 8-second wait and a resend.
void TestMenusProblemReport::closing_cancels_a_report_on_its_way()
{
    server_->replies = {HELD};
    script_.expect(FORM, QStringLiteral("Report a Problem"), fill_form(QStringLiteral("It hangs."), false))
        .expect(REVIEW, QStringLiteral("Review Problem Report"), PromptScript::click(QStringLiteral("Send Report")));
    QCOMPARE(window_->show_problem_report(), true);
    QTRY_VERIFY_WITH_TIMEOUT(server_->held, 15000);
    window_->close();
    // Dropping the connection shows here as an unconnected socket, and the null check covers one
    // already deleted. Three seconds is well below the 8-second wait, so a send that merely timed
    // out would not pass.
    QTRY_VERIFY_WITH_TIMEOUT(!server_->held || server_->held->state() == QAbstractSocket::UnconnectedState, 3000);
    // Leaves time for a resend to show up. The held request was already counted, so the total must
    // still be 1.
    QTest::qWait(700);
    QCOMPARE(server_->bodies.size(), 1);
}

void TestMenusProblemReport::preview_text_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("expected");
    // The expected column holds the whole preview: an empty optional field reads "Not provided",
    // and text of several lines keeps its breaks.
    QTest::newRow("nothing optional") << ""
                                      << ""
                                      << "Manual problem report\n\nCategory: Performance or freezing\nReply email: Not "
                                         "provided\n\nWhat happened:\nLine one\nline two\n\nSteps to reproduce:\nNot "
                                         "provided\n\nTechnical diagnostics:\nNot included";
    QTest::newRow("steps and address") << "1. Open\n2. Search"
                                       << "me@example.org"
                                       << "Manual problem report\n\nCategory: Performance or freezing\nReply email: "
                                          "me@example.org\n\nWhat happened:\nLine one\nline two\n\nSteps to "
                                          "reproduce:\n1. Open\n2. Search\n\nTechnical diagnostics:\nNot included";
}

void TestMenusProblemReport::preview_text()
{
    QFETCH(QString, steps);
    QFETCH(QString, email);
    QFETCH(QString, expected);
    const ordered_json draft = {{"category", "performance"},
                                {"description", "Line one\nline two"},
                                {"steps", steps.toStdString()},
                                {"reply_email", email.toStdString()},
                                {"include_diagnostics", false}};
    // The same draft is built twice so that the ids can be compared: equal input must still give
    // each report its own.
    const ordered_json first = window_->menus_part().menus_area().build_problem_report(draft);
    const ordered_json second = window_->menus_part().menus_area().build_problem_report(draft);
    QStringList keys;
    for (const auto &item : first.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    // ordered_json keeps keys in the order they were added, so this fixes the order of the fields
    // as well as their names.
    QCOMPARE(keys.join(','), QStringLiteral("report_type,report_version,created_at,veldran_version,system,report_id,"
                                            "category,description,steps,reply_email,diagnostics"));
    QCOMPARE(first.at("report_type"), ordered_json("manual_problem"));
    QCOMPARE(first.at("report_version"), ordered_json(1));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                .match(QString::fromStdString(first.at("report_id").get<std::string>()))
                .hasMatch());
    QVERIFY(first.at("report_id") != second.at("report_id"));
    // The time is in whole seconds and ends in the written offset "+00:00"; a trailing "Z" or
    // fractions of a second would not match.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00$"))
                .match(QString::fromStdString(first.at("created_at").get<std::string>()))
                .hasMatch());
    QVERIFY(first.at("diagnostics").is_null());
    QCOMPARE(first.at("steps"), ordered_json(steps.toStdString()));
    QCOMPARE(window_->menus_part().menus_area().problem_report_preview_text(first), expected);
}

void TestMenusProblemReport::category_labels()
{
    QCOMPARE(Main::problem_report_category_label("unexpected_behavior"), QStringLiteral("Unexpected behaviour"));
    QCOMPARE(Main::problem_report_category_label("import_open_save"), QStringLiteral("Import, open, or save"));
    QCOMPARE(Main::problem_report_category_label("other"), QStringLiteral("Other"));
    // Keys are matched with their case, so "Performance" is unknown although "performance" is a
    // category. Unknown texts, null and numbers all give "Other" instead of throwing.
    QCOMPARE(Main::problem_report_category_label("Performance"), QStringLiteral("Other"));
    QCOMPARE(Main::problem_report_category_label(ordered_json()), QStringLiteral("Other"));
    QCOMPARE(Main::problem_report_category_label(3), QStringLiteral("Other"));
}

// Over the real window, whose own sheet also names text fields, the form's fields show
// the popup's field colour.
void TestMenusProblemReport::form_fields_take_the_field_colour()
{
    window_->apply_appearance(QStringLiteral("dark"), false);
    // Read after the appearance is applied, since the roles are asked of the window in its current
    // look.
    const QColor field(VeldranPopupWindow::appearance_roles(*window_).field);
    QColor description;
    QColor email;
    script_.expect(FORM, QStringLiteral("Report a Problem"), [&](VeldranPopupWindow &popup) {
        auto &form = static_cast<VeldranProblemReportPrompt &>(popup);
        const QImage image = form.grab().toImage();
        // Widget positions are in logical units and image pixels in device units. At a ratio of 2
        // the point (40, 40) is found at pixel (80, 80).
        const qreal ratio = image.devicePixelRatio();
        description = image.pixelColor(form.description_field->mapTo(&form, QPoint(40, 40)) * ratio);
        // Taken near the right end and close to the top, away from the frame and from where
        // left-aligned text begins.
        email = image.pixelColor(form.email_field->mapTo(&form, QPoint(form.email_field->width() - 12, 6)) * ratio);
        QTest::keyClick(form.description_field, Qt::Key_Escape);
    });
    QCOMPARE(window_->show_problem_report(), false);
    // Compares the "#rrggbb" names, because QColor's own equality also looks at alpha and at how
    // the colour is stored.
    QCOMPARE(description.name(), field.name());
    QCOMPARE(email.name(), field.name());
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMenusProblemReport)
#include "test_menus_problem_report.moc"
