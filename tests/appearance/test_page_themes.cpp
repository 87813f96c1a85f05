#include "appearance/colour_blending.h"
#include "appearance/page_themes.h"
#include "support/style_sheet_rules.h"

#include <QRegularExpression>
#include <QtTest>

using namespace veldran::appearance;

namespace {

const QString GRADIENT = QStringLiteral("qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 rgba(1,2,3,4))");

PageThemeInputs inputs_for(VisualStyle style, bool light, const QColor &accent = QColor("#B53464"))
{
    PageThemeInputs inputs;
    inputs.light = light;
    inputs.style = style;
    inputs.accent = accent;
    inputs.accent_roles = accent_colors_for_base(QColor(accent.rgb()));
    inputs.surface_roles = appearance_surface_roles(style, light);
    inputs.aurora_header_gradient = GRADIENT;
    return inputs;
}

QStringList one(const char *selector) { return {QString::fromLatin1(selector)}; }

// Every colour text a declaration names: hexadecimal, rgba() and the keyword.
QStringList colour_texts(const QString &declaration)
{
    static const QRegularExpression colour(QStringLiteral("#[0-9A-Fa-f]{6,8}\\b|rgba\\([^)]*\\)|transparent"));
    QStringList found;
    auto it = colour.globalMatch(declaration);
    while (it.hasNext()) {
        found << it.next().captured(0);
    }
    return found;
}

}  // namespace

Q_DECLARE_METATYPE(VisualStyle)

class TestPageThemes : public QObject {
    Q_OBJECT

private slots:
    void concordance_surfaces_follow_the_style_data();
    void concordance_surfaces_follow_the_style();
    void concordance_selection_data();
    void concordance_selection();
    void concordance_search_button_takes_the_accent_roles_data();
    void concordance_search_button_takes_the_accent_roles();
    void sequences_follow_the_style_data();
    void sequences_follow_the_style();
    void sequences_selection_data();
    void sequences_selection();
    void sequences_quiet_rules_in_place();
    void statistics_tokens_data();
    void statistics_tokens();
    void statistics_selection_data();
    void statistics_selection();
    void statistics_sheet_names_only_its_tokens_data();
    void statistics_sheet_names_only_its_tokens();
    void accent_name_is_six_lower_case_digits();
    void equal_inputs_give_equal_sheets();
};

void TestPageThemes::concordance_surfaces_follow_the_style_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("pager");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QColor>("card_border");

    QTest::newRow("calm light") << VisualStyle::calm << true << "#FFFFFF"
                                << "#FFFFFF"
                                << "#EAEBEF"
                                << "#F2F2F5"
                                << "#D7DCE4" << QColor("#D7DCE4");
    QTest::newRow("calm dark") << VisualStyle::calm << false << "#1D2329"
                               << "#1D2329"
                               << "#252C33"
                               << "#252C33"
                               << "#35424D" << QColor("#35424D");
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << "#141B23"
                                  << "#141B23"
                                  << "#24313E"
                                  << "#1B2530"
                                  << "#8C9AAA" << QColor("#8C9AAA");
    QTest::newRow("aurora light") << VisualStyle::aurora << true << GRADIENT << GRADIENT << GRADIENT
                                  << "rgba(240,244,255,226)"
                                  << "rgba(112,146,220,150)" << QColor(112, 146, 220, 118);
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << GRADIENT << GRADIENT << GRADIENT
                                 << "rgba(44,55,86,230)"
                                 << "rgba(147,174,242,118)" << QColor(147, 174, 242, 96);
}

void TestPageThemes::concordance_surfaces_follow_the_style()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, search);
    QFETCH(QString, pager);
    QFETCH(QString, strip);
    QFETCH(QString, control);
    QFETCH(QString, outline);
    QFETCH(QColor, card_border);

    const ConcordancePageTheme theme = concordance_page_theme(inputs_for(style, light));
    const auto rules = parse_style_rules(theme.page_qss);
    QCOMPARE(rules.size(), 41);
    // The results bar's own looks would hide the window's focus ring: the bar draws its own.
    const QStringList ring =
        rule_declarations(rules, {QStringLiteral("QToolButton#calmContextControl[keyboardFocus=\"true\"]:focus"),
                                  QStringLiteral("QPushButton#calmResultAction[keyboardFocus=\"true\"]:focus"),
                                  QStringLiteral("QToolButton#calmResultActionMenu[keyboardFocus=\"true\"]:focus")});
    QCOMPARE(ring.size(), 1);
    QVERIFY(ring.first().startsWith(QStringLiteral("border:2px solid #")));
    QCOMPARE(rule_declarations(rules, one("QFrame#calmSearchCard")),
             QStringList({"background:" + search, "border:1px solid " + outline, "border-radius:12px"}));
    QCOMPARE(rule_declarations(rules, one("QFrame#calmConcordancePager")).first(), "background:" + pager);
    const QStringList strip_declarations{"background:" + strip, "border:none", "border-top-left-radius:12px",
                                         "border-top-right-radius:12px"};
    QCOMPARE(rule_declarations(rules, one("QFrame#calmResultsActions")), strip_declarations);
    // The strip's own sheet is the same rule.
    QCOMPARE(rule_declarations(parse_style_rules(theme.results_actions_qss), one("QFrame#calmResultsActions")),
             strip_declarations);
    const QStringList option = rule_declarations(rules, one("QPushButton#calmSearchOptionButton"));
    QCOMPARE(option.mid(0, 3),
             QStringList({"background:" + control, "color:" + theme.muted, "border:1px solid " + outline}));
    QCOMPARE(theme.outline_colour, card_border);
    QCOMPARE(theme.outline_colour.alpha(), card_border.alpha());
}

void TestPageThemes::concordance_selection_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("deep_text_ink");

    QTest::newRow("calm light: #FFFFFF 13 % toward #B53464") << VisualStyle::calm << true << "#f5e5eb" << true;
    QTest::newRow("calm dark: #1D2329 22 %") << VisualStyle::calm << false << "#3e2736" << false;
    QTest::newRow("clarity dark: green 32.5 goes to 32") << VisualStyle::clarity << false << "#372031" << false;
}

void TestPageThemes::concordance_selection()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, selected);
    QFETCH(bool, deep_text_ink);

    const PageThemeInputs inputs = inputs_for(style, light);
    const ConcordancePageTheme theme = concordance_page_theme(inputs);
    QCOMPARE(theme.selected, selected);
    const QString ink = deep_text_ink ? inputs.accent_roles.deep_text.name() : QStringLiteral("#F7EEF2");
    QCOMPARE(theme.selected_ink, ink);
    const auto rules = parse_style_rules(theme.page_qss);
    const QStringList table = rule_declarations(rules, one("QTableView#calmResultsTable"));
    QVERIFY(table.contains("selection-background-color:" + selected));
    QVERIFY(table.contains("selection-color:" + ink));
    QCOMPARE(
        rule_declarations(rules, QStringList({"QToolButton#calmScopeDetails", "QToolButton#calmScopeArrow"})).at(1),
        "color:" + ink);
    QCOMPARE(rule_declarations(rules, one("QFrame#calmScopePill")).first(), "background:" + selected);
}

// Each fill carries the ink that reads on it: white on the built-in accent and its darker
// states, black on a light accent such as dark Clarity's.
void TestPageThemes::concordance_search_button_takes_the_accent_roles_data()
{
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("ink");
    QTest::newRow("built-in accent") << QColor("#B53464") << "color:#FFFFFF";
    QTest::newRow("light accent") << QColor("#5CC8FF") << "color:#000000";
}

void TestPageThemes::concordance_search_button_takes_the_accent_roles()
{
    QFETCH(QColor, accent);
    QFETCH(QString, ink);
    const PageThemeInputs inputs = inputs_for(VisualStyle::calm, true, accent);
    const ConcordancePageTheme theme = concordance_page_theme(inputs);
    const auto rules = parse_style_rules(theme.page_qss);
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmSearchButton")).mid(0, 2),
             QStringList({"background:" + accent.name(), ink}));
    const auto ink_on = [](const QColor &fill) {
        return QStringLiteral("color:") + readable_text_color(fill).name().toUpper();
    };
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmSearchButton:hover")),
             QStringList({"background:" + inputs.accent_roles.pressed.name(), ink_on(inputs.accent_roles.pressed)}));
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmSearchButton:pressed")),
             QStringList(
                 {"background:" + inputs.accent_roles.deep_pressed.name(), ink_on(inputs.accent_roles.deep_pressed)}));
    if (accent != QColor("#B53464")) {
        return;
    }
    // The other controls take the blended group surface: 10 % and 20 % toward the accent.
    QCOMPARE(rule_declarations(rules, one("QToolButton#calmQueryClear:hover")).first(), "background:" + theme.hover);
    QCOMPARE(theme.hover, QStringLiteral("#ecdfe6"));
    QCOMPARE(theme.pressed, QStringLiteral("#e6ccd8"));
    QVERIFY(theme.hover != inputs.accent_roles.pressed.name());
    // The disabled rule leaves the context control out, and the menu indicator is hidden.
    QCOMPARE(rule_index(rules, QStringList({"QPushButton#calmResultAction:disabled",
                                            "QToolButton#calmResultActionMenu:disabled"})),
             37);
    QCOMPARE(rule_declarations(rules, one("QToolButton#calmResultActionMenu::menu-indicator")),
             QStringList("image:none"));
}

void TestPageThemes::sequences_follow_the_style_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("primary");
    QTest::addColumn<QString>("action_fill");
    QTest::addColumn<QString>("action_border");
    QTest::addColumn<QString>("table_header");

    QTest::newRow("calm light") << VisualStyle::calm << true << "#F5F6F8"
                                << QStringList(
                                       {"background:transparent", "border:none", "border-bottom:1px solid #D7DCE4"})
                                << "transparent"
                                << "#D7DCE4"
                                << "#EAEBEF";
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << "#0B0F14"
                                  << QStringList(
                                         {"background:transparent", "border:none", "border-bottom:1px solid #8C9AAA"})
                                  << "transparent"
                                  << "#8C9AAA"
                                  << "#24313E";
    QTest::newRow("aurora light") << VisualStyle::aurora << true << "transparent"
                                  << QStringList({"background:" + GRADIENT, "border:none",
                                                  "border-bottom:1px solid rgba(111,139,194,156)",
                                                  "border-top-left-radius:12px", "border-top-right-radius:12px"})
                                  << "rgba(250,252,255,210)"
                                  << "rgba(255,255,255,230)"
                                  << "rgba(218,229,249,232)";
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << "transparent"
                                 << QStringList({"background:" + GRADIENT, "border:none",
                                                 "border-bottom:1px solid rgba(147,174,242,132)",
                                                 "border-top-left-radius:12px", "border-top-right-radius:12px"})
                                 << "rgba(55,68,105,196)"
                                 << "rgba(183,203,255,104)"
                                 << "rgba(54,66,101,232)";
}

void TestPageThemes::sequences_follow_the_style()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, page);
    QFETCH(QStringList, primary);
    QFETCH(QString, action_fill);
    QFETCH(QString, action_border);
    QFETCH(QString, table_header);

    const SequencesPageTheme theme = sequences_page_theme(inputs_for(style, light));
    const auto rules = parse_style_rules(theme.page_qss);
    QCOMPARE(rules.size(), 26 + 6);
    QCOMPARE(rule_declarations(rules, one("QWidget#calmSequencesPage")),
             QStringList({"background:" + page, "border:none"}));
    QCOMPARE(rule_declarations(rules, one("QFrame#calmSequencesPrimary")), primary);
    // The top bar's own sheet holds the same rule.
    const auto primary_rules = parse_style_rules(theme.primary_qss);
    QCOMPARE(primary_rules.size(), 1);
    QCOMPARE(rule_declarations(primary_rules, one("QFrame#calmSequencesPrimary")), primary);
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmSequenceAction")).mid(0, 3),
             QStringList({"background:" + action_fill, "color:" + inputs_for(style, light).surface_roles.ink,
                          "border:1px solid " + action_border}));
    QCOMPARE(rule_declarations(rules, one("QTableView#calmSequenceTable QHeaderView::section")).first(),
             "background:" + table_header);
    QCOMPARE(rule_declarations(rules, one("QComboBox#calmSequenceFilterMode::down-arrow")),
             QStringList({"image:none", "width:0", "height:0"}));
    QVERIFY(rule_declarations(rules, one("QPushButton#calmSequenceLength:checked")).contains("font-weight:400"));
    QCOMPARE(theme.outline_colour.alpha(), style == VisualStyle::aurora ? (light ? 118 : 96) : 255);
}

void TestPageThemes::sequences_selection_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("selected");

    QTest::newRow("#FFFFFF light") << VisualStyle::calm << true << QColor(245, 229, 235);
    QTest::newRow("#141B23 dark: green 32.5 to 32") << VisualStyle::clarity << false << QColor(55, 32, 49);
}

void TestPageThemes::sequences_selection()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QColor, selected);

    const SequencesPageTheme theme = sequences_page_theme(inputs_for(style, light));
    QCOMPARE(theme.selected, selected.name());
    QVERIFY(rule_declarations(parse_style_rules(theme.page_qss), one("QTableView#calmSequenceTable"))
                .contains("selection-background-color:" + selected.name()));
}

void TestPageThemes::sequences_quiet_rules_in_place()
{
    const auto rules = parse_style_rules(sequences_page_theme(inputs_for(VisualStyle::calm, true)).page_qss);
    const int button = rule_index(rules, one("QPushButton#calmSequenceRuleButton"));
    const int at_rest = rule_index(rules, one("QPushButton#calmSequenceRuleButton[quietGlassControl=\"true\"]"));
    const int progress = rule_index(rules, one("QProgressBar#calmSequenceProgress"));
    QCOMPARE(at_rest, button + 1);
    QCOMPARE(progress, button + 7);
    QCOMPARE(rule_declarations(rules, one("QPushButton#calmSequenceRuleButton[quietGlassControl=\"true\"]")),
             QStringList({"background:#F2F2F5", "color:#5C6470", "border:1px solid #D7DCE4", "font-weight:400"}));
}

void TestPageThemes::statistics_tokens_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("track");
    QTest::addColumn<int>("panel_alpha");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("metric_fill");
    QTest::addColumn<QString>("metric_border");
    QTest::addColumn<QString>("header");

    QTest::newRow("aurora light") << VisualStyle::aurora << true << "#b2c1cfe0" << 255 << "transparent"
                                  << "rgba(250,252,255,210)"
                                  << "rgba(111,139,194,156)"
                                  << "#dae5f9";
    QTest::newRow("aurora dark") << VisualStyle::aurora << false << "#9c697c9b" << 255 << "transparent"
                                 << "rgba(55,68,105,196)"
                                 << "rgba(147,174,242,132)"
                                 << "#364265";
    QTest::newRow("calm light") << VisualStyle::calm << true << "#ffdce4ec" << 255 << "#F5F6F8"
                                << "#F2F2F5"
                                << "#D7DCE4"
                                << "#eaebef";
    QTest::newRow("calm dark") << VisualStyle::calm << false << "#ff415264" << 0 << "#171B20"
                               << "#252C33"
                               << "#35424D"
                               << "#252c33";
    QTest::newRow("clarity dark") << VisualStyle::clarity << false << "#ff415264" << 0 << "#0B0F14"
                                  << "#1B2530"
                                  << "#8C9AAA"
                                  << "#24313e";
}

void TestPageThemes::statistics_tokens()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);
    QFETCH(QString, track);
    QFETCH(int, panel_alpha);
    QFETCH(QString, page);
    QFETCH(QString, metric_fill);
    QFETCH(QString, metric_border);
    QFETCH(QString, header);

    const StatisticsPageTheme theme = statistics_page_theme(inputs_for(style, light));
    const bool aurora = style == VisualStyle::aurora;
    QCOMPARE(theme.owns_calm_canvas, !aurora);
    QCOMPARE(theme.transparent_cards, panel_alpha == 0);
    QCOMPARE(theme.panel_fill.alpha(), panel_alpha);
    QCOMPARE(theme.percentage_track.name(QColor::HexArgb), track);

    const auto rules = parse_style_rules(theme.page_qss);
    // Forty-nine numbered rules, one of them the six quiet glass rules.
    QCOMPARE(rules.size(), 48 + 6);
    QCOMPARE(rule_declarations(rules, one("QWidget#calmStatisticsPage")),
             QStringList({"background:" + page, "border:none"}));
    QCOMPARE(rule_declarations(rules, one("QProgressBar#calmStatisticsTopBar")).first(), "background:" + track);
    QCOMPARE(rule_declarations(rules, one("QLabel#calmStatisticsMetricIcon")).mid(1, 2),
             QStringList({"background:" + metric_fill, "border:1px solid " + metric_border}));
    QCOMPARE(rule_declarations(rules, one("QTableView#calmStatisticsTable QHeaderView::section")).first(),
             "background:" + header);
    // The quiet rules stand once, between the apostrophe button's rule and the progress bar's.
    const int apostrophe = rule_index(rules, one("QPushButton#calmStatisticsApostropheRule"));
    QCOMPARE(apostrophe, 32);
    QCOMPARE(rule_index(rules, one("QPushButton#calmStatisticsApostropheRule[quietGlassControl=\"true\"]")), 33);
    QCOMPARE(rule_index(rules, one("QProgressBar#calmStatisticsProgress")), 39);
    int quiet = 0;
    for (const ParsedStyleRule &rule : rules) {
        if (rule.selectors.join(QLatin1Char(' ')).contains(QLatin1String("quietGlassControl"))) {
            ++quiet;
            QCOMPARE(rule.selectors.size(), 1);
            QVERIFY(rule.selectors.first().startsWith(QLatin1String("QPushButton#calmStatisticsApostropheRule[")));
        }
    }
    QCOMPARE(quiet, 6);
    // Export padding: the later rule of equal selector wins.
    QCOMPARE(count_rules(rules, one("QToolButton#calmStatisticsExportMenu")), 2);
    // Scroll bar rules only inside the main tables.
    QCOMPARE(rule_declarations(rules, one("QTableView#calmStatisticsTable[statisticsMainTable=\"true\"] "
                                          "QScrollBar:vertical")),
             QStringList({"background:transparent", "border:none", "width:8px", "margin:12px 1px 3px 1px"}));
}

void TestPageThemes::statistics_selection_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("selected");

    QTest::newRow("light #FFFFFF toward #005EA8") << true << QColor("#005EA8") << "#deeaf4";
    QTest::newRow("dark #1D2329 toward #5CC8FF") << false << QColor("#5CC8FF") << "#2b4758";
}

void TestPageThemes::statistics_selection()
{
    QFETCH(bool, light);
    QFETCH(QColor, accent);
    QFETCH(QString, selected);

    const StatisticsPageTheme theme = statistics_page_theme(inputs_for(VisualStyle::calm, light, accent));
    QCOMPARE(theme.selected, selected);
    QVERIFY(rule_declarations(parse_style_rules(theme.page_qss), one("QTableView#calmStatisticsTable"))
                .contains("selection-background-color:" + selected));
}

void TestPageThemes::statistics_sheet_names_only_its_tokens_data()
{
    QTest::addColumn<VisualStyle>("style");
    QTest::addColumn<bool>("light");
    for (const VisualStyle style : {VisualStyle::calm, VisualStyle::aurora, VisualStyle::clarity}) {
        for (const bool light : {true, false}) {
            QTest::addRow("%d %s", int(style), light ? "light" : "dark") << style << light;
        }
    }
}

void TestPageThemes::statistics_sheet_names_only_its_tokens()
{
    QFETCH(VisualStyle, style);
    QFETCH(bool, light);

    const StatisticsPageTheme t = statistics_page_theme(inputs_for(style, light));
    const QStringList tokens{t.page_surface,
                             t.ink,
                             t.muted,
                             t.accent_name,
                             t.accent_text,
                             t.control_surface,
                             t.divider,
                             t.field,
                             t.selected,
                             t.table_header,
                             t.percentage_track.name(QColor::HexArgb),
                             QStringLiteral("#FFFFFF"),
                             QStringLiteral("rgba(255,255,255,150)"),
                             QStringLiteral("transparent")};
    for (const ParsedStyleRule &rule : parse_style_rules(t.page_qss)) {
        if (rule.selectors.first().contains(QLatin1String("quietGlassControl"))) {
            continue;  // the quiet rules' own colours
        }
        for (const QString &item : rule.declarations) {
            for (const QString &colour : colour_texts(item)) {
                QVERIFY2(tokens.contains(colour), qPrintable(rule.selectors.first() + QLatin1String(": ") + item));
            }
        }
    }
}

void TestPageThemes::accent_name_is_six_lower_case_digits()
{
    const QColor accent = QColor::fromRgb(0xAB, 0xCD, 0xEF, 80);
    QCOMPARE(concordance_page_theme(inputs_for(VisualStyle::calm, true, accent)).accent_name,
             QStringLiteral("#abcdef"));
    const StatisticsPageTheme statistics = statistics_page_theme(inputs_for(VisualStyle::aurora, false, accent));
    QCOMPARE(statistics.accent_name, QStringLiteral("#abcdef"));
    QVERIFY(statistics.page_qss.contains(QLatin1String("#abcdef")));
    QVERIFY(!statistics.page_qss.contains(QLatin1String("#ABCDEF")));
}

void TestPageThemes::equal_inputs_give_equal_sheets()
{
    for (const VisualStyle style : {VisualStyle::calm, VisualStyle::aurora, VisualStyle::clarity}) {
        QCOMPARE(concordance_page_theme(inputs_for(style, true)).page_qss,
                 concordance_page_theme(inputs_for(style, true)).page_qss);
        QCOMPARE(sequences_page_theme(inputs_for(style, false)).page_qss,
                 sequences_page_theme(inputs_for(style, false)).page_qss);
        QCOMPARE(statistics_page_theme(inputs_for(style, true)).page_qss,
                 statistics_page_theme(inputs_for(style, true)).page_qss);
    }
    QVERIFY(sequences_page_theme(inputs_for(VisualStyle::calm, true)).page_qss.startsWith(QLatin1Char('\n')));
}

QTEST_APPLESS_MAIN(TestPageThemes)
#include "test_page_themes.moc"
