#include "settings_test_support.h"
#include "window/core/appearance_shared.h"
#include "window/core/shared_controls.h"
#include "window/services/services_part.h"

#include "widgets/veldran_modal_scrim.h"

#include "resources/veldran_resources.h"
#include "shell/aurora_workspace_body.h"
#include "support/pixel_difference.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using veldran::test::window_with;

namespace {

// What the window shows, with the three places the appearance is judged by.
struct Shot {
    QImage image;
    QString tab;      // the checked sidebar tab's selection fill
    QString sidebar;  // the empty corpus list of the sidebar card
    QString canvas;   // the workspace body beside the sidebar card, near its top-left corner
};

QPushButton *checked_sidebar_tab(Main &window)
{
    for (QPushButton *tab :
         window.controls().calm_corpus_card->findChildren<QPushButton *>(QStringLiteral("calmSidebarTab"))) {
        if (tab->isChecked()) {
            return tab;
        }
    }
    return nullptr;
}

Shot shoot(Main &window)
{
    if (!window.isVisible()) {
        // Wider than the classic concordance header needs in any style, so two windows
        // never differ by the minimum width their style gives them.
        window.resize(1440, 820);
        window.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&window));
    }
    QCoreApplication::processEvents();
    Shot shot;
    shot.image = window.grab().toImage();
    const qreal ratio = shot.image.devicePixelRatio();
    const auto pixel = [&](QWidget *widget, QPoint point) {
        const QPoint at = widget->mapTo(&window, point) * ratio;
        return QColor(shot.image.pixel(at)).name().toUpper();
    };
    if (QPushButton *tab = checked_sidebar_tab(window)) {
        // Left of the label, clear of the rounded corners.
        shot.tab = pixel(tab, QPoint(4, tab->height() / 2));
    }
    QAbstractScrollArea *list = window.listview_files_conc;
    // Clear of the empty corpus's message in the list's middle.
    shot.sidebar = pixel(list->viewport(), QPoint(6, 6));
    // Inside the body's margin, where nothing lies over its own painting.
    shot.canvas = pixel(window.controls().calm_workspace_body, QPoint(4, 4));
    return shot;
}

// The images go to VELDRAN_SCREENSHOT_DIR when it is set, for a person to look at.
void keep(const Shot &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        shot.image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

// Where two images of the window differ, and the widget there; empty when they are equal.
QString difference(const QImage &first, const QImage &second, Main &window)
{
    if (first.size() != second.size()) {
        return QStringLiteral("sizes differ");
    }
    const QRect region = veldran::test::differing_region(first, second);
    if (region.isNull()) {
        return QString();
    }
    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        first.save(QDir(qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR")).filePath(QStringLiteral("difference-a.png")));
        second.save(QDir(qEnvironmentVariable("VELDRAN_SCREENSHOT_DIR")).filePath(QStringLiteral("difference-b.png")));
    }
    QWidget *at = window.childAt(region.center() / first.devicePixelRatio());
    QStringList where;
    for (QWidget *widget = at; widget != nullptr && widget != &window; widget = widget->parentWidget()) {
        where << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
    }
    QDebug(&where.first()) << region;
    return where.join(QStringLiteral(" < "));
}

// The body's rounded bottom-right corner in the window's image, in image pixels.
QRect body_corner(Main &window, const QImage &image)
{
    QWidget *body = window.controls().calm_workspace_body;
    const int side = static_cast<int>(AuroraWorkspaceBody::BOTTOM_RIGHT_RADIUS);
    const QPoint corner = body->mapTo(&window, body->rect().bottomRight() - QPoint(side - 1, side - 1));
    const qreal ratio = image.devicePixelRatio();
    return QRect((QPointF(corner) * ratio).toPoint(), QSize(side, side) * ratio);
}

// The image with one rectangle blanked, so that a known difference there hides no other.
QImage without(QImage image, const QRect &blank)
{
    image.detach();
    for (int y = blank.top(); y <= blank.bottom(); ++y) {
        for (int x = blank.left(); x <= blank.right(); ++x) {
            image.setPixel(x, y, 0);
        }
    }
    return image;
}

}  // namespace

class TestAppearanceScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void every_style_and_mode_data();
    void every_style_and_mode();
    void calm_to_aurora_looks_like_a_fresh_aurora_window();
    void light_dark_light_is_the_same_image();
    void a_preview_equals_applying_and_cancel_gives_back_the_opening();

private:
    QTemporaryDir config_home_;
};

void TestAppearanceScreenshots::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
    veldran::test::whiten_saved_colours();
    // The icons are part of the look: the rail's logo and the themed button icons.
    veldran_init_resources();
}

void TestAppearanceScreenshots::every_style_and_mode_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("sidebar");
    QTest::addColumn<QString>("canvas");

    // The selection fill is the reading surface blended toward the accent (0.22 of the way
    // in dark mode, 0.13 in light), worked out by hand; clarity keeps its own accent
    // whatever the custom one. The aurora canvas is the first colour of its wash; its
    // sidebar list is the glass reading surface.
    struct Row {
        const char *style;
        const char *mode;
        const char *native_tab;
        const char *custom_tab;
        const char *sidebar;
        const char *canvas;
    };
    for (const Row &row : {
             Row{"calm", "dark", "#3E2736", "#1C3734", "#1D2329", "#171B20"},
             Row{"calm", "light", "#F5E5EB", "#E1EEEA", "#FFFFFF", "#F5F6F8"},
             Row{"aurora", "dark", "#3A2238", "#183336", "#171D2C", "#111B35"},
             Row{"aurora", "light", "#F4E4EB", "#DFEDEA", "#FCFEFF", "#DCE6FF"},
             Row{"clarity", "dark", "#244153", "#244153", "#141B23", "#0B0F14"},
             Row{"clarity", "light", "#DEEAF4", "#DEEAF4", "#FFFFFF", "#F7F9FC"},
         }) {
        QTest::addRow("%s %s native", row.style, row.mode)
            << row.style << row.mode << "-" << row.native_tab << row.sidebar << row.canvas;
        QTest::addRow("%s %s custom", row.style, row.mode)
            << row.style << row.mode << "#1A7F5A" << row.custom_tab << row.sidebar << row.canvas;
    }
}

void TestAppearanceScreenshots::every_style_and_mode()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, tab);
    QFETCH(QString, sidebar);
    QFETCH(QString, canvas);

    const auto window = window_with(mode, accent, style);
    const Shot shot = shoot(*window);
    keep(shot,
         style + QLatin1Char('-') + mode + (accent == QLatin1String("-") ? QString() : QStringLiteral("-custom")));
    QVERIFY(checked_sidebar_tab(*window) != nullptr);
    QCOMPARE(shot.tab, tab);
    QCOMPARE(shot.sidebar, sidebar);
    QCOMPARE(shot.canvas, canvas);
}

void TestAppearanceScreenshots::calm_to_aurora_looks_like_a_fresh_aurora_window()
{
    // Only the visual style changes: the style sheets are not derived again, yet the shown
    // sidebar card and the body take the aurora look.
    const auto window = window_with(QStringLiteral("light"));
    const Shot calm = shoot(*window);
    window->appearance_shared().appearance.visual_style = QStringLiteral("aurora");
    window->apply_appearance(QStringLiteral("light"), false);
    const Shot aurora = shoot(*window);
    const auto fresh = window_with(QStringLiteral("light"), QStringLiteral("-"), QStringLiteral("aurora"));
    const Shot expected = shoot(*fresh);
    QCOMPARE(calm.sidebar, QStringLiteral("#FFFFFF"));
    QCOMPARE(calm.canvas, QStringLiteral("#F5F6F8"));
    QCOMPARE(aurora.sidebar, expected.sidebar);
    QCOMPARE(aurora.canvas, expected.canvas);
    QCOMPARE(aurora.tab, expected.tab);
}

void TestAppearanceScreenshots::light_dark_light_is_the_same_image()
{
    const auto window = window_with(QStringLiteral("light"), QStringLiteral("#1A7F5A"), QStringLiteral("aurora"));
    const Shot first = shoot(*window);
    window->apply_appearance(QStringLiteral("dark"), false);
    const Shot dark = shoot(*window);
    QVERIFY(dark.image != first.image);
    window->apply_appearance(QStringLiteral("light"), false);
    veldran::test::flush_deferred_deletes();
    const Shot again = shoot(*window);
    QVERIFY2(again.image == first.image, qPrintable(difference(again.image, first.image, *window)));
}

void TestAppearanceScreenshots::a_preview_equals_applying_and_cancel_gives_back_the_opening()
{
    // Each window freezes its toolbar widths at its own start-up, and the workspace shell
    // hides that toolbar; the comparison leaves it out.
    const auto window = window_with(QStringLiteral("dark"));
    window->toolBar->hide();
    const Shot opening = shoot(*window);
    QImage previewed;
    PromptScript script;
    script.expect(veldran::test::PROMPT_CLASS, QStringLiteral("Settings"),
                  veldran::test::work_then(
                      [&](VeldranAccentColourPrompt &prompt) {
                          veldran::test::choose(prompt.light_theme_radio);
                          veldran::test::choose(prompt.custom_accent_radio);
                          veldran::test::type_hex(prompt, QStringLiteral("1A7F5A"));
                          veldran::test::choose(prompt.clarity_style_radio);
                          veldran::test::flush_deferred_deletes();
                          // The window as it shows under the prompt, without the scrim over it.
                          window->controls().veldran_modal_scrim->hide();
                          previewed = shoot(*window).image;
                          window->controls().veldran_modal_scrim->show();
                      },
                      QStringLiteral("Cancel")));
    window->services_part().set_prompt_answerer(script.answerer());
    window->accent_color_dialog_choice();
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));

    const auto applied = window_with(QStringLiteral("light"), QStringLiteral("#1A7F5A"), QStringLiteral("clarity"));
    applied->toolBar->hide();
    const QImage fresh = shoot(*applied).image;
    // Known: a shown window restyles only the displayed pages, so the shell keeps the sheet
    // of its start-up look. That sheet's rule paints the body's styled, rounded background
    // in the start-up colours beneath the body's own surface, and it shows through the
    // antialiased rim of the body's bottom-right corner (a 12 px square). Everything
    // outside that square must match.
    const QRect corner = body_corner(*applied, fresh);
    QCOMPARE(body_corner(*window, previewed), corner);
    QVERIFY2(without(previewed, corner) == without(fresh, corner),
             qPrintable(difference(without(previewed, corner), without(fresh, corner), *applied)));
    QEXPECT_FAIL("", "the soft edge of the body's rounded corner keeps the start-up look through a preview", Continue);
    QVERIFY2(previewed == fresh, qPrintable(difference(previewed, fresh, *applied)));
    veldran::test::flush_deferred_deletes();
    const QImage cancelled = shoot(*window).image;
    QVERIFY2(cancelled == opening.image, qPrintable(difference(cancelled, opening.image, *window)));
}

QTEST_MAIN(TestAppearanceScreenshots)
#include "test_appearance_screenshots.moc"
