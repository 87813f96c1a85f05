/*
 * Checks how an appearance state turns into colours: style names are normalised, accent and
 * surface roles follow from style, mode and custom accent, and a signature condenses the state
 * into a comparable key. Rows from the _data slots feed the slots of the same name. The role tests
 * join every role's value into one text and compare it with a literal, in the order of
 * ACCENT_ROLES and SURFACE_ROLES, so the expected strings fix that order as well as the values.
 */
#include "appearance/appearance_state.h"
#include "appearance/colour_blending.h"

#include <QtTest>

using namespace veldran::appearance;

class TestAppearanceRoles : public QObject {
    Q_OBJECT

private slots:
    void normalize_visual_style_data();
    void normalize_visual_style();
    void style_tests_compare_exactly();
    void accent_roles_data();
    void accent_roles();
    void accent_role_names_round_trip();
    void surface_roles_data();
    void surface_roles();
    void surface_roles_follow_or_override_the_mode();
    void signature_data();
    void signature();
};

void TestAppearanceRoles::normalize_visual_style_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Aurora") << QVariant(QStringLiteral("Aurora")) << "aurora";
    QTest::newRow("AURORA") << QVariant(QStringLiteral("AURORA")) << "aurora";
    QTest::newRow("Clarity") << QVariant(QStringLiteral("Clarity")) << "clarity";
    QTest::newRow("calm") << QVariant(QStringLiteral("calm")) << "calm";
    QTest::newRow("none") << QVariant() << "calm";
    QTest::newRow("empty text") << QVariant(QString()) << "calm";
    QTest::newRow("the Settings name classic") << QVariant(QStringLiteral("classic")) << "calm";
    // Only letter case is forgiven: the value is not trimmed, so " aurora" matches no style and
    // falls back to calm.
    QTest::newRow("a leading space is kept") << QVariant(QStringLiteral(" aurora")) << "calm";
    QTest::newRow("a trailing line feed is kept") << QVariant(QStringLiteral("clarity\n")) << "calm";
    QTest::newRow("a value that is no text") << QVariant(3) << "calm";
    QTest::newRow("CLARITY") << QVariant(QStringLiteral("CLARITY")) << "clarity";
}

void TestAppearanceRoles::normalize_visual_style()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // Qualified because the unqualified name would find this test slot, which hides the namespace
    // function and takes no arguments.
    QCOMPARE(veldran::appearance::normalize_visual_style(value), expected);
}

void TestAppearanceRoles::style_tests_compare_exactly()
{
    QVERIFY(is_aurora(QStringLiteral("aurora")));
    QVERIFY(is_clarity(QStringLiteral("clarity")));
    // These checks expect a name that is already normalised; case is not folded here, unlike in
    // normalize_visual_style, so a raw value has to pass through that first.
    QVERIFY(!is_aurora(QStringLiteral("Aurora")));
    QVERIFY(!is_clarity(QStringLiteral("CLARITY")));
    QCOMPARE(visual_style_of(QStringLiteral("Aurora")), VisualStyle::calm);

    // An unnormalised style paints as calm.
    AppearanceState state;
    state.visual_style = QStringLiteral("Aurora");
    // The explicit false asks for dark, and #171B20 is the canvas of the calm dark row in
    // surface_roles_data.
    QCOMPARE(appearance_surface_roles(state, false).canvas, QStringLiteral("#171B20"));
}

void TestAppearanceRoles::accent_roles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("custom");  // empty: none
    // base hover pressed deep_pressed token_dark soft soft_hover deep_text border
    // on_base on_active on_hover on_pressed
    QTest::addColumn<QString>("expected");

    // Thirteen colours, in the order of the column comment above. Hover repeats soft (#F2DAE3) and
    // on_hover repeats deep_text (#51172D), as accent_roles checks for each row.
    const QString native = QStringLiteral(
        "#B53464 #F2DAE3 #6D1F3C #5E1B34 #CE7999 #F2DAE3 #EAC6D4 #51172D #E3B2C4 #FFFFFF #FFFFFF #51172D #FFFFFF");
    QTest::newRow("calm dark, native") << "calm"
                                       << "dark"
                                       << "" << native;
    QTest::newRow("calm light, native: the mode changes nothing") << "calm"
                                                                  << "light"
                                                                  << "" << native;
    QTest::newRow("aurora light, native") << "aurora"
                                          << "light"
                                          << "" << native;
    QTest::newRow("calm, custom green")
        << "calm"
        << "dark"
        << "#1A7F5A"
        << "#1A7F5A #D6E8E1 #104C36 #0E422F #68AB92 #D6E8E1 #BFDBD1 #0C3928 #A8CEC0 #FFFFFF #FFFFFF #0C3928 #FFFFFF";
    // With this light base, on_base is black and on_active the slightly softer #111111; in the
    // rows whose base takes white text, both are white.
    QTest::newRow("aurora, custom yellow takes black text")
        << "aurora"
        << "light"
        << "#F2C94C"
        << "#F2C94C #FDF5DF #91792E #7E6928 #F6DB89 #FDF5DF #FBF0CD #6D5A22 #FAEABB #000000 #111111 #6D5A22 #000000";
    // White makes the shades easy to read: pressed is 0.6 * 255 = 153 (0x99), deep_pressed 0.52 *
    // 255 = 132.6, rounded to 133 (0x85), and deep_text 0.45 * 255 = 114.75, rounded to 115
    // (0x73). The roles mixed towards white, such as soft and border, stay #FFFFFF.
    QTest::newRow("calm, custom white")
        << "calm"
        << "light"
        << "#FFFFFF"
        << "#FFFFFF #FFFFFF #999999 #858585 #FFFFFF #FFFFFF #FFFFFF #737373 #FFFFFF #000000 #111111 #737373 #000000";
    // The base is #005EA8 although a custom accent is set. In clarity the mode counts too: the
    // dark row below starts from #5CC8FF, while calm gives the native colours in both modes.
    QTest::newRow("clarity light ignores the custom accent")
        << "clarity"
        << "light"
        << "#1A7F5A"
        << "#005EA8 #D1E2EF #003865 #003157 #5795C6 #D1E2EF #B8D2E7 #002A4C #9EC2DE #FFFFFF #FFFFFF #002A4C #FFFFFF";
    QTest::newRow("clarity dark: black text on the light blue, white on its pressed shade")
        << "clarity"
        << "dark"
        << ""
        << "#5CC8FF #E2F5FF #377899 #306885 #93DBFF #E2F5FF #D1F0FF #295A73 #C1EAFF #000000 #111111 #295A73 #FFFFFF";
    // The accent code compares the style exactly, so "Clarity" gets the native #B53464 and not the
    // #5CC8FF of clarity dark.
    QTest::newRow("an unnormalised Clarity uses the accent") << "Clarity"
                                                             << "dark"
                                                             << "" << native;
    // "\x01" is a marker that accent_roles turns into an accent set to empty text; an empty column
    // could not express this, since it leaves the accent untouched.
    QTest::newRow("an empty custom accent is the native one") << "calm"
                                                              << "dark"
                                                              << "\x01" << native;
}

void TestAppearanceRoles::accent_roles()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, custom);
    QFETCH(QString, expected);

    AppearanceState state;
    state.appearance_mode = mode;
    state.visual_style = style;
    if (custom == QLatin1String("\x01")) {
        state.custom_accent_color = QString();
    } else if (!custom.isEmpty()) {
        state.custom_accent_color = custom;
    }
    const AccentColors colours = accent_colors(state);
    QStringList names;
    for (AccentRole role : ACCENT_ROLES) {
        names << upper_hex(colours.role(role));
        // The single-role lookup from the state must agree with the full set computed once above.
        QCOMPARE(accent_hex(state, role), upper_hex(colours.role(role)));
    }
    QCOMPARE(names.join(QLatin1Char(' ')), expected);
    QCOMPARE(colours.hover, colours.soft);
    QCOMPARE(colours.deep_text, colours.on_hover);
}

void TestAppearanceRoles::accent_role_names_round_trip()
{
    QStringList names;
    for (AccentRole role : ACCENT_ROLES) {
        names << accent_role_name(role);
        // Each name must lead back to the role it came from, so no two roles can share a name.
        QCOMPARE(accent_role_from_name(accent_role_name(role)), std::optional<AccentRole>(role));
    }
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("base hover pressed deep_pressed token_dark soft soft_hover deep_text border on_base "
                            "on_active on_hover on_pressed"));
    // Lookup is case-sensitive, and a name outside the list gives nullopt rather than a default
    // role.
    QCOMPARE(accent_role_from_name(QStringLiteral("Base")), std::nullopt);
    QCOMPARE(accent_role_from_name(QStringLiteral("accent")), std::nullopt);
}

void TestAppearanceRoles::surface_roles_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("light");
    // canvas panel card reading field group header border ink muted, one per line
    QTest::addColumn<QString>("expected");

    // Nine stops that begin and end with the same colour, #E8EEFF. The text is compared literally,
    // so a changed space or a stop written as 0.4 in place of 0.40 fails the row.
    const QString light_gradient = QStringLiteral(
        "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #E8EEFF,stop:0.12 #CDD8FF,stop:0.27 #E7D8FF,stop:0.40 #F5E6FF,"
        "stop:0.52 #DDF7FF,stop:0.64 #BDEBFF,stop:0.78 #D8DCFF,stop:0.90 #F1DFFF,stop:1 #E8EEFF)");
    const QString dark_gradient = QStringLiteral(
        "qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #101729,stop:0.12 #182443,stop:0.27 #30204F,stop:0.40 #40285C,"
        "stop:0.52 #173A5B,stop:0.64 #155069,stop:0.78 #26365D,stop:0.90 #3A244F,stop:1 #101729)");
    QTest::newRow("calm light")
        << "calm" << true << "#F5F6F8\n#FFFFFF\n#FFFFFF\n#FFFFFF\n#FFFFFF\n#F2F2F5\n#EAEBEF\n#D7DCE4\n#242933\n#5C6470";
    QTest::newRow("calm dark")
        << "calm" << false
        << "#171B20\n#1D2329\n#1D2329\n#1D2329\n#26323D\n#252C33\n#252C33\n#35424D\n#EEF2F6\n#909BA8";
    // The aurora panel is the one role with an alpha value (218 here, 224 in dark), so a role's
    // value is style sheet text and not necessarily a hex colour.
    QTest::newRow("aurora light")
        << "aurora" << true
        << light_gradient + "\nrgba(250,252,255,218)\n#F9FBFF\n#FDFEFF\n#FAFCFF\n#F0F4FF\n#E8EDFB\n#C5D0EE\n"
                            "#20263A\n#525C72";
    QTest::newRow("aurora dark") << "aurora" << false
                                 << dark_gradient +
                                        "\nrgba(28,35,55,224)\n#1C2437\n#171D2C\n#1C2437\n#252E49\n#2B3552\n#4A587D\n"
                                        "#F4F6FF\n#A4AEC8";
    QTest::newRow("clarity light")
        << "clarity" << true
        << "#F7F9FC\n#FFFFFF\n#FFFFFF\n#FFFFFF\n#F0F4F8\n#E7EDF3\n#DCE5EE\n#657687\n#101820\n#344454";
    QTest::newRow("clarity dark")
        << "clarity" << false
        << "#0B0F14\n#141B23\n#141B23\n#141B23\n#1B2530\n#1B2530\n#24313E\n#8C9AAA\n#FFFFFF\n#D6DEE8";
}

void TestAppearanceRoles::surface_roles()
{
    QFETCH(QString, style);
    QFETCH(bool, light);
    QFETCH(QString, expected);

    const SurfaceRoles roles = appearance_surface_roles(visual_style_of(style), light);
    QStringList values;
    QStringList names;
    for (SurfaceRole role : SURFACE_ROLES) {
        values << roles.role(role);
        names << surface_role_name(role);
    }
    // Line feeds separate the values because the aurora canvas and panel contain commas, and the
    // gradient contains spaces.
    QCOMPARE(values.join(QLatin1Char('\n')), expected);
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("canvas panel card reading field group header border ink muted"));
}

void TestAppearanceRoles::surface_roles_follow_or_override_the_mode()
{
    AppearanceState state;
    state.visual_style = QStringLiteral("clarity");
    state.appearance_mode = QStringLiteral("light");
    // Without a second argument the state's mode decides; with one, the argument wins in either
    // direction. The reading surface of clarity is #FFFFFF in light and #141B23 in dark.
    QCOMPARE(appearance_surface_roles(state).reading, QStringLiteral("#FFFFFF"));
    QCOMPARE(appearance_surface_roles(state, false).reading, QStringLiteral("#141B23"));
    state.appearance_mode = QStringLiteral("dark");
    QCOMPARE(appearance_surface_roles(state).reading, QStringLiteral("#141B23"));
    QCOMPARE(appearance_surface_roles(state, true).reading, QStringLiteral("#FFFFFF"));
    // Any mode but "light" paints dark.
    state.appearance_mode = QStringLiteral("system");
    // "system" comes back as it is and is not resolved to light or dark here. The #FFFFFF expected
    // below is the ink of clarity dark, against #101820 in light.
    QCOMPARE(effective_appearance_mode(state), QStringLiteral("system"));
    QVERIFY(!is_light(state));
    QCOMPARE(appearance_surface_roles(state).ink, QStringLiteral("#FFFFFF"));
    QCOMPARE(effective_appearance_mode(AppearanceState()), QStringLiteral("dark"));
}

void TestAppearanceRoles::signature_data()
{
    QTest::addColumn<QString>("stored_mode");
    QTest::addColumn<QString>("accent");  // "-" for none
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("requested");  // "-" for none
    QTest::addColumn<QString>("expected");

    QTest::newRow("no mode asked: the stored one") << "light"
                                                   << "-"
                                                   << "calm"
                                                   << "-"
                                                   << "light||calm";
    // An empty requested mode counts as not asked, so the key takes "light" from the state and not
    // an empty mode.
    QTest::newRow("empty mode asked: the stored one") << "light"
                                                      << "-"
                                                      << "calm"
                                                      << ""
                                                      << "light||calm";
    QTest::newRow("requested mode") << "light"
                                    << "#123456"
                                    << "aurora"
                                    << "dark"
                                    << "dark|#123456|aurora";
    QTest::newRow("style normalised") << "dark"
                                      << "-"
                                      << "Aurora"
                                      << "-"
                                      << "dark||aurora";
    QTest::newRow("unknown style reads calm") << "dark"
                                              << "-"
                                              << "glossy"
                                              << "-"
                                              << "dark||calm";
    // The accent is set but empty, which leaves the middle part empty exactly as with "-", so both
    // states share one key.
    QTest::newRow("a cleared accent reads like none") << "dark"
                                                      << ""
                                                      << "calm"
                                                      << "-"
                                                      << "dark||calm";
}

void TestAppearanceRoles::signature()
{
    QFETCH(QString, stored_mode);
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, requested);
    QFETCH(QString, expected);

    AppearanceState state;
    state.appearance_mode = stored_mode;
    state.visual_style = style;
    if (accent != QLatin1String("-")) {
        state.custom_accent_color = accent;
    }
    const std::optional<QString> mode =
        requested == QLatin1String("-") ? std::nullopt : std::optional<QString>(requested);
    const AppearanceSignature key = appearance_signature(state, mode);
    QCOMPARE(QStringList({key.mode, key.accent, key.style}).join(QLatin1Char('|')), expected);

    // The other state differs in style alone, and its unknown style normalises to calm. The two
    // keys must then be equal exactly when the row's style normalises to calm too: "glossy" gives
    // equal keys, "Aurora" different ones.
    AppearanceState other = state;
    other.visual_style = QStringLiteral("another unknown style");
    QCOMPARE(appearance_signature(other, mode) == key,
             veldran::appearance::normalize_visual_style(style) == QLatin1String("calm"));
}

// Runs on a QCoreApplication, without a GUI. The moc file is included because the Q_OBJECT class
// is defined in this source file, and it has to follow the class.
QTEST_GUILESS_MAIN(TestAppearanceRoles)
#include "test_appearance_roles.moc"
