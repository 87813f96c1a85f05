// Pictures of the transcript workspace's surfaces and of the small inputs, for review by
// eye, with a few checks that what was photographed is composed as the workspace does.

#include "widgets/calm_attached_inspector_frame.h"
#include "widgets/calm_flow_layout.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/calm_transcript_workspace_frame.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/equal_width_tab_bar.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/rounded_clip_frame.h"
#include "widgets/scope_line_edit.h"
#include "widgets/transcript_text_edit.h"
#include "widgets/word_list_overview_card.h"

#include "support/test_support.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A fixture that cannot be opened yields a null string, so the failure is not reported here. It
// surfaces in transcript_frame(), where the check that the view's text is not empty fails before
// any picture is taken.
QString fixture_transcript()
{
    QFile file(veldran::test::fixture_path(QStringLiteral("concordance/talk_a.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The transcript workspace as it composes its document canvas: the frame, a document
// card holding a 48 px find bar and the view, and an inspector side with speaker chips.
struct Workspace {
    // The shell is held by value and is the root of the widget tree, so destroying the Workspace
    // deletes everything below it. The two pointers are borrowed from that tree and must not be
    // deleted or outlive the struct.
    QWidget shell;
    CalmTranscriptWorkspaceFrame *frame = nullptr;
    TranscriptTextEdit *view = nullptr;

    // Builds and sizes the tree but does not show it. Positions and sizes settle when the caller
    // shows the shell, so they should not be read before then.
    explicit Workspace(bool light)
    {
        shell.setObjectName(QStringLiteral("calmWorkspaceShell"));
        auto *shell_layout = new QVBoxLayout(&shell);
        shell_layout->setContentsMargins(0, 0, 0, 0);
        frame = new CalmTranscriptWorkspaceFrame(12, 260, &shell);
        frame->setObjectName(QStringLiteral("calmTranscriptWorkspace"));
        frame->setAutoFillBackground(false);
        frame->setAttribute(Qt::WA_TranslucentBackground);
        shell_layout->addWidget(frame);
        auto *row = new QHBoxLayout(frame);
        // This 1 px margin, with no margin or spacing in the card, puts the view's top at 1 + 48 =
        // 49 px in the frame. transcript_frame() compares the frame's editor_top() with that
        // number, so a change to this margin or to the find bar's height must be carried there.
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        auto *card = new QWidget(frame);
        card->setObjectName(QStringLiteral("calmTranscriptDocumentCard"));
        auto *card_layout = new QVBoxLayout(card);
        card_layout->setContentsMargins(0, 0, 0, 0);
        card_layout->setSpacing(0);
        auto *find_bar = new QLabel(QStringLiteral("  Find in transcript"), card);
        find_bar->setFixedHeight(48);
        card_layout->addWidget(find_bar);
        view = new TranscriptTextEdit(card);
        view->setObjectName(QStringLiteral("label_text_FileView"));
        view->setPlainText(fixture_transcript());
        view->setStyleSheet(QString());
        view->setFrameShape(QFrame::NoFrame);
        view->setLineWidth(0);
        view->set_calm_bottom_left_radius(11);
        view->set_calm_parent_paints_gutter(true);
        view->setAutoFillBackground(false);
        view->viewport()->setAutoFillBackground(false);
        view->viewport()->setAttribute(Qt::WA_TranslucentBackground);
        view->setProperty("appearanceMode", light ? "light" : "dark");
        // palette() gives a constant reference, so the colour is changed in a copy and set back.
        // The other roles keep the values they had.
        QPalette text_colours = view->palette();
        text_colours.setColor(QPalette::Text, light ? QColor("#1C1C1E") : QColor("#E8ECF1"));
        view->setPalette(text_colours);
        card_layout->addWidget(view, 1);
        row->addWidget(card, 1);
        auto *inspector = new QWidget(frame);
        // With the row's 1 px right margin the inspector takes up the last 260 px of the frame,
        // the number the frame was constructed with. The two should change together.
        inspector->setFixedWidth(259);
        auto *chips = new CalmFlowLayout(inspector, 12);
        // The codes differ in length, so the flow layout has chips of uneven width to place.
        for (const char *code : {"SPK1", "SPK2", "Interviewer", "A", "Narrator", "B"}) {
            auto *chip = new QLabel(QString::fromLatin1(code), inspector);
            chip->setStyleSheet(QStringLiteral("border: 1px solid #87919E; border-radius: 9px; padding: 2px 8px;"));
            chips->addWidget(chip);
        }
        row->addWidget(inspector);
        view->update_line_number_area_width();
        // Only the light variant sets colours. The dark one is photographed with those the frame
        // starts with.
        if (light) {
            frame->set_colours("#F5F7FA", "#D5DBE3", "#EEF1F5", "#EDF0F4", "#EEF1F5");
        }
        frame->set_glass(light, light);
        shell.resize(1000, 600);
    }
};

}  // namespace

class TestEditorScreenshots : public QObject {
    Q_OBJECT

private slots:
    // Each row makes a fresh Workspace and its own picture, so the file names must differ or the
    // second would overwrite the first.
    void transcript_frame_data()
    {
        QTest::addColumn<bool>("glass");
        QTest::addColumn<QString>("file");
        QTest::newRow("dark, flat") << false << "transcript-frame.png";
        QTest::newRow("light glass in the shell") << true << "transcript-frame-glass.png";
    }
    void transcript_frame()
    {
        QFETCH(bool, glass);
        QFETCH(QString, file);
        // The glass flag is passed as the light flag, so the two go together: the rows cover dark
        // without glass and light with glass, and no other pairing.
        Workspace workspace(glass);
        workspace.shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace.shell));
        QVERIFY(!workspace.view->toPlainText().isEmpty());
        QCOMPARE(workspace.frame->size(), QSize(1000, 600));
        QCOMPARE(workspace.frame->gutter_width(), workspace.view->line_number_area_width());
        QCOMPARE(workspace.frame->editor_top(), 49);
        const QImage image = workspace.shell.grab().toImage();
        // The picture is saved before the pixel check below, so a wrong gutter colour still leaves
        // an image to look at.
        QVERIFY(image.save(veldran::test::screenshot_path(file)));
        // The gutter strip lies under the view's numbers: the frame's colour shows there.
        const QPoint strip = workspace.view->line_number_area->mapTo(&workspace.shell, QPoint(2, 200));
        // name() gives "#rrggbb" without alpha, so the comparison is of red, green and blue alone.
        QCOMPARE(QColor(image.pixel(strip)).name(), workspace.frame->gutter_background().name());
    }

    void controls_gallery()
    {
        QWidget gallery;
        // A sheet without a selector also reaches the descendants, so this background applies to
        // the controls as well as to the gallery itself.
        gallery.setStyleSheet(QStringLiteral("background: #F2F4F7;"));
        auto *grid = new QVBoxLayout(&gallery);
        auto *card = new WordListOverviewCard(&gallery);
        card->setFixedHeight(120);
        card->set_single_page(false);
        grid->addWidget(card);
        // Made without a parent; grid->addLayout(row) below takes ownership of it. The controls
        // put in it are already children of the gallery.
        auto *row = new QHBoxLayout();
        auto *spin = new ElegantSpinBox(&gallery);
        spin->setFixedSize(64, 22);
        spin->set_appearance_mode(QStringLiteral("light"));
        row->addWidget(spin);
        auto *scope = new ScopeLineEdit(QStringLiteral("All text files"), &gallery);
        scope->set_appearance_mode(QStringLiteral("light"));
        scope->setFixedSize(240, 28);
        scope->setResetVisible(true);
        row->addWidget(scope);
        auto *tabs = new EqualWidthTabBar(&gallery);
        tabs->setExpanding(true);
        for (const char *name : {"Files", "Speakers", "Search"})
            tabs->addTab(QString::fromLatin1(name));
        tabs->setFixedWidth(286);
        row->addWidget(tabs);
        grid->addLayout(row);
        auto *clip = new RoundedClipFrame(12, &gallery);
        auto *clip_layout = new QVBoxLayout(clip);
        clip_layout->setContentsMargins(1, 1, 1, 1);
        clip_layout->addWidget(new QLabel(QStringLiteral("  toolbar"), clip));
        clip_layout->addWidget(new CalmHairlineFrame(clip));
        auto *editor = new LineNumberedPlainTextEdit(clip);
        editor->setPlainText(fixture_transcript());
        clip_layout->addWidget(editor);
        clip_layout->addWidget(new CalmHairlineFrame(clip));
        clip->set_foreground_outline(true);
        auto *lower = new QHBoxLayout();
        lower->addWidget(clip, 1);
        auto *inspector = new CalmAttachedInspectorFrame(11, &gallery);
        inspector->setFixedWidth(160);
        lower->addWidget(inspector);
        // The stretch gives this row the height left over by the card of fixed height and the row
        // of small inputs.
        grid->addLayout(lower, 1);
        gallery.resize(760, 520);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QVERIFY(gallery.grab().save(veldran::test::screenshot_path(QStringLiteral("controls-gallery-editors.png"))));
        // Three tabs share 286 px, which is 95 px each with 1 px left over. The first tab is
        // expected to take that odd pixel, hence 96.
        QCOMPARE(tabs->tabRect(0).width(), 96);
    }
};

// Supplies a main() that creates the QApplication these widgets need and runs the slots. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEditorScreenshots)
#include "test_editor_screenshots.moc"
