/*
 * Checks the window palettes role by role for named combinations of style, mode and optional
 * accent. A table row names a palette and lists its roles as text; the name becomes an appearance
 * state, the matching builder runs, and the result is written back in the same text form and
 * compared. A role that still equals the dark base reads as "kept", so one string shows both what
 * a builder writes and what it passes through. The other tests cover which roles are marked as
 * set, that the dark input stays unmodified, and that a built palette ignores later state changes.
 */
#include "appearance/appearance_state.h"
#include "appearance/colour_blending.h"
#include "appearance/window_palettes.h"

#include <QtTest>

using namespace veldran::appearance;

namespace {

// A dark base palette unlike any colour the builders write, so that what they keep shows.
QPalette dark_base()
{
    QPalette palette;
    // The role number goes into blue and the group into red and green, so no two roles or groups
    // share a colour. Role 3 is (10, 20, 3) when Active and (12, 22, 3) when Disabled, so a colour
    // copied from the wrong role or group does not pass as "kept".
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colour_role = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Active, colour_role, QColor(10, 20, role));
        palette.setColor(QPalette::Inactive, colour_role, QColor(11, 21, role));
        palette.setColor(QPalette::Disabled, colour_role, QColor(12, 22, role));
    }
    return palette;
}

// Turns a row's name into a palette. The name is split on single spaces into style, mode and
// optional accent: "calm light #1A7F5A" gives three parts, "calm light" two, and then the accent
// keeps the state's default. Style and mode must both be present, since they are read by index.
QPalette palette_named(const QString &name, const QPalette &dark)
{
    AppearanceState state;
    const QStringList parts = name.split(QLatin1Char(' '));
    state.visual_style = parts.at(0);
    state.appearance_mode = parts.at(1);
    if (parts.size() > 2) {
        state.custom_accent_color = parts.at(2);
    }
    const AccentColors accent = accent_colors(state);
    const bool light = is_light(state);
    if (state.visual_style == QLatin1String("aurora")) {
        return aurora_palette(light, appearance_surface_roles(state), accent, dark);
    }
    if (state.visual_style == QLatin1String("clarity")) {
        return clarity_palette(light, appearance_surface_roles(state), accent, dark);
    }
    // A style that is neither aurora nor clarity ends here. The light branch takes only the
    // accent, so the dark base has no part in it; the dark branch lays the accent over the base.
    return light ? light_palette(accent) : apply_accent_to_palette(dark, accent);
}

const char *group_name(QPalette::ColorGroup group)
{
    return group == QPalette::Active ? "A" : group == QPalette::Inactive ? "I" : "D";
}

}  // namespace

class TestWindowPalettes : public QObject {
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void light_palette_leaves_the_other_roles_unset();
    void builders_leave_the_dark_palette_alone();
    void a_palette_keeps_the_accent_it_was_built_with();
};

void TestWindowPalettes::roles_data()
{
    QTest::addColumn<QString>("palette");
    // role: Active Inactive Disabled, one role per entry; "kept" for the base palette's
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("calm light")
        << "calm light"
        << QStringList{"Window: #F3F4F7 #F3F4F7 #F3F4F7",      "WindowText: #202124 #202124 #A4A8B0",
                       "Base: #FFFFFF #FFFFFF #FFFFFF",        "AlternateBase: #F8F8FA #F8F8FA #F8F8FA",
                       "Text: #202124 #202124 #A4A8B0",        "Button: #E4E6EB #E4E6EB #E0E3E8",
                       "ButtonText: #202124 #202124 #A4A8B0",  "ToolTipBase: #FFFFFF #FFFFFF #FFFFFF",
                       "ToolTipText: #202124 #202124 #202124", "PlaceholderText: #989CA5 #989CA5 #989CA5",
                       "Highlight: #F2DAE3 #F2DAE3 #F2DAE3",   "HighlightedText: #51172D #51172D #51172D"};
    // Both values depend on the accent. They agree with 18% of it over white and 45% of it over
    // black: red 1A is 26, so 255 - 229 * 0.18 gives 214 (D6) and 26 * 0.45 gives 12 (0C). Roles
    // left out of a row are not checked.
    QTest::newRow("calm light, custom accent")
        << "calm light #1A7F5A"
        << QStringList{"Highlight: #D6E8E1 #D6E8E1 #D6E8E1", "HighlightedText: #0C3928 #0C3928 #0C3928"};
    QTest::newRow("calm dark: the accent on the stored palette")
        << "calm dark"
        << QStringList{"Highlight: #B53464 #B53464 #B53464",
                       "HighlightedText: #FFFFFF #FFFFFF #FFFFFF",
                       "Link: #B53464 #B53464 #B53464",
                       "LinkVisited: #51172D #51172D #51172D",
                       "Window: kept",
                       "Text: kept"};
    QTest::newRow("aurora light")
        << "aurora light"
        << QStringList{"Window: #E8EEFF #E8EEFF #F3F4F7",      "WindowText: #20263A #20263A #A4A8B0",
                       "Base: #FDFEFF #FDFEFF #FFFFFF",        "AlternateBase: #FDFEFF #FDFEFF #F8F8FA",
                       "Text: #20263A #20263A #A4A8B0",        "Button: #E8EDFB #E8EDFB #E0E3E8",
                       "ButtonText: #20263A #20263A #A4A8B0",  "ToolTipBase: #FAFCFF #FAFCFF #FFFFFF",
                       "ToolTipText: #20263A #20263A #202124", "PlaceholderText: #989CA5 #989CA5 #989CA5",
                       "Highlight: #F2DAE3 #F2DAE3 #F2DAE3",   "HighlightedText: #51172D #51172D #51172D"};
    // In dark mode the Disabled group stays with the base, apart from the highlight pair, which is
    // written in all three groups. Link and LinkVisited are kept here, unlike in calm dark.
    QTest::newRow("aurora dark") << "aurora dark"
                                 << QStringList{"Window: #141C31 #141C31 kept",
                                                "WindowText: #F4F6FF #F4F6FF kept",
                                                "Base: #171D2C #171D2C kept",
                                                "AlternateBase: #171D2C #171D2C kept",
                                                "Text: #F4F6FF #F4F6FF kept",
                                                "Button: #2B3552 #2B3552 kept",
                                                "ButtonText: #F4F6FF #F4F6FF kept",
                                                "ToolTipBase: #1C2437 #1C2437 kept",
                                                "ToolTipText: #F4F6FF #F4F6FF kept",
                                                "PlaceholderText: kept",
                                                "Highlight: #B53464 #B53464 #B53464",
                                                "HighlightedText: #FFFFFF #FFFFFF #FFFFFF",
                                                "Link: kept",
                                                "LinkVisited: kept"};
    QTest::newRow("clarity light") << "clarity light"
                                   << QStringList{"Window: #F7F9FC #F7F9FC #F3F4F7",
                                                  "WindowText: #101820 #101820 #A4A8B0",
                                                  "Base: #FFFFFF #FFFFFF #FFFFFF",
                                                  "AlternateBase: #F0F4F8 #F0F4F8 #F8F8FA",
                                                  "Button: #DCE5EE #DCE5EE #E0E3E8",
                                                  "ToolTipBase: #F0F4F8 #F0F4F8 #FFFFFF",
                                                  "PlaceholderText: #344454 #344454 #989CA5",
                                                  "Highlight: #005EA8 #005EA8 #005EA8",
                                                  "HighlightedText: #FFFFFF #FFFFFF #FFFFFF",
                                                  "Link: #005EA8 #005EA8 #005EA8",
                                                  "LinkVisited: #003865 #003865 #003865"};
    // LinkVisited agrees with 60% of the accent per channel: #5CC8FF is 92, 200, 255, which gives
    // 55, 120, 153, or #377899. The light row fits the same rule, from #005EA8 to #003865.
    QTest::newRow("clarity dark") << "clarity dark"
                                  << QStringList{"Window: #0B0F14 #0B0F14 kept",
                                                 "Text: #FFFFFF #FFFFFF kept",
                                                 "Base: #141B23 #141B23 kept",
                                                 "AlternateBase: #1B2530 #1B2530 kept",
                                                 "Button: #24313E #24313E kept",
                                                 "ToolTipBase: #1B2530 #1B2530 kept",
                                                 "PlaceholderText: #D6DEE8 #D6DEE8 kept",
                                                 "Highlight: #5CC8FF #5CC8FF #5CC8FF",
                                                 "HighlightedText: #000000 #000000 #000000",
                                                 "Link: #5CC8FF #5CC8FF #5CC8FF",
                                                 "LinkVisited: #377899 #377899 #377899"};
    // The name carries #1A7F5A, yet the colours equal those of the plain clarity dark row.
    QTest::newRow("clarity ignores a custom accent")
        << "clarity dark #1A7F5A"
        << QStringList{"Highlight: #5CC8FF #5CC8FF #5CC8FF", "LinkVisited: #377899 #377899 #377899"};
}

void TestWindowPalettes::roles()
{
    QFETCH(QString, palette);
    QFETCH(QStringList, expected);

    const QPalette dark = dark_base();
    const QPalette built = palette_named(palette, dark);
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const QString &line : expected) {
        // The part before the colon is looked up as an enum key. Its spelling has to match
        // QPalette's exactly, since keyToValue returns -1 for an unknown key.
        const QString role_name = line.section(QLatin1Char(':'), 0, 0);
        const auto role = static_cast<QPalette::ColorRole>(roles.keyToValue(role_name.toLatin1().constData()));
        QStringList values;
        bool all_kept = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool kept = built.color(group, role) == dark.color(group, role);
            all_kept = all_kept && kept;
            values << (kept ? QStringLiteral("kept") : upper_hex(built.color(group, role)));
            // The expected text has six hex digits and no alpha, so opacity is checked separately.
            QVERIFY2(built.color(group, role).alpha() == 255, group_name(group));
        }
        // Three kept groups shrink to a single word. Aurora dark's Window gives "Window: #141C31
        // #141C31 kept", but its Link gives "Link: kept"; an entry written as "kept kept kept"
        // could never match.
        const QString actual =
            role_name + QStringLiteral(": ") + (all_kept ? QStringLiteral("kept") : values.join(QLatin1Char(' ')));
        QCOMPARE(actual, line);
    }
}

void TestWindowPalettes::light_palette_leaves_the_other_roles_unset()
{
    const QPalette light = light_palette(accent_colors(AppearanceState()));
    for (QPalette::ColorRole role : {QPalette::Link, QPalette::LinkVisited, QPalette::Light, QPalette::Mid,
                                     QPalette::Dark, QPalette::Shadow, QPalette::BrightText}) {
        // resolve() returns a mask with one bit for each role that was set explicitly. Reading the
        // colour would not do, because an unset role returns a colour too.
        QVERIFY2((light.resolve() & (1u << role)) == 0, QMetaEnum::fromType<QPalette::ColorRole>().valueToKey(role));
    }
    // An empty mask would pass the loop above, so one role known to be written must have its bit
    // set.
    QVERIFY((light.resolve() & (1u << QPalette::Highlight)) != 0);
}

void TestWindowPalettes::builders_leave_the_dark_palette_alone()
{
    const QPalette dark = dark_base();
    const QPalette copy = dark;
    const AccentColors accent = accent_colors(AppearanceState());
    const QPalette once = apply_accent_to_palette(dark, accent);
    const QPalette twice = apply_accent_to_palette(dark, accent);
    QCOMPARE(once, twice);
    // Applying the accent a second time changes nothing. A builder that blended it into the
    // colours already there would drift here.
    QCOMPARE(apply_accent_to_palette(once, accent), once);
    for (const char *name : {"aurora dark", "clarity dark", "aurora light", "clarity light"}) {
        palette_named(QString::fromLatin1(name), dark);
    }
    QCOMPARE(dark, copy);
}

void TestWindowPalettes::a_palette_keeps_the_accent_it_was_built_with()
{
    AppearanceState state;
    state.appearance_mode = QStringLiteral("light");
    // This palette is built before the state changes and read after it, so it would show the new
    // colour if it followed the state instead of holding finished colours.
    const QPalette native = light_palette(accent_colors(state));
    state.custom_accent_color = QStringLiteral("#1A7F5A");
    const QPalette custom = light_palette(accent_colors(state));
    QCOMPARE(upper_hex(native.color(QPalette::Highlight)), QStringLiteral("#F2DAE3"));
    QCOMPARE(upper_hex(custom.color(QPalette::Highlight)), QStringLiteral("#D6E8E1"));
}

QTEST_MAIN(TestWindowPalettes)
#include "test_window_palettes.moc"
