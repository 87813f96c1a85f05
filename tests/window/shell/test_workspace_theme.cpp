#include "appearance/colour_blending.h"
#include "window/appearance/appearance_part.h"
#include "window/concordance/concordance_page.h"
#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_part.h"

#include "appearance/page_themes.h"
#include "appearance/workspace_style_sheet.h"
#include "appearance/workspace_theme_colours.h"
#include "resources/veldran_resources.h"
#include "shell/aurora_workspace_body.h"
#include "shell/calm_results_card.h"
#include "shell/shell_colours.h"
#include "support/test_support.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/rounded_clip_frame.h"
#include "widgets/statistics_header_view.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_primary_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "window/appearance/appearance_area.h"
#include "window/statistics/statistics_area.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace veldran::appearance;

namespace {

// The parent owns the new widget. With a null parent the caller has to pass it on to a stack or
// tab widget, which then takes ownership. The object name matters because style sheet selectors
// and lookups by name depend on it.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Looks at alpha alone, since a transparent fill may keep any RGB value. The disabled group is
// tested as well because a widget takes its colours from there when it is disabled.
bool fill_is_transparent(const QWidget *widget, QPalette::ColorRole role)
{
    return widget->palette().color(QPalette::Active, role).alpha() == 0 &&
           widget->palette().color(QPalette::Disabled, role).alpha() == 0;
}

}  // namespace

// Lets the enum travel through the "style" columns, whose values are held in a QVariant.
Q_DECLARE_METATYPE(VisualStyle)

// The real window with stand-ins, named as their builders name them, for the parts of the
// workspaces that are built elsewhere: the shell's frames, the concordance page, the
// sequences and statistics pages.
class TestWorkspaceTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void absent_pages_are_skipped();
    void real_concordance_page_follows_the_appearance_data();
    void real_concordance_page_follows_the_appearance();
    void every_page_follows_the_appearance_data();
    void every_page_follows_the_appearance();
    void hidden_window_styles_the_whole_shell();
    void shown_window_restyles_only_the_displayed_roots();
    void leaving_aurora_keeps_the_glass_fills();
    void import_workspace_and_views();
    void statistics_layers_and_delegates_data();
    void statistics_layers_and_delegates();
    void themed_window_on_screen();

private:
    void build_stand_ins();
    void apply(VisualStyle style, bool light);
    PageThemeInputs page_inputs(bool light) const;

    // Shared by all the cases and alive longer than any of their windows.
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    // From here on the members watch widgets and a delegate owned by the window's object tree.
    // They are null until build_stand_ins() runs and again once cleanup() has destroyed the
    // window, so a case cannot pick up a widget of the previous one.
    QPointer<QWidget> shell_;
    QPointer<QStackedWidget> stack_;
    QPointer<QFrame> corpus_card_;
    QPointer<CalmResultsCard> results_card_;
    QPointer<QFrame> pager_;
    QPointer<QFrame> clipboard_pager_;
    QPointer<QToolButton> clear_button_;
    QPointer<QComboBox> match_combo_;
    QPointer<CalmResultsCard> sequences_card_;
    QPointer<QComboBox> sequence_mode_;
    QPointer<QFrame> sequences_primary_;
    QPointer<QTableView> statistics_table_;
    QPointer<QTableView> detail_table_;
    QPointer<StatisticsPercentageDelegate> percentage_delegate_;
    QPointer<CalmResultsCard> statistics_card_;
    QPointer<CalmResultsCard> top_card_;
    QPointer<QTabWidget> statistics_tabs_;
    QPointer<QWidget> structural_;
    QPointer<QPushButton> generate_;
};

void TestWorkspaceTheme::initTestCase()
{
    QVERIFY(config_home_.isValid());
    // Has to precede the first Main, whose construction already applies a theme, so that the
    // appearance does not depend on the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestWorkspaceTheme::init()
{
    window_ = std::make_unique<Main>();
    // A speaker chip on the transcript inspector, for the theme to restyle.
    window_->transcript_part().rebuild_file_view_speaker_chips({QStringLiteral("S1")});
}

void TestWorkspaceTheme::cleanup() { window_.reset(); }

void TestWorkspaceTheme::build_stand_ins()
{
    Main &w = *window_;
    shell_ = child<QFrame>(w.centralwidget, "calmWorkspaceShell");
    w.controls().calm_workspace_shell = shell_;
    // Needs its real type: every_page_follows_the_appearance() casts the body back to it to read
    // its aurora state.
    w.controls().calm_workspace_body = child<AuroraWorkspaceBody>(shell_, "calmWorkspaceBody");
    corpus_card_ = child<QFrame>(shell_, "calmCorpusCard");
    w.controls().calm_corpus_card = corpus_card_;
    auto *container = child<QWidget>(shell_, "mainTabsContainer");
    w.controls().main_tabs_container = container;
    stack_ = child<QStackedWidget>(shell_, "calmContentStack");
    w.controls().calm_content_stack = stack_;

    auto *page = child<QWidget>(nullptr, "calmConcordancePage");
    stack_->addWidget(page);
    // The page for index 1, where shown_window_restyles_only_the_displayed_roots() moves the stack
    // to take the concordance page off display.
    stack_->addWidget(new QWidget);
    w.controls().calm_concordance_page = page;
    results_card_ = child<CalmResultsCard>(page, "calmResultsCard");
    child<QFrame>(results_card_, "calmResultsActions");
    pager_ = child<QFrame>(results_card_, "calmConcordancePager");
    clear_button_ = child<QToolButton>(page, "calmQueryClear");
    w.controls().calm_query_clear_button = clear_button_;
    match_combo_ = child<QComboBox>(page, "calmMatchCombo");
    child<QToolButton>(page, "calmScopeArrow");
    // Has the same object name as the pager on the concordance page but sits on another tab, so a
    // sheet set on that page cannot reach it by inheritance.
    clipboard_pager_ = child<QFrame>(w.tab_2, "calmConcordancePager");

    auto *sequences = child<QWidget>(nullptr, "calmSequencesPage");
    w.tabWidget_Concordance->addTab(sequences, QStringLiteral("Sequences"));
    // Redirects the controls from the sequences page made with the window to this one; the
    // statistics page is redirected in the same way below.
    w.controls().calm_sequences_page = sequences;
    sequences_card_ = child<CalmResultsCard>(sequences, "calmSequencesCard");
    sequence_mode_ = child<QComboBox>(sequences, "calmSequenceFilterMode");
    sequences_primary_ = child<QFrame>(sequences, "calmSequencesPrimary");

    auto *statistics = child<QWidget>(nullptr, "calmStatisticsPage");
    w.tabWidget_Concordance->addTab(statistics, QStringLiteral("Statistics"));
    w.controls().calm_statistics_page = statistics;
    structural_ = child<QWidget>(statistics, "calmStatisticsWorkspace");
    statistics_card_ = child<CalmResultsCard>(structural_, "calmStatisticsCard");
    child<CalmResultsCard>(structural_, "calmStatisticsOverview");
    child<CalmResultsCard>(structural_, "calmStatisticsDetailCard");
    top_card_ = child<CalmResultsCard>(structural_, "calmStatisticsTopCard");
    statistics_tabs_ = child<QTabWidget>(statistics_card_, "calmStatisticsTabs");
    auto *tab = child<QWidget>(nullptr, "calmStatisticsTab");
    statistics_tabs_->addTab(tab, QStringLiteral("Texts"));
    statistics_table_ = child<QTableView>(tab, "calmStatisticsTable");
    // The detail table below has the same object name, so the name cannot tell the two apart; this
    // property is set on the main table only.
    statistics_table_->setProperty("statisticsMainTable", true);
    statistics_table_->setHorizontalHeader(new StatisticsHeaderView(Qt::Horizontal, statistics_table_));
    auto *model = new QStandardItemModel(2, 2, statistics_table_);
    statistics_table_->setModel(model);
    // A view does not take ownership of a delegate, and neither of its model, so the table is
    // given as the parent of both.
    percentage_delegate_ = new StatisticsPercentageDelegate(statistics_table_);
    statistics_table_->setItemDelegateForColumn(1, percentage_delegate_);
    // A detail table keeps Qt's own header: it is made see-through but gets no colours.
    detail_table_ = child<QTableView>(statistics_card_, "calmStatisticsTable");

    generate_ = new QPushButton(w.tab_6);
    generate_->setObjectName(QStringLiteral("calmGenerateWordList"));
    // Both settings are the opposite of what import_workspace_and_views() expects after a theme
    // pass, so that case sees them changed and not merely left at a suitable default.
    generate_->setAutoDefault(true);
    generate_->setFocusPolicy(Qt::NoFocus);
    w.controls().calm_generate_word_list_button = generate_;
}

void TestWorkspaceTheme::apply(VisualStyle style, bool light)
{
    // Indexed by the enum's value, so the names must stand in the order of the enumerators; a
    // style added to the enum needs its name here too.
    const char *names[] = {"calm", "aurora", "clarity"};
    // Written before apply_appearance(), which is given only the light or dark mode and finds the
    // style in this shared state.
    window_->appearance_shared().appearance.visual_style = QString::fromLatin1(names[int(style)]);
    window_->apply_appearance(light ? QStringLiteral("light") : QStringLiteral("dark"), false, true);
    // The appearance pass lets Qt polish the new sheets, which takes their backgrounds into
    // the palettes and turns styled backgrounds back on; what the themes themselves set is
    // read right after a refresh.
    window_->appearance_shared().refresh_calm_shell_theme();
}

// Takes the style and the accent colours from the window, so it describes the wanted appearance
// only after apply(). The mode is not read back: the argument has to be the one apply() was given.
PageThemeInputs TestWorkspaceTheme::page_inputs(bool light) const
{
    PageThemeInputs inputs;
    inputs.light = light;
    inputs.style = visual_style_of(window_->visual_style());
    inputs.accent = window_->accent_colors().base;
    inputs.accent_roles = window_->accent_colors();
    inputs.surface_roles = window_->appearance_surface_roles(light);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(light);
    return inputs;
}

void TestWorkspaceTheme::absent_pages_are_skipped()
{
    // A window whose sequences and statistics pages are gone: every appearance still
    // themes what exists.
    delete window_->controls().calm_sequences_page.data();
    // Deleting a page also removes its tab, and the guarded pointer in the controls turns null,
    // which is how the theme can tell that the page is absent.
    delete window_->controls().calm_statistics_page.data();
    // What the construction's theme kept of them goes too.
    window_->appearance_part().appearance_area().sequences_theme_qss().reset();
    window_->appearance_part().appearance_area().statistics_theme_qss().reset();
    window_->appearance_part().appearance_area().statistics_percentage_colours().reset();
    QVERIFY(window_->controls().calm_concordance_page);
    // The status dot went with the statistics page it was on, so the theme has to cope with the
    // missing label too.
    QVERIFY(!window_->statistics_part().statistics_area().page().statistics_status_dot);
    QVERIFY(!window_->controls().calm_sequences_page);
    QVERIFY(!window_->controls().calm_statistics_page);
    // Runs all six combinations and ends with clarity dark, which the comparison with
    // page_inputs(false) below relies on.
    for (const VisualStyle style : {VisualStyle::calm, VisualStyle::aurora, VisualStyle::clarity}) {
        apply(style, true);
        apply(style, false);
    }
    // The three caches were emptied before the loop, so a value in one of them now would mean that
    // a theme was built for a page that is gone.
    QVERIFY(!window_->appearance_part().appearance_area().sequences_theme_qss().has_value());
    QVERIFY(!window_->appearance_part().appearance_area().statistics_theme_qss().has_value());
    QVERIFY(!window_->appearance_part().appearance_area().statistics_percentage_colours().has_value());
    // The page that exists keeps the sheet of the last appearance, clarity dark.
    QCOMPARE(window_->appearance_part().appearance_area().concordance_theme_qss().value_or(QString()),
             concordance_page_theme(page_inputs(false)).page_qss);
    QVERIFY(window_->appearance_part().appearance_area().calm_workspace_theme_qss().has_value());
    const auto chips =
        window_->transcript_shared().transcript_page().calm_transcript_speaker_chip_host->findChildren<QLabel *>(
            QStringLiteral("calmTranscriptSpeakerChip"));
    // init() made one chip for "S1". Still finding exactly one after six passes shows that the
    // chips are restyled in place and do not pile up.
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips.front()->styleSheet(), window_->transcript_part().transcript_speaker_chip_stylesheet());
    QVERIFY(chips.front()->styleSheet().contains(
        window_->appearance_part().appearance_area().transcript_speaker_chip_colours()[0].name()));
}

void TestWorkspaceTheme::real_concordance_page_follows_the_appearance_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::newRow("calm light") << VisualStyle::calm << true;
    QTest::newRow("aurora dark") << VisualStyle::aurora << false;
    QTest::newRow("clarity dark") << VisualStyle::clarity << false;
}

// The page as its builder makes it, no stand-ins: the controls the workspace theme finds
// by name or member take the colours of the appearance.
void TestWorkspaceTheme::real_concordance_page_follows_the_appearance()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    // Without build_stand_ins() the controls still name the page built with the window, so the
    // lookups below search the real widgets.
    apply(style, light);
    Main &w = *window_;
    // Filled by hand because workspace_theme_colours() takes its own input type, not the one
    // page_inputs() returns. Everything but style and mode is read after apply(), once the window
    // holds this appearance's accents.
    WorkspaceThemeInputs inputs;
    inputs.light = light;
    inputs.style = style;
    inputs.accent = w.accent_colors().base;
    inputs.accent_roles = w.accent_colors();
    inputs.surface_roles = w.appearance_surface_roles(light);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(light);
    const WorkspaceThemeColours colours = workspace_theme_colours(inputs);

    QWidget *page = w.controls().calm_concordance_page.data();
    QVERIFY(page);
    QVERIFY(w.concordance_shared().concordance_page().calm_match_combo);
    QCOMPARE(w.concordance_shared().concordance_page().calm_match_combo->property("calmChevronColour").toString(),
             colours.header_ink);
    auto *arrow = page->findChild<QWidget *>(QStringLiteral("calmScopeArrow"));
    QVERIFY(arrow);
    QCOMPARE(arrow->property("calmChevronColour").toString(), colours.selected_ink);
    // The export and select menus share an object name; only the export one has a chevron.
    QVERIFY(w.controls().calm_export_results_button);
    QCOMPARE(w.controls().calm_export_results_button->property("calmChevronColour").toString(), colours.header_ink);
    QVERIFY(w.concordance_shared().concordance_page().calm_select_results_button);
    // An invalid variant means that the property was never set, which is stricter than comparing
    // with an empty colour: the theme must not have touched this button at all.
    QVERIFY(
        !w.concordance_shared().concordance_page().calm_select_results_button->property("calmChevronColour").isValid());
    QVERIFY(w.concordance_shared().concordance_page().calm_concordance_primary_delegate);
    QCOMPARE(w.concordance_shared().concordance_page().calm_concordance_primary_delegate->accent(),
             w.accent_colors().base);
}

// Four of the six combinations, chosen so that each style and each mode occurs and calm is seen in
// both modes.
void TestWorkspaceTheme::every_page_follows_the_appearance_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::newRow("calm light") << VisualStyle::calm << true;
    QTest::newRow("calm dark") << VisualStyle::calm << false;
    QTest::newRow("aurora light") << VisualStyle::aurora << true;
    QTest::newRow("clarity dark") << VisualStyle::clarity << false;
}

void TestWorkspaceTheme::every_page_follows_the_appearance()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    // The order matters: the widgets must be in place before the appearance pass that is to style
    // them.
    build_stand_ins();
    apply(style, light);
    const bool aurora = style == VisualStyle::aurora;
    const PageThemeInputs inputs = page_inputs(light);

    const ConcordancePageTheme concordance = concordance_page_theme(inputs);
    QCOMPARE(window_->controls().calm_concordance_page->styleSheet(), concordance.page_qss);
    QCOMPARE(*window_->appearance_part().appearance_area().concordance_theme_qss(), concordance.page_qss);
    QCOMPARE(pager_->styleSheet(), concordance.page_qss);
    // Both pagers carry the whole page sheet themselves. For the one on the clipboard tab this is
    // the only way to get it, as it lies outside the concordance page.
    QCOMPARE(clipboard_pager_->styleSheet(), concordance.page_qss);
    QVERIFY(clipboard_pager_->testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(clear_button_->property("calmClearColour").toString(), inputs.surface_roles.muted);
    QCOMPARE(results_card_->background(), QColor(inputs.surface_roles.reading));
    QCOMPARE(results_card_->border(), concordance.outline_colour);
    QCOMPARE(results_card_->glass_enabled(), aurora);
    // The results card has its foreground outline in every style, whereas the sequences card
    // further down has it in aurora alone.
    QVERIFY(results_card_->foreground_outline_enabled());
    QCOMPARE(match_combo_->property("calmChevronColour").toString(),
             light ? QStringLiteral("#373C46") : QStringLiteral("#C7CDD6"));

    const SequencesPageTheme sequences = sequences_page_theme(inputs);
    QCOMPARE(window_->controls().calm_sequences_page->styleSheet(), sequences.page_qss);
    QCOMPARE(*window_->appearance_part().appearance_area().sequences_theme_qss(), sequences.page_qss);
    QCOMPARE(sequences_primary_->styleSheet(), sequences.primary_qss);
    QCOMPARE(sequence_mode_->property("calmChevronColour").toString(), inputs.surface_roles.muted);
    QCOMPARE(sequences_card_->foreground_outline_enabled(), aurora);

    const StatisticsPageTheme statistics = statistics_page_theme(inputs);
    QCOMPARE(*window_->appearance_part().appearance_area().statistics_theme_qss(), statistics.page_qss);
    // The page's own sheet stands alone here, without the root rule and the workspace sheet,
    // because the page theme sets it after those have been composed.
    QCOMPARE(window_->controls().calm_statistics_page->styleSheet(), statistics.page_qss);
    // The status dot is redrawn for the style: an icon in clarity, the plain dot otherwise.
    QLabel *dot = window_->statistics_part().statistics_area().page().statistics_status_dot.data();
    QVERIFY(dot != nullptr);
    if (style == VisualStyle::clarity) {
        QVERIFY(!dot->pixmap(Qt::ReturnByValue).isNull());
    } else {
        QCOMPARE(dot->text(), QStringLiteral("\u25cf"));
    }

    // The workspace body keeps the canvas colour, a gradient in aurora leaving it as it was.
    auto *body = qobject_cast<AuroraWorkspaceBody *>(window_->controls().calm_workspace_body.data());
    // The mode is recorded on the body in every style, even where the aurora painting is switched
    // off.
    QCOMPARE(body->aurora_enabled(), aurora);
    QCOMPARE(body->aurora_light(), light);
    // The chip colours: outside aurora both are the selection colour.
    if (!aurora) {
        QCOMPARE(window_->appearance_part().appearance_area().transcript_speaker_chip_colours()[0],
                 QColor(concordance.selected));
        QCOMPARE(window_->appearance_part().appearance_area().transcript_speaker_chip_colours()[1],
                 QColor(concordance.selected));
    }
    // The chips' ink: the accent role's hue, reading 5:1 on the chip.
    const std::array<QColor, 3> chip = window_->appearance_part().appearance_area().transcript_speaker_chip_colours();
    // Light and dark take their ink from different accent roles, so the hue has to be compared
    // with the role that belongs to the mode.
    const QColor role = light ? window_->accent_colors().deep_text : window_->accent_colors().token_dark;
    // Entry 2 of the array is the ink and entry 0 a chip fill. The contrast is checked as a limit,
    // not as an exact colour, so it holds for any accent.
    QVERIFY(veldran::appearance::contrast_ratio(chip[2], chip[0]) >= 5.0);
    // Adjusting the lightness for contrast should keep the hue; up to three degrees are accepted
    // because rounding a colour can shift it slightly.
    QVERIFY(std::abs(chip[2].hslHue() - role.hslHue()) <= 3);
}

void TestWorkspaceTheme::hidden_window_styles_the_whole_shell()
{
    build_stand_ins();
    // A marker that no theme writes. If it is still there after the pass, the card was left out,
    // as it should be while the shell carries the sheet.
    corpus_card_->setStyleSheet(QStringLiteral("QFrame { color:#010203; }"));
    apply(VisualStyle::aurora, false);
    // Confirms the premise of the case: the whole sheet goes to the shell only while the window is
    // not on screen.
    QVERIFY(!window_->isVisible());
    QCOMPARE(shell_->styleSheet(), *window_->appearance_part().appearance_area().calm_workspace_theme_qss());
    QCOMPARE(*window_->appearance_part().appearance_area().calm_workspace_surface(), QStringLiteral("transparent"));
    // The roots get no sheet of their own while the shell carries the whole text.
    QCOMPARE(corpus_card_->styleSheet(), QStringLiteral("QFrame { color:#010203; }"));
    QCOMPARE(window_->tab_7->styleSheet(),
             hidden_page_qss(QStringLiteral("QWidget#tab_7"), QStringLiteral("transparent")));
    QCOMPARE(window_->controls().main_tabs_container->styleSheet(),
             hidden_page_qss(QStringLiteral("QWidget#mainTabsContainer"), QStringLiteral("transparent")));
    QCOMPARE(window_->tabWidget_Concordance->styleSheet(), hidden_tab_widget_qss(QStringLiteral("transparent")));
    // The second pass shows that the hidden pages follow a change of style: the fill goes from
    // "transparent" in aurora to the solid canvas colour in calm light.
    apply(VisualStyle::calm, true);
    QCOMPARE(window_->tab_7->styleSheet(), hidden_page_qss(QStringLiteral("QWidget#tab_7"), QStringLiteral("#F5F6F8")));
}

void TestWorkspaceTheme::shown_window_restyles_only_the_displayed_roots()
{
    build_stand_ins();
    // Done while the window is still hidden, so the shell gets a complete sheet that can be
    // recognised later.
    apply(VisualStyle::calm, false);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Copies taken once the window is on screen and before the next pass; they are what the shell
    // and the undisplayed tab are expected to keep.
    const QString hidden_sheet = shell_->styleSheet();
    const QString tab_sheet = window_->tab_7->styleSheet();
    // Makes the sequences page a displayed root, and with the stack on index 1 the concordance
    // page is no longer in view.
    window_->tabWidget_Concordance->setCurrentWidget(window_->controls().calm_sequences_page);
    stack_->setCurrentIndex(1);

    apply(VisualStyle::clarity, true);
    const QString workspace_sheet = *window_->appearance_part().appearance_area().calm_workspace_theme_qss();
    // Guards the next comparison: if both appearances had the same sheet, an unchanged shell would
    // prove nothing.
    QVERIFY(hidden_sheet != workspace_sheet);
    QCOMPARE(shell_->styleSheet(), hidden_sheet);
    QCOMPARE(window_->tab_7->styleSheet(), tab_sheet);
    // Tested with contains() because a root's sheet begins with its own background rule, ahead of
    // the workspace text.
    QVERIFY(corpus_card_->styleSheet().contains(workspace_sheet));
    // The sequences theme runs last and leaves its page-only sheet; the next composition
    // brings the root rule, the workspace sheet and the page sheet together.
    QCOMPARE(window_->controls().calm_sequences_page->styleSheet(),
             *window_->appearance_part().appearance_area().sequences_theme_qss());
    window_->_apply_current_calm_workspace_theme_qss();
    QVERIFY(
        window_->controls().calm_sequences_page->styleSheet().startsWith(QStringLiteral("QWidget#calmSequencesPage")));
    QVERIFY(window_->controls().calm_sequences_page->styleSheet().endsWith(
        workspace_sheet + *window_->appearance_part().appearance_area().sequences_theme_qss()));
}

void TestWorkspaceTheme::leaving_aurora_keeps_the_glass_fills()
{
    apply(VisualStyle::aurora, true);
    for (QWidget *page : {window_->tab_6, window_->tab_2, window_->tab_7, window_->tab_8}) {
        QVERIFY(page->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(page->testAttribute(Qt::WA_NoSystemBackground));
        QVERIFY(fill_is_transparent(page, QPalette::Window));
    }
    // This is the name Qt itself gives the stack inside a QTabWidget. It lies between the tab
    // widget and the pages, so a fill of its own would cover the backdrop.
    auto *tab_stack =
        window_->tabWidget_Concordance->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"));
    QCOMPARE(tab_stack->styleSheet(), QStringLiteral("background:transparent; border:none;"));
    apply(VisualStyle::calm, true);
    for (QWidget *page : {window_->tab_6, window_->tab_2, window_->tab_7, window_->tab_8}) {
        QVERIFY(!page->testAttribute(Qt::WA_TranslucentBackground));
        // Checked separately because Qt sets this attribute along with WA_TranslucentBackground
        // but does not clear it along with it; the theme has to switch off both.
        QVERIFY(!page->testAttribute(Qt::WA_NoSystemBackground));
        QVERIFY(page->testAttribute(Qt::WA_StyledBackground));
        // Auto-fill stays off after aurora as well: the page background is then drawn from the
        // style sheet, as WA_StyledBackground asks, and not from the palette.
        QVERIFY(!page->autoFillBackground());
    }
}

void TestWorkspaceTheme::import_workspace_and_views()
{
    build_stand_ins();
    apply(VisualStyle::aurora, true);
    Main &w = *window_;
    // Named so that the calls below show which of their two flags is the style and which the mode.
    const bool aurora = true;
    WorkspaceThemeInputs inputs;
    inputs.light = true;
    inputs.style = VisualStyle::aurora;
    inputs.accent = w.accent_colors().base;
    inputs.accent_roles = w.accent_colors();
    inputs.surface_roles = w.appearance_surface_roles(true);
    inputs.aurora_header_gradient = veldran::shell::aurora_header_gradient_css(true);
    const WorkspaceThemeColours c = workspace_theme_colours(inputs);

    QCOMPARE(w.btn_import_text->styleSheet(), import_submit_qss(c));
    QCOMPARE(w.btn_import_clear->styleSheet(), import_clear_qss(c, aurora, true));
    QCOMPARE(w.btn_clear_results_FVIEW->styleSheet(), result_action_button_qss(c, aurora, true));
    QCOMPARE(w.controls().calm_import_toolbar->styleSheet(),
             top_bar_qss(c, QStringLiteral("calmImportToolbar"), 11, false));
    QCOMPARE(w.controls().calm_import_footer->styleSheet(), import_footer_qss(c));
    // The cast checks that the control really is a RoundedClipFrame, since the border and glass
    // state can be read only from that type.
    auto *card = qobject_cast<RoundedClipFrame *>(w.controls().calm_import_editor_card.data());
    QVERIFY(card != nullptr);
    QCOMPARE(card->border(), c.sidebar_glass_border_colour);
    QCOMPARE(card->border().alpha(), 118);
    QVERIFY(card->glass_enabled());
    QVERIFY(card->foreground_outline_enabled());
    // The import dividers are stronger than the card's outline in aurora.
    QCOMPARE(qobject_cast<CalmHairlineFrame *>(w.controls().calm_import_toolbar_divider.data())->line_colour(),
             QColor(111, 139, 194, 190));
    QCOMPARE(w.plainTextEdit->styleSheet(), import_editor_qss(c));
    QCOMPARE(w.lineEdit_FileName->styleSheet(), filter_field_qss(c, QStringLiteral("QLineEdit"), QStringLiteral("9px"),
                                                                 QStringLiteral("4px 10px"), QStringLiteral("13px")));
    QCOMPARE(w.lineEdit->styleSheet(), query_field_qss(c));
    QCOMPARE(w.gridLayout_7->contentsMargins(), QMargins(0, 0, 0, 0));
    // Every result and text view ends see-through, with its viewport.
    for (QAbstractScrollArea *view : {static_cast<QAbstractScrollArea *>(w.table_results_concordance),
                                      static_cast<QAbstractScrollArea *>(w.tableWidget_word_list),
                                      static_cast<QAbstractScrollArea *>(w.table_results_to_export),
                                      static_cast<QAbstractScrollArea *>(w.plainTextEdit)}) {
        // The frame goes as well as the fill; otherwise the view would still draw a box over the
        // card behind it.
        QCOMPARE(view->frameShape(), QFrame::NoFrame);
        QCOMPARE(view->lineWidth(), 0);
        QVERIFY(fill_is_transparent(view, QPalette::Base));
        QVERIFY(fill_is_transparent(view, QPalette::AlternateBase));
        // A scroll area paints its contents on the viewport, a separate widget with its own
        // background, so clearing the view alone would leave an opaque rectangle.
        QVERIFY(!view->viewport()->autoFillBackground());
        QVERIFY(view->viewport()->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(view->viewport()->styleSheet(), QStringLiteral("background:transparent; border:none;"));
    }
    // Generate buttons never become the default button and take focus from the keyboard.
    QVERIFY(!generate_->autoDefault());
    // build_stand_ins() set NoFocus and auto-default, so both values here are the work of the
    // theme pass.
    QCOMPARE(generate_->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(generate_->styleSheet(), generate_button_qss(c));
}

// The alpha column records how the cards are filled: fully opaque in calm and aurora, not at all
// in clarity, where what lies behind the card shows.
void TestWorkspaceTheme::statistics_layers_and_delegates_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<int>("panel_alpha");
    QTest::newRow("calm light") << VisualStyle::calm << true << 255;
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << 0;
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << 255;
}

void TestWorkspaceTheme::statistics_layers_and_delegates()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(int, panel_alpha);
    build_stand_ins();
    apply(style, light);
    const StatisticsPageTheme theme = statistics_page_theme(page_inputs(light));
    QWidget *page = window_->controls().calm_statistics_page;

    // The page either fills its own canvas or is translucent, never both; owns_calm_canvas decides
    // which, and only in the first case does the palette's window colour count.
    QCOMPARE(page->autoFillBackground(), theme.owns_calm_canvas);
    QCOMPARE(page->testAttribute(Qt::WA_TranslucentBackground), !theme.owns_calm_canvas);
    if (theme.owns_calm_canvas) {
        QCOMPARE(page->palette().color(QPalette::Window), QColor(window_->appearance_surface_roles(light).canvas));
    }
    const auto &colours = *window_->appearance_part().appearance_area().statistics_percentage_colours();
    // Entry 0 is the track colour. It is compared both in the cache and on the delegate, as the
    // theme has to store the colours and also pass them on to the delegate already in the table.
    QCOMPARE(colours[0], theme.percentage_track);
    QCOMPARE(percentage_delegate_->track(), theme.percentage_track);
    QCOMPARE(percentage_delegate_->fill(), QColor(theme.accent_name));
    // The card paints the strip behind the table header itself, in the header's colour, so that
    // the top of the card and the header match.
    QCOMPARE(statistics_card_->top_fill(), theme.table_header_colour);
    for (CalmResultsCard *card : {statistics_card_.data(), top_card_.data()}) {
        QCOMPARE(card->background().alpha(), panel_alpha);
        QCOMPARE(card->glass_enabled(), style == VisualStyle::aurora);
        // The cards hold their background as a colour of their own, so Qt must not draw a styled
        // background on them in addition.
        QVERIFY(!card->testAttribute(Qt::WA_StyledBackground));
    }
    for (QWidget *layer :
         {static_cast<QWidget *>(statistics_tabs_.data()), statistics_table_->viewport(),
          static_cast<QWidget *>(detail_table_->horizontalHeader()), detail_table_->horizontalHeader()->viewport()}) {
        // The window and button roles are both tested because tab widgets and headers may fill
        // themselves from either one.
        QVERIFY(fill_is_transparent(layer, QPalette::Window));
        QVERIFY(fill_is_transparent(layer, QPalette::Button));
        QVERIFY(layer->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!layer->autoFillBackground());
    }
    QVERIFY(!structural_->testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(statistics_table_->viewport()->styleSheet(), QStringLiteral("background:transparent; border:none;"));
}

void TestWorkspaceTheme::themed_window_on_screen()
{
    Main &w = *window_;
    w.resize(1280, 820);
    // Brings up the page with the import button before the grab; a page that is not current would
    // not appear in the image.
    w.tabWidget_Concordance->setCurrentWidget(w.tab_8);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Applied after the window is on screen, so this exercises the path that styles the displayed
    // roots and not the one for a hidden window.
    apply(VisualStyle::calm, true);
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    // Saved before the pixel is compared, so the picture is there to look at when the colour does
    // not match.
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("workspace-theme.png"))));
    // The import button is filled with the accent; its own sheet wins over the form's.
    const qreal ratio = image.devicePixelRatio();
    QWidget *submit = w.btn_import_text;
    // Samples the middle of the button three logical pixels below its top edge, above the caption.
    // Pixels of the image are device pixels, hence the factor: at a ratio of 2, a button at (100,
    // 50) with a width of 80 is read at (280, 106).
    const QPoint at = submit->mapTo(&w, QPoint(submit->width() / 2, 3)) * ratio;
    QCOMPARE(QColor(image.pixel(at)).name(), w.accent_colors().base.name());
}

// Creates the application object before the test object, which the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestWorkspaceTheme)
#include "test_workspace_theme.moc"
