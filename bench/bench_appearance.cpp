// A full appearance pass on the shown main window, from one custom accent to another,
// and its anchor: Qt applying the very sheets and palettes that pass produces to a second
// window in the first appearance, widget by widget. Both sides count the widgets whose
// sheet changes and the characters of all sheets afterwards; the input path is unused.

#include "bench_application.h"
#include "bench_common.h"

#include "window/core/appearance_shared.h"
#include "window/core/main_window.h"

#include <cstdio>
#include <memory>

namespace veldran::bench {
namespace {

const QString FROM_ACCENT = QStringLiteral("#1A7F5A");
const QString TO_ACCENT = QStringLiteral("#005EA8");

struct Look {
    std::vector<QString> sheets;
    std::vector<QPalette> palettes;
};

// The window first, then its descendants in tree order.
std::vector<QWidget *> widgets_of(Main &window)
{
    std::vector<QWidget *> widgets{&window};
    for (QWidget *child : window.findChildren<QWidget *>()) {
        widgets.push_back(child);
    }
    return widgets;
}

Look look_of(Main &window)
{
    Look look;
    for (QWidget *widget : widgets_of(window)) {
        look.sheets.push_back(widget->styleSheet());
        look.palettes.push_back(widget->palette());
    }
    return look;
}

std::size_t sheet_characters(const Look &look)
{
    std::size_t characters = 0;
    for (const QString &sheet : look.sheets) {
        characters += static_cast<std::size_t>(sheet.size());
    }
    return characters;
}

std::size_t changed_sheets(const Look &before, const Look &after)
{
    std::size_t changed = 0;
    for (std::size_t index = 0; index < before.sheets.size() && index < after.sheets.size(); ++index) {
        changed += before.sheets[index] != after.sheets[index] ? 1 : 0;
    }
    return changed;
}

std::unique_ptr<Main> shown_window(const QString &mode)
{
    auto window = std::make_unique<Main>(nullptr, Main::AppearancePreferences{mode, FROM_ACCENT, "calm"});
    window->resize(1280, 820);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// `anchor` false: the pass itself. True: the pass runs untimed on one window and its
// result is applied, timed, to a second.
int accent_pass(const Input &input, bool anchor)
{
    const WindowApplication application;
    const QString mode = QString::fromStdString(input.option("mode", "dark"));

    const auto window = shown_window(mode);
    const Look before = look_of(*window);
    window->appearance_shared().appearance.custom_accent_color = TO_ACCENT;
    double seconds = 0;
    if (!anchor) {
        const Stopwatch watch;
        window->apply_appearance(mode, false);
        QCoreApplication::processEvents();
        seconds = watch.seconds();
    } else {
        window->apply_appearance(mode, false);
        const Look target = look_of(*window);
        const auto second = shown_window(mode);
        const std::vector<QWidget *> widgets = widgets_of(*second);
        if (widgets.size() != target.sheets.size()) {
            std::fprintf(stderr, "the two windows differ in their widgets\n");
            return 1;
        }
        const Stopwatch watch;
        for (std::size_t index = 0; index < widgets.size(); ++index) {
            widgets[index]->setPalette(target.palettes[index]);
            if (widgets[index]->styleSheet() != target.sheets[index]) {
                widgets[index]->setStyleSheet(target.sheets[index]);
            }
        }
        QCoreApplication::processEvents();
        seconds = watch.seconds();
        const Look applied = look_of(*second);
        print_result(seconds, {{"widgets", widgets.size()},
                               {"changed_sheets", changed_sheets(before, applied)},
                               {"sheet_characters", sheet_characters(applied)}});
        return 0;
    }
    const Look after = look_of(*window);
    print_result(seconds, {{"widgets", after.sheets.size()},
                           {"changed_sheets", changed_sheets(before, after)},
                           {"sheet_characters", sheet_characters(after)}});
    return 0;
}

const Registration pass("appearance_accent_pass", [](const Input &input) { return accent_pass(input, false); });
const Registration anchor("appearance_accent_pass_qt", [](const Input &input) { return accent_pass(input, true); });

}  // namespace
}  // namespace veldran::bench
