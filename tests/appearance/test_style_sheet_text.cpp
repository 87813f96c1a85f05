/*
 * Checks three text transformations on style sheets: turning dark colours into light ones,
 * swapping the stock accent colours for shades of a chosen accent, and darkening white text that
 * no longer reads on its fill. Each test feeds one string per row through its function and
 * compares the result character by character, so untouched text must come back exactly as it went
 * in. Many rows therefore expect no change, and they mark where matching has to stop. Only strings
 * and QColor values are involved, so the tests run without a GUI application.
 */
#include "appearance/appearance_roles.h"
#include "appearance/colour_blending.h"
#include "appearance/style_sheet_text.h"

#include <QtTest>

using namespace veldran::appearance;

class TestStyleSheetText : public QObject {
    Q_OBJECT

private slots:
    void light_stylesheet_data();
    void light_stylesheet();
    void accent_resolution_data();
    void accent_resolution();
    void white_text_on_light_fills_data();
    void white_text_on_light_fills();
};

void TestStyleSheetText::light_stylesheet_data()
{
    // The numbered rows cover a table of literal replacements that runs first. A second rule then
    // turns white text into #202124, so an input can pass through both.
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");

    QTest::newRow("row 1") << "background: rgb(27, 29, 35);"
                           << "background: #DEE1E7;";
    QTest::newRow("row 2") << "border: 1px solid rgb(30, 34, 42);"
                           << "border: 1px solid #BFC5CE;";
    QTest::newRow("row 3") << "background-color: rgb(35, 40, 49);"
                           << "background-color: #F3F4F7;";
    QTest::newRow("row 4 as a background") << "background: rgb(39, 44, 54);"
                                           << "background: #ffffff;";
    // Row 4 writes #ffffff; as a text colour the rule that follows turns it dark again.
    QTest::newRow("row 4 as a text colour") << "color: rgb(39, 44, 54);"
                                            << "color: #202124;";
    QTest::newRow("row 5") << "background-color: rgb(44, 49, 60);"
                           << "background-color: #F8F8FA;";
    QTest::newRow("row 6") << "border-color: rgb(52, 59, 72);"
                           << "border-color: #C8CCD4;";
    QTest::newRow("row 7") << "background: rgb(58, 66, 81);"
                           << "background: #F2D6E1;";
    QTest::newRow("row 8") << "color: rgb(94, 106, 130);"
                           << "color: #8F95A1;";
    QTest::newRow("row 9") << "color: rgb(144, 147, 146);"
                           << "color: #989CA5;";
    QTest::newRow("row 10") << "background: rgb(181, 52, 100);"
                            << "background: #B53464;";
    QTest::newRow("row 11") << "background: rgb(147, 26, 73);"
                            << "background: #A9164E;";
    QTest::newRow("row 12") << "color: rgb(250, 255, 255);"
                            << "color: #202124;";
    // The match needs the border text around it and not just the word white, as "background-color:
    // white;" further down is left alone.
    QTest::newRow("row 13") << "border: 1px solid white;"
                            << "border: 1px solid #D4D7DE;";
    QTest::newRow("row 13 is case-sensitive") << "border: 1px solid White;"
                                              << "border: 1px solid White;";
    // The table matches its text literally, so the spaces after the commas are required.
    QTest::newRow("rgb without spaces is kept") << "background: rgb(39,44,54);"
                                                << "background: rgb(39,44,54);";
    // The last declaration shows that the table itself writes #202124 for rgb(250, 255, 255): its
    // property is "c", which the text colour rule does not match.
    QTest::newRow("rows apply in order over every occurrence")
        << "a: rgb(27, 29, 35); b: rgb(27, 29, 35); c: rgb(250, 255, 255);"
        << "a: #DEE1E7; b: #DEE1E7; c: #202124;";
    QTest::newRow("color white") << "color: white;"
                                 << "color: #202124;";
    QTest::newRow("color White without spaces") << "QLabel{color:White}"
                                                << "QLabel{color: #202124}";
    // The whole match from the property name to the value is rewritten in one fixed form, so the
    // tab, the newline and the spaces around the colon disappear.
    QTest::newRow("spacing is replaced with the match") << "color \t:\n  #FFFFFF;"
                                                        << "color: #202124;";
    QTest::newRow("COLOR in capitals") << "COLOR: WHITE;"
                                       << "color: #202124;";
    // In this row and the next two, "color" is only the end of a longer property name. Matching it
    // there would turn white fills and borders dark.
    QTest::newRow("background-color stays") << "background-color: white;"
                                            << "background-color: white;";
    QTest::newRow("selection-color stays") << "selection-color: #ffffff;"
                                           << "selection-color: #ffffff;";
    QTest::newRow("border-color stays") << "border-color: white;"
                                        << "border-color: white;";
    // The value must end where the match ends. Without that check "white" would match inside
    // "whitesmoke", and "#ffffff" inside a colour of eight digits.
    QTest::newRow("whitesmoke stays") << "color: whitesmoke;"
                                      << "color: whitesmoke;";
    QTest::newRow("eight hex digits stay") << "color: #ffffff80;"
                                           << "color: #ffffff80;";
    QTest::newRow("a letter after the value stays")
        << QString::fromUtf8("color: white\u00e9;") << QString::fromUtf8("color: white\u00e9;");
    QTest::newRow("an underscore after the value stays") << "color: white_;"
                                                         << "color: white_;";
    // This letter takes two UTF-16 units in a QString, so the check after the value must read the
    // pair as one character to see that it is a letter.
    QTest::newRow("a letter above U+FFFF after the value stays")
        << QString::fromUtf8("color: white\U0001D400;") << QString::fromUtf8("color: white\U0001D400;");
    QTest::newRow("end of text is a boundary") << "color: white"
                                               << "color: #202124";
    // Simple Unicode case folding keeps U+0131 apart from i, so an ordinary match that ignores
    // case would leave this text unchanged.
    QTest::newRow("a dotless i matches as in Python") << QString::fromUtf8("color: wh\u0131te;") << "color: #202124;";
    // The no-break space inside the match is replaced with it, while the em space after the
    // semicolon lies outside and is kept.
    QTest::newRow("Unicode spaces count") << QString::fromUtf8("color:\u00a0white;\u2003") << "color: #202124;\u2003";
    // The hex escape ends before the w, which is no hex digit, so the text holds the control
    // character U+001C followed by "white". A value starting with a to f would be swallowed by the
    // escape.
    QTest::newRow("the separators Python counts as space")
        << QString::fromUtf8("color:\x1cwhite;") << "color: #202124;";
    QTest::newRow("no colon, no match") << "color white;"
                                        << "color white;";
    QTest::newRow("empty sheet") << ""
                                 << "";
}

void TestStyleSheetText::light_stylesheet()
{
    QFETCH(QString, dark);
    QFETCH(QString, light);
    // The qualified name is needed because the slot of the same name hides the function inside
    // this class.
    QCOMPARE(veldran::appearance::light_stylesheet(dark), light);
}

void TestStyleSheetText::accent_resolution_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("resolved");

    // The stock values in one string, in the order of the replacement table. The fifteen entries
    // resolve to seven shades, as several of them share the base colour or the pale tint.
    const QString every =
        "rgb(181, 52, 100) rgb(147, 26, 73) #B53464 #C2185B #D81B60 #A9164E #B13A69 #7D1F45 #701437 #c05d7f #F2D6E1 "
        "#E8C7D5 #58152F #D2A7B9 #5A4350";
    // The native accent does change the sheet: only the base stays #b53464, while the other stock
    // values become shades computed from it, such as #6d1f3c for #7D1F45.
    QTest::newRow("native accent, every row")
        << "#B53464" << every
        << "#b53464 #f2dae3 #b53464 #b53464 #b53464 #f2dae3 #f2dae3 #6d1f3c #5e1b34 #ce7999 #f2dae3 #f2dae3 #51172d "
           "#e3b2c4 #5e1b34";
    QTest::newRow("custom green, every row")
        << "#1A7F5A" << every
        << "#1a7f5a #d6e8e1 #1a7f5a #1a7f5a #1a7f5a #d6e8e1 #d6e8e1 #104c36 #0e422f #68ab92 #d6e8e1 #d6e8e1 #0c3928 "
           "#a8cec0 #0e422f";
    // The accent's own colour is the stock value of row 8, so the base that rows 1 and 3
    // write is replaced once more, by the pressed shade.
    QTest::newRow("chained through a later row") << "#7D1F45"
                                                 << "a: rgb(181, 52, 100); b: #B53464; c: #7d1f45;"
                                                 << "a: #4b1329; b: #4b1329; c: #4b1329;";
    QTest::newRow("RGB prefix in capitals") << "#1A7F5A"
                                            << "color: RGB(181, 52, 100);"
                                            << "color: #1a7f5a;";
    QTest::newRow("rgb without spaces is kept") << "#1A7F5A"
                                                << "color: rgb(181,52,100);"
                                                << "color: rgb(181,52,100);";
    // Hex values match in any case, and the replacements are written in lower case.
    QTest::newRow("hex in any case") << "#1A7F5A"
                                     << "a: #b53464; b: #c2185B; c: #C05D7F;"
                                     << "a: #1a7f5a; b: #1a7f5a; c: #68ab92;";
    QTest::newRow("colours outside the table and the placeholder stay")
        << "#1A7F5A"
        << "color: #202124; background: __VELDRAN_ACCENT__;"
        << "color: #202124; background: __VELDRAN_ACCENT__;";
    QTest::newRow("empty sheet") << "#1A7F5A"
                                 << ""
                                 << "";
}

void TestStyleSheetText::accent_resolution()
{
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QString, resolved);
    // The shades are derived from the base colour first, and the table then writes them into the
    // sheet in place of the stock values.
    QCOMPARE(apply_accent_to_stylesheet(style, accent_colors_for_base(QColor(accent))), resolved);
}

// The rules written for the stock accent pair white text with it; once a light accent
// stands in, the white must give way where it no longer reads, and only there.
void TestStyleSheetText::white_text_on_light_fills_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");
    // By the WCAG formula white has a contrast of about 1.9:1 on #5cc8ff, but about 5.8:1 on the
    // #b53464 of the next row, where it stays.
    QTest::newRow("white on a light accent") << "QPushButton:checked { background-color: #5cc8ff; color: white; }"
                                             << "QPushButton:checked { background-color: #5cc8ff; color: #000000; }";
    QTest::newRow("white on a deep accent is kept") << "QPushButton:checked { background: #b53464; color: #ffffff; }"
                                                    << "QPushButton:checked { background: #b53464; color: #ffffff; }";
    // One rule can hold two pairs of text and fill. White on #202020 reads well and keeps its
    // short spelling, while the selection's white is judged against #5cc8ff and replaced.
    QTest::newRow("a selection's text on its own fill, the rule's text on the rule's")
        << "QListView { background-color: #202020; color: #FFF; selection-background-color: #5cc8ff; "
           "selection-color: white; }"
        << "QListView { background-color: #202020; color: #FFF; selection-background-color: #5cc8ff; "
           "selection-color: #000000; }";
    // B has no fill of its own, so the white fill of A must not count for it. In C the colour
    // comes before the background, so the whole block has to be read before deciding.
    QTest::newRow("each rule by its own fill")
        << "A { background: #ffffff; } B { color: white; } C { color: white; background: #f0f0f0; }"
        << "A { background: #ffffff; } B { color: white; } C { color: #000000; background: #f0f0f0; }";
    // What a translucent fill looks like depends on what lies beneath it, which the text of the
    // sheet can't tell.
    QTest::newRow("a fill that is no plain colour is left") << "A { background: rgba(255,255,255,120); color: white; }"
                                                            << "A { background: rgba(255,255,255,120); color: white; }";
    // Qt accepts a widget's style sheet without selector or braces, so the search for fills can't
    // rely on finding a block.
    QTest::newRow("a sheet of declarations alone is one rule") << "background-color: #e0e0e0; color: white;"
                                                               << "background-color: #e0e0e0; color: #000000;";
    QTest::newRow("a property that ends in color is not a text colour")
        << "A { background: #ffffff; border-color: white; }"
        << "A { background: #ffffff; border-color: white; }";
}

void TestStyleSheetText::white_text_on_light_fills()
{
    QFETCH(QString, style);
    QFETCH(QString, expected);
    QCOMPARE(with_readable_white_text(style), expected);
}

// Starts just a QCoreApplication. A test added here that builds a QPixmap would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestStyleSheetText)
#include "test_style_sheet_text.moc"
