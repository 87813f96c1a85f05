// Controls sized in pixels, in the real window with a larger application font, as a
// desktop's large-text setting gives: each shows its whole text, uncut by the control or
// anything round it, and at the desktop's usual font each keeps exactly the size it is
// given.

#include "settings_test_support.h"
#include "window/core/shared_controls.h"
#include "window/services/services_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_part.h"

#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/veldran_settings_category_rail.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using veldran::test::PROMPT_CLASS;
using veldran::test::settings_prompt;
using veldran::test::window_with;

namespace {

// A control, the text it must show whole, and the size the program gives it (-1 where
// it gives none).
struct Control {
    QString name;
    QWidget *widget;
    QString text;
    QSize given;
};

// Where the control paints its text: a button's label area, the box its style (and a
// style sheet's padding and border) leaves inside it; anything else's contents rect.
QRect text_area(QWidget *control)
{
    if (qobject_cast<QAbstractButton *>(control) != nullptr) {
        QStyleOptionButton option;
        option.initFrom(control);
        return control->style()->subElementRect(QStyle::SE_PushButtonContents, &option, control);
    }
    return control->contentsRect();
}

// What is wrong with how the control shows its text (if it has one) and whether anything
// round it cuts it off; empty when it shows whole.
QString misfit(const Control &control)
{
    QWidget *widget = control.widget;
    const QRect area = text_area(widget);
    const QFontMetrics metrics = widget->fontMetrics();
    const auto *label = qobject_cast<QLabel *>(widget);
    const QSize needed =
        label != nullptr && label->wordWrap()
            ? metrics.boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap, control.text).size()
            : metrics.size(Qt::TextShowMnemonic, control.text);
    QStringList wrong;
    if (!control.text.isEmpty() && (needed.width() > area.width() || needed.height() > area.height())) {
        wrong << QStringLiteral("text %1x%2 in %3x%4")
                     .arg(needed.width())
                     .arg(needed.height())
                     .arg(area.width())
                     .arg(area.height());
    }
    // Nothing it stands in cuts it off.
    for (QWidget *holder = widget->isWindow() ? nullptr : widget->parentWidget(); holder != nullptr;
         holder = holder->parentWidget()) {
        const QRect in_holder(widget->mapTo(holder, QPoint(0, 0)), widget->size());
        if (!holder->rect().contains(in_holder)) {
            wrong
                << QStringLiteral("outside its holder %1").arg(QString::fromLatin1(holder->metaObject()->className()));
            break;
        }
        if (holder->isWindow()) {
            break;
        }
    }
    return wrong.isEmpty() ? QString() : control.name + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
}

// Where the size differs from the one given.
QString resized(const Control &control)
{
    const QSize size = control.widget->size();
    const bool width_kept = control.given.width() < 0 || size.width() == control.given.width();
    const bool height_kept = control.given.height() < 0 || size.height() == control.given.height();
    return width_kept && height_kept
               ? QString()
               : QStringLiteral("%1: %2x%3").arg(control.name).arg(size.width()).arg(size.height());
}

QList<Control> settings_page_controls(VeldranAccentColourPrompt &prompt, int page)
{
    QList<Control> controls;
    const auto add_button = [&](QPushButton *button) {
        // The dialog styler gives each its width from its text.
        controls << Control{button->text(), button, button->text(), QSize(-1, 22)};
    };
    for (QPushButton *button : {prompt.cancel_button, prompt.ok_button}) {
        add_button(button);
    }
    controls << Control{QStringLiteral("popup"), &prompt, QString(), QSize(850, 600)};
    if (page == 0) {
        for (QPushButton *button : prompt.category_list->buttons) {
            controls << Control{button->text(), button, button->text(), QSize(176, 34)};
        }
        add_button(prompt.choose_default_folder_button);
        add_button(prompt.standard_default_folder_button);
    } else if (page == 1) {
        const QSize given[] = {QSize(34, 22), QSize(44, 22)};
        for (std::size_t index = 0; index < prompt.value_labels.size(); ++index) {
            QLabel *label = prompt.value_labels[index];
            controls << Control{label->text(), label, label->text(), given[index % 2]};
        }
        add_button(prompt.add_custom_button);
        add_button(prompt.clear_custom_button);
        for (QLabel *label : prompt.palette_labels) {
            controls << Control{label->text(), label, label->text(), QSize(-1, 18)};
        }
        // Beside them, fields with no text of their own to measure that the grown blocks
        // must still hold whole.
        for (ElegantSpinBox *spin : {prompt.hue_spin, prompt.saturation_spin, prompt.value_spin, prompt.red_spin,
                                     prompt.green_spin, prompt.blue_spin}) {
            controls << Control{QStringLiteral("field ") + spin->text(), spin, QString(), QSize(64, 22)};
        }
        controls << Control{QStringLiteral("hex field"), prompt.hex_field, QString(), QSize(190, 22)}
                 << Control{QStringLiteral("colour editor"), prompt.colour_editor_widget, QString(), QSize(554, 352)};
        return controls;
    } else if (page == 3) {
        add_button(prompt.clear_local_data_button);
    }
    // The page's descriptions, with the heights they are given in page order.
    const QList<int> heights = page == 0 ? QList<int>{54, 62} : page == 2 ? QList<int>{54} : QList<int>{58, 54, 28};
    QWidget *shown = prompt.settings_pages->widget(page);
    int next = 0;
    for (QLabel *label : shown->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->wordWrap() && label->isVisibleTo(shown)) {
            controls << Control{label->text().left(24), label, label->text(), QSize(-1, heights.value(next++, -1))};
        }
    }
    return controls;
}

}  // namespace

class TestLargeText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void texts_fit_data();
    void texts_fit();

private:
    QTemporaryDir config_home_;
    QFont default_font_;
};

void TestLargeText::initTestCase()
{
    QVERIFY(config_home_.isValid());
    veldran::test::use_temporary_config_home(config_home_);
    veldran_init_resources();
    default_font_ = QApplication::font();
}

void TestLargeText::cleanup() { QApplication::setFont(default_font_); }

void TestLargeText::texts_fit_data()
{
    // Of the desktop's usual 9-point font, the one the sizes are drawn for: 1.5 is what a
    // large-text desktop at 144 DPI gives. (The offscreen platform's own default is larger.)
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("place");

    for (const double scale : {1.0, 1.25, 1.5}) {
        const QString font = scale == 1.0 ? QStringLiteral("usual font") : QStringLiteral("font x%1").arg(scale);
        for (const char *place : {"Settings > General", "Settings > Appearance", "Settings > Updates",
                                  "Settings > Privacy & Storage", "Statistics", "Transcript"}) {
            QTest::addRow("%s, %s", place, qPrintable(font)) << scale << QString::fromLatin1(place);
        }
    }
}

void TestLargeText::texts_fit()
{
    QFETCH(double, scale);
    QFETCH(QString, place);

    QFont font = default_font_;
    font.setPointSizeF(9 * scale);
    QApplication::setFont(font);
    const auto window = window_with(QStringLiteral("light"));
    window->resize(1400, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;

    QStringList wrong;
    QStringList moved;
    const auto check = [&](const QList<Control> &controls) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const Control &control : controls) {
            if (!misfit(control).isEmpty()) {
                wrong << misfit(control);
            }
            if (scale == 1.0 && !resized(control).isEmpty()) {
                moved << resized(control);
            }
        }
    };

    if (place.startsWith(QLatin1String("Settings"))) {
        const QStringList pages{"General", "Appearance", "Updates", "Privacy & Storage"};
        const int page = static_cast<int>(pages.indexOf(place.section(QStringLiteral(" > "), 1)));
        PromptScript script;
        script.expect(PROMPT_CLASS, QStringLiteral("Settings"),
                      PromptScript::inspect(
                          [&](VeldranPopupWindow &popup) {
                              auto &prompt = settings_prompt(popup);
                              QTest::mouseClick(prompt.category_list->item(page), Qt::LeftButton);
                              QCOMPARE(prompt.settings_pages->currentIndex(), page);
                              if (page == 1) {
                                  // The colour editor is live only for a custom colour.
                                  QTest::mouseClick(prompt.custom_accent_radio, Qt::LeftButton, Qt::NoModifier,
                                                    QPoint(8, prompt.custom_accent_radio->height() / 2));
                              }
                              check(settings_page_controls(prompt, page));
                          },
                          PromptScript::click(QStringLiteral("Cancel"))));
        window->services_part().set_prompt_answerer(script.answerer());
        // The gear at the foot of the navigation rail.
        QTest::mouseClick(rail->settings_button, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join('\n')));
        QCOMPARE(script.answered(), 1);
    } else if (place == QLatin1String("Statistics")) {
        QTest::mouseClick(rail->workspace_buttons.at(3), Qt::LeftButton);
        QToolButton *export_button = window->statistics_part().statistics_area().page().statistics_export_button;
        QVERIFY(export_button->isVisible());
        check({Control{QStringLiteral("Export"), export_button, export_button->text(), QSize(82, 30)}});
    } else {
        QTest::mouseClick(rail->workspace_buttons.at(4), Qt::LeftButton);
        auto *reset = qobject_cast<QToolButton *>(window->controls().file_view_zoom_reset.data());
        QVERIFY(reset->isVisible());
        check({Control{QStringLiteral("zoom"), reset, reset->text(), QSize(46, 32)}});
    }

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join('\n')));
}

QTEST_MAIN(TestLargeText)
#include "test_large_text.moc"
