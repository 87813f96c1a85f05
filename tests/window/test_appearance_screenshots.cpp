#include "appearance_test_support.h"
#include "settings_prompt_fake.h"

#include "shell/aurora_workspace_body.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using veldran::test::window_with;

namespace {

// What the window shows, with the two places the appearance is judged by.
struct Shot {
    QImage image;
    QString tab;      // the selected workspace tab's background
    QString sidebar;  // the empty sidebar list
};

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
    QTabBar *tabs = window.tabWidget->tabBar();
    const QRect tab = tabs->tabRect(tabs->currentIndex());
    // Left of the label, clear of the rounded corners.
    shot.tab = pixel(tabs, QPoint(tab.left() + 4, tab.center().y()));
    QAbstractScrollArea *list = window.listview_files_conc;
    shot.sidebar = pixel(list->viewport(), list->viewport()->rect().center());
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
    QRect region;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (first.pixel(x, y) != second.pixel(x, y)) {
                region |= QRect(x, y, 1, 1);
            }
        }
    }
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
    QWidget *body = window.calm_workspace_body;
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
    void calm_to_aurora_changes_the_lists_not_the_tab();
    void light_dark_light_is_the_same_image();
    void a_preview_equals_applying_and_cancel_gives_back_the_opening();

private:
    QTemporaryDir config_home_;
};

void TestAppearanceScreenshots::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
}

void TestAppearanceScreenshots::every_style_and_mode_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("sidebar");

    struct Style {
        const char *name;
        const char *dark_list;
        const char *light_list;
    };
    for (const Style &style : {Style{"calm", "#272C36", "#FFFFFF"}, Style{"aurora", "#171D2C", "#FDFEFF"},
                               Style{"clarity", "#141B23", "#FFFFFF"}}) {
        const bool clarity = qstrcmp(style.name, "clarity") == 0;
        for (const char *mode : {"dark", "light"}) {
            const bool dark = qstrcmp(mode, "dark") == 0;
            const char *list = dark ? style.dark_list : style.light_list;
            // Clarity keeps its own accent whatever the custom one.
            const char *clarity_accent = dark ? "#5CC8FF" : "#005EA8";
            QTest::addRow("%s %s native", style.name, mode)
                << style.name << mode << "-" << (clarity ? clarity_accent : "#B53464") << list;
            QTest::addRow("%s %s custom", style.name, mode)
                << style.name << mode << "#1A7F5A" << (clarity ? clarity_accent : "#1A7F5A") << list;
        }
    }
}

void TestAppearanceScreenshots::every_style_and_mode()
{
    QFETCH(QString, style);
    QFETCH(QString, mode);
    QFETCH(QString, accent);
    QFETCH(QString, tab);
    QFETCH(QString, sidebar);

    const auto window = window_with(mode, accent, style);
    const Shot shot = shoot(*window);
    keep(shot,
         style + QLatin1Char('-') + mode + (accent == QLatin1String("-") ? QString() : QStringLiteral("-custom")));
    if (window->tabWidget->isHidden()) {
        QSKIP("the corpus card replaced the form's sidebar; its colours come with the workspace theme");
    }
    QCOMPARE(shot.tab, tab);
    QCOMPARE(shot.sidebar, sidebar);
}

void TestAppearanceScreenshots::calm_to_aurora_changes_the_lists_not_the_tab()
{
    const auto window = window_with(QStringLiteral("light"));
    if (window->tabWidget->isHidden()) {
        QSKIP("the corpus card replaced the form's sidebar; its colours come with the workspace theme");
    }
    const Shot calm = shoot(*window);
    window->appearance.visual_style = QStringLiteral("aurora");
    window->apply_appearance(QStringLiteral("light"), false);
    const Shot aurora = shoot(*window);
    QCOMPARE(aurora.tab, calm.tab);
    QCOMPARE(calm.sidebar, QStringLiteral("#FFFFFF"));
    QCOMPARE(aurora.sidebar, QStringLiteral("#FDFEFF"));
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
    veldran::test::Run run;
    veldran::test::NoDialogButtonStyler styler;
    run.styler = &styler;
    veldran::test::install(*window, run);
    QImage previewed;
    run.script = [&](veldran::test::FakePrompt &prompt) {
        prompt.base_mode = QStringLiteral("light");
        prompt.handlers.base_mode(QStringLiteral("light"));
        prompt.handlers.visual_style(QStringLiteral("clarity"));
        prompt.family = QStringLiteral("custom");
        prompt.colour = QColor(QStringLiteral("#1A7F5A"));
        prompt.handlers.accent_family(QStringLiteral("custom"));
        veldran::test::flush_deferred_deletes();
        previewed = shoot(*window).image;
        return int(QDialog::Rejected);
    };
    window->accent_color_dialog_choice();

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
