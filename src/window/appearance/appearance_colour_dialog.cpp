// The colour picker's shared colours (the curated standard colours and the saved custom
// colours of QColorDialog) and the arrangement of Qt's own colour dialog: the program's
// wording, round wells, a Clear button, and the alignment that only the shown layout can
// measure. Qt's private widgets are found by their class names and English texts.

#include "window/appearance/appearance_area.h"

#include "appearance/curated_accent_palette.h"
#include "base/python_number.h"
#include "widgets/hex_colour_field_controller.h"
#include "widgets/round_colour_well_grid.h"
#include "window/appearance/appearance_host.h"
#include "window/core/window_constants.h"
#include "window/core/window_context.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTimer>

#include <array>
#include <utility>

namespace {

// The references the arrangement leaves on the dialog for the alignment and the saved
// colours to read; a missing one reads as null.
const char *const HEX_FIELD_CONTROLLER = "_veldran_hex_field_controller";
// The grids that replace Qt's wells. custom_colour_added() repaints the custom one, and the
// alignment measures its bottom edge.
const char *const BASIC_COLOUR_GRID = "_veldran_basic_colour_grid";
const char *const CUSTOM_COLOUR_GRID = "_veldran_custom_colour_grid";
// The spacer above the Add button, and the box layout that holds it. The alignment needs both: it
// resizes the spacer and then has the layout run again.
const char *const CUSTOM_ALIGNMENT_SPACER = "_veldran_custom_alignment_spacer";
const char *const CUSTOM_ALIGNMENT_LAYOUT = "_veldran_custom_alignment_layout";

// Qt marks a button's shortcut letter with "&", so "&Add to Custom Colors" must lose it before the
// text can be compared. The text comes by value, so the caller's stays as it was.
QString without_mnemonics(QString text) { return text.remove(QLatin1Char('&')); }

// Compares the object's own class name exactly, so an object of a derived class with its own
// meta-object does not match. Qt's dialog classes are private and have no public header, which
// rules out a qobject_cast to them.
bool class_named(const QObject *object, const char *name)
{
    return qstrcmp(object->metaObject()->className(), name) == 0;
}

// Null when the property was never set and also when the object is not a T, so callers need a
// single null check for both.
template <typename T>
T *reference_on(const QObject *dialog, const char *name)
{
    return qobject_cast<T *>(dialog->property(name).value<QObject *>());
}

// A spacer item is no QObject, so its pointer travels as void* and cannot be checked on the way
// back. The property must hold nothing but a QSpacerItem pointer.
QSpacerItem *spacer_on(const QObject *dialog)
{
    return static_cast<QSpacerItem *>(dialog->property(CUSTOM_ALIGNMENT_SPACER).value<void *>());
}

// Dialog coordinates: the first pixel row of a widget and the first row below it.
int top_in(const QWidget *dialog, const QWidget *widget) { return widget->mapTo(dialog, widget->rect().topLeft()).y(); }
int bottom_in(const QWidget *dialog, const QWidget *widget) { return top_in(dialog, widget) + widget->height(); }

// The first match in the order findChildren() lists them, searching all levels below `root` but
// not `root` itself; null when nothing matches.
template <typename Match>
QWidget *first_descendant(const QWidget *root, Match match)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (match(widget)) {
            return widget;
        }
    }
    return nullptr;
}

QWidget *colour_shower(const QWidget *dialog)
{
    return first_descendant(dialog, [](const QWidget *widget) { return class_named(widget, "QColorShower"); });
}

// The colour shower's spin boxes have line edits of their own inside them. Only the hex field is a
// direct child of the shower, hence the test on the parent.
QLineEdit *shower_hex_field(const QWidget *shower)
{
    for (QLineEdit *field : shower->findChildren<QLineEdit *>()) {
        if (field->parentWidget() == shower) {
            return field;
        }
    }
    return nullptr;
}

// Matches the whole visible text, capitals included. The alignment looks for the program's
// wording, so it finds the buttons only after configure_accent_colour_dialog() has renamed or
// added them.
QPushButton *button_with_text(const QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (without_mnemonics(button->text()) == text) {
            return button;
        }
    }
    return nullptr;
}

// The rules apply by object name, so a button needs the name accentColourUtilityButton as well as
// this sheet. Equal minimum and maximum heights fix the content at 20px; the border adds one on
// each side.
const QString UTILITY_BUTTON_STYLE = QStringLiteral(
    "QPushButton#accentColourUtilityButton { min-height: 20px; max-height: 20px; padding: 0px 10px; margin: 0px; "
    "background-color: #626262; color: #FFFFFF; border: 1px solid #737373; border-radius: 5px; }\n"
    "QPushButton#accentColourUtilityButton:hover { background-color: #707070; color: #FFFFFF; }\n"
    "QPushButton#accentColourUtilityButton:pressed { background-color: #555555; color: #FFFFFF; }\n"
    "QPushButton#accentColourUtilityButton:disabled { background-color: #4E4E4E; color: #9CA1AA; }");

}  // namespace

// ---- Standard and custom colours ----------------------------------------------------------------

void AppearanceArea::install_curated_accent_palette()
{
    const std::vector<QColor> palette = veldran::appearance::curated_accent_palette();
    // The list's order decides the slot. Standard colours are static in QColorDialog, so they hold
    // for every colour dialog of the program that shows them, not for one instance.
    for (size_t slot = 0; slot < palette.size(); ++slot) {
        QColorDialog::setStandardColor(static_cast<int>(slot), palette[slot]);
    }
}

void AppearanceArea::load_picker_custom_colours()
{
    const std::unique_ptr<QSettings> store = _context.context_preferences();
    // A list of one comes back from the store as a single text; the reading rule of the
    // key makes it a list again.
    const QStringList stored =
        _host->stored_setting(*store, WindowConstants::APPEARANCE_CUSTOM_COLOURS_KEY).toStringList();
    // Stops at the shorter of the two, so a short list leaves the later slots as they were and a
    // long one is cut off.
    for (int slot = 0; slot < QColorDialog::customCount() && slot < stored.size(); ++slot) {
        const QColor colour(stored.at(slot));
        // Text that is no colour is passed over without shifting the others: a bad second entry
        // leaves slot 1 alone, and the third still goes to slot 2.
        if (colour.isValid()) {
            QColorDialog::setCustomColor(slot, colour);
        }
    }
}

void AppearanceArea::save_picker_custom_colours()
{
    QStringList colours;
    // Every slot is written, the white ones too, so that a colour's place in the list stays its
    // slot number on the next load. The HexRgb form carries no alpha.
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        colours << QColorDialog::customColor(slot).name(QColor::HexRgb).toUpper();
    }
    _context.context_preferences()->setValue(WindowConstants::APPEARANCE_CUSTOM_COLOURS_KEY, colours);
}

void AppearanceArea::clear_picker_custom_colours(QWidget *dialog)
{
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
        QColorDialog::setCustomColor(slot, QColor(Qt::white));
    }
    // Removes the key instead of storing a list of whites. The slots and the store are cleared
    // even without a dialog; only the repainting needs one.
    _context.context_preferences()->remove(WindowConstants::APPEARANCE_CUSTOM_COLOURS_KEY);
    if (dialog == nullptr) {
        return;
    }
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        // The slots are static and announce no change, so the grids must be told to repaint. Qt's
        // own wells are included along with the round ones.
        if (class_named(widget, "QWellArray") || qobject_cast<RoundColourWellGrid *>(widget) != nullptr) {
            widget->update();
        }
    }
}

void AppearanceArea::custom_colour_added(QColorDialog *dialog)
{
    // Reads the slots back from QColorDialog, so this must run after the dialog has stored the new
    // colour; the deferred call from the Add button sees to that.
    save_picker_custom_colours();
    if (dialog == nullptr) {
        return;
    }
    if (auto *grid = reference_on<QWidget>(dialog, CUSTOM_COLOUR_GRID)) {
        grid->update();
    }
}

// ---- Arrangement of the standard dialog ------------------------------------------------------------

void AppearanceArea::configure_accent_colour_dialog(QColorDialog *dialog)
{
    static const std::array<std::pair<const char *, const char *>, 4> renamed = {{
        {"Basic colors", "Basic colours"},
        {"Custom colors", "Custom colours"},
        {"Add to Custom Colors", "Add to Custom Colours"},
        {"HTML:", "HEX:"},
    }};
    // Gives nothing for a text not in the table, so that other labels and buttons keep their text
    // with its shortcut mark.
    const auto renaming = [](const QString &text) -> std::optional<QString> {
        for (const auto &[qt_text, own_text] : renamed) {
            if (text == QLatin1String(qt_text)) {
                return QString::fromLatin1(own_text);
            }
        }
        return std::nullopt;
    };

    for (QLabel *dialog_label : dialog->findChildren<QLabel *>()) {
        if (const std::optional<QString> text = renaming(without_mnemonics(dialog_label->text()))) {
            dialog_label->setText(*text);
        }
    }
    QPushButton *add_button = nullptr;
    QPushButton *screen_button = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // Keeps Qt's wording from before the renaming. The comparisons below use this copy, since
        // the button itself may already carry the new text.
        const QString text = without_mnemonics(button->text());
        if (const std::optional<QString> own = renaming(text)) {
            button->setText(*own);
        }
        if (text == QLatin1String("Add to Custom Colors")) {
            add_button = button;
        } else if (text == QLatin1String("Pick Screen Color")) {
            screen_button = button;
        }
    }

    // Only a line edit sitting directly in the colour shower counts, which leaves out those inside
    // its spin boxes.
    QWidget *hex_field = first_descendant(dialog, [](const QWidget *widget) {
        return qobject_cast<const QLineEdit *>(widget) != nullptr && widget->parentWidget() != nullptr &&
               class_named(widget->parentWidget(), "QColorShower");
    });
    if (hex_field != nullptr) {
        // The dialog is the controller's parent and deletes it; the property is only a reference.
        auto *controller = new HexColourFieldController(qobject_cast<QLineEdit *>(hex_field), dialog);
        dialog->setProperty(HEX_FIELD_CONTROLLER, QVariant::fromValue<QObject *>(controller));
    }

    // Qt creates the basic wells before the custom ones and findChildren() keeps that order, so
    // the first is taken as basic and the second as custom. They are gathered before any round
    // grid is added.
    std::vector<QWidget *> wells;
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (class_named(widget, "QWellArray") && wells.size() < 2) {
            wells.push_back(widget);
        }
    }
    for (size_t position = 0; position < wells.size(); ++position) {
        QWidget *well = wells[position];
        const bool basic = position == 0;
        // Qt's tables run column by column; the grid numbers its wells row by row.
        const int rows = basic ? 6 : 2;
        const int count = basic ? 48 : QColorDialog::customCount();
        RoundColourWellGrid::ColourProvider provider = [basic, rows](int index) {
            // With 8 columns, index 9 is the second well of the second row. In the basic table
            // that is 1 * 6 + 1 = entry 7, in the custom table 1 * 2 + 1 = entry 3.
            const int entry = (index % 8) * rows + index / 8;
            return basic ? QColorDialog::standardColor(entry) : QColorDialog::customColor(entry);
        };
        auto *grid = new RoundColourWellGrid(provider, count, 8, dialog);
        QObject::connect(grid, &RoundColourWellGrid::colourSelected, dialog, &QColorDialog::setCurrentColor);
        if (const auto found = find_layout_containing_widget(dialog->layout(), well)) {
            // The well is hidden, not deleted, because Qt's dialog still holds pointers to it. A
            // hidden widget takes no room in a layout, so the grid inserted right after it appears
            // in its place.
            well->hide();
            if (auto *box = qobject_cast<QBoxLayout *>(found->first)) {
                box->insertWidget(found->second + 1, grid);
            }
        }
        dialog->setProperty(basic ? BASIC_COLOUR_GRID : CUSTOM_COLOUR_GRID, QVariant::fromValue<QObject *>(grid));
    }

    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!class_named(widget, "QColorPicker") && !class_named(widget, "QColorLuminancePicker") &&
            !class_named(widget, "QColorShowLabel")) {
            continue;
        }
        widget->setStyleSheet(QStringLiteral("border: 0px; outline: none; margin: 0px; padding: 0px;"));
        if (auto *frame = qobject_cast<QFrame *>(widget)) {
            frame->setFrameShape(QFrame::NoFrame);
            frame->setLineWidth(0);
        }
        // Frame bevels are drawn from these five shades. Making them transparent in every colour
        // group leaves no edge when the dialog is active, inactive or disabled.
        QPalette flat = widget->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (QPalette::ColorRole role :
                 {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
                flat.setColor(group, role, QColor(Qt::transparent));
            }
        }
        widget->setPalette(flat);
    }

    align_accent_colour_dialog_bottoms(dialog);
    // Runs once control is back in the event loop. With the dialog as context object, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog] { synchronize_accent_colour_dialog_bottoms(dialog); });

    if (add_button != nullptr) {
        add_button->setText(QStringLiteral("Add to Custom Colours"));
        // After every handler of the click, the dialog's own, which stores the colour.
        QObject::connect(add_button, &QPushButton::clicked, dialog, [this, dialog] {
            // The dialog's own slot may be connected to the same click, and the zero timer puts
            // the saving after all of them. Saving directly here would depend on the order of the
            // connections.
            QTimer::singleShot(0, dialog, [this, dialog] { custom_colour_added(dialog); });
        });
        if (const auto found = find_layout_containing_widget(dialog->layout(), add_button)) {
            auto *clear_button = new QPushButton(QStringLiteral("Clear Custom Colours"), dialog);
            clear_button->setToolTip(QStringLiteral("Remove all saved custom colours"));
            QObject::connect(clear_button, &QPushButton::clicked, dialog,
                             [this, dialog] { clear_picker_custom_colours(dialog); });
            if (auto *box = qobject_cast<QBoxLayout *>(found->first)) {
                // The insertions count on each other. With the Add button at 5, the spacer takes 5
                // and moves the button to 6, the spacing of 8 goes to 7 and the Clear button to 8.
                const int index = found->second;
                // Starts with no height; synchronize_accent_colour_dialog_bottoms() sets it once
                // positions can be measured. The layout owns the spacer after the insertion.
                auto *spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
                box->insertItem(index, spacer);
                dialog->setProperty(CUSTOM_ALIGNMENT_SPACER, QVariant::fromValue<void *>(spacer));
                dialog->setProperty(CUSTOM_ALIGNMENT_LAYOUT, QVariant::fromValue<QObject *>(box));
                box->insertSpacing(index + 2, 8);
                box->insertWidget(index + 3, clear_button);
            }
        }
    }

    if (screen_button != nullptr) {
        screen_button->setEnabled(false);
        screen_button->hide();
    }

    // Asks for the effective mode, not the stored one; any result other than "dark" takes the
    // light colours.
    const bool dark =
        veldran::appearance::effective_appearance_mode(_host->appearance_state()) == QLatin1String("dark");
    const QColor text(dark ? QStringLiteral("#F7F7F8") : QStringLiteral("#202124"));
    const QColor disabled_text(dark ? QStringLiteral("#9CA1AA") : QStringLiteral("#A4A8B0"));
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // Added after the button's existing sheet so that its other rules stay. The palette below
        // gets the same colours for drawing that does not go through the sheet.
        button->setStyleSheet(button->styleSheet() + QStringLiteral("\nQPushButton { color: ") + text.name() +
                              QStringLiteral("; }\nQPushButton:disabled { color: ") + disabled_text.name() +
                              QStringLiteral("; }"));
        QPalette palette = button->palette();
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
            palette.setColor(QPalette::Disabled, role, disabled_text);
        }
        button->setPalette(palette);
    }
    // Must come after the loop above: setStyleSheet() replaces the whole sheet, so these two
    // buttons end with the utility style alone. The texts compared are the new ones, which the Add
    // button has by now.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        const QString text_now = without_mnemonics(button->text());
        if (text_now == QLatin1String("Add to Custom Colours") || text_now == QLatin1String("Clear Custom Colours")) {
            button->setObjectName(QStringLiteral("accentColourUtilityButton"));
            button->setStyleSheet(UTILITY_BUTTON_STYLE);
        }
    }
}

// ---- Alignment ----------------------------------------------------------------------------------------

std::optional<std::pair<QLayout *, int>> AppearanceArea::find_layout_containing_widget(QLayout *layout, QWidget *target)
{
    if (layout == nullptr) {
        return std::nullopt;
    }
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->widget() == target) {
            return std::make_pair(layout, index);
        }
        if (QLayout *nested = item->layout()) {
            if (auto found = find_layout_containing_widget(nested, target)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

void AppearanceArea::align_accent_colour_dialog_bottoms(QWidget *dialog)
{
    for (QWidget *shower : dialog->findChildren<QWidget *>()) {
        if (!class_named(shower, "QColorShower")) {
            continue;
        }
        auto *grid = qobject_cast<QGridLayout *>(shower->layout());
        if (grid == nullptr) {
            continue;
        }
        for (QWidget *widget : shower->findChildren<QWidget *>()) {
            // Reads the text through the property system, so labels, fields and buttons need no
            // separate casts; a widget without such a property counts as empty.
            const QVariant text_property = widget->property("text");
            const QString text = text_property.isValid() ? without_mnemonics(text_property.toString()) : QString();
            // Either wording is accepted, so the label is found whether or not the renaming has
            // run.
            if (text == QLatin1String("HTML:") || text == QLatin1String("HEX:")) {
                grid->setAlignment(widget, Qt::AlignLeft | Qt::AlignBottom);
            } else if (qobject_cast<QLineEdit *>(widget) != nullptr && widget->parentWidget() == shower) {
                grid->setAlignment(widget, Qt::AlignBottom);
            }
        }
        // Lays the grid out at once, so that a measurement right after this call sees the new
        // positions.
        grid->invalidate();
        grid->activate();
    }
}

// The steps run in this order because each measures what the one before has moved: the spacer
// first, then the hex field against the Clear button, then the Add button between its neighbours.
// Each step is skipped when a widget or layout it needs is not found.
void AppearanceArea::synchronize_accent_colour_dialog_bottoms(QWidget *dialog)
{
    align_accent_colour_dialog_bottoms(dialog);

    // The "Custom colours" label level with the top of the colour preview.
    QWidget *custom_label = first_descendant(dialog, [](const QWidget *widget) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        return label != nullptr && without_mnemonics(label->text()) == QLatin1String("Custom colours");
    });
    QWidget *preview =
        first_descendant(dialog, [](const QWidget *widget) { return class_named(widget, "QColorShowLabel"); });
    QSpacerItem *alignment_spacer = spacer_on(dialog);
    auto *alignment_layout = reference_on<QBoxLayout>(dialog, CUSTOM_ALIGNMENT_LAYOUT);
    if (custom_label != nullptr && preview != nullptr && alignment_spacer != nullptr && alignment_layout != nullptr) {
        // Positive when the label stands lower than the preview. Label at 214 and preview at 208
        // give 6, so a spacer of 0 becomes 6; a label 4 too high takes a spacer of 6 down to 2.
        const int difference = top_in(dialog, custom_label) - top_in(dialog, preview);
        if (difference != 0) {
            // Corrects the present height instead of starting from zero, so a further call builds
            // on the last one. The height never goes below zero.
            const int current_height = alignment_spacer->sizeHint().height();
            alignment_spacer->changeSize(0, std::max(0, current_height + difference), QSizePolicy::Minimum,
                                         QSizePolicy::Fixed);
            // A spacer's changed size has no effect until its layout is invalidated, and the
            // measurements below need the result now.
            alignment_layout->invalidate();
            alignment_layout->activate();
        }
    }

    // The hex field's bottom down to the Clear button's.
    QPushButton *clear_button = button_with_text(dialog, QStringLiteral("Clear Custom Colours"));
    QWidget *shower = colour_shower(dialog);
    if (clear_button == nullptr || shower == nullptr) {
        return;
    }
    auto *shower_layout = qobject_cast<QGridLayout *>(shower->layout());
    if (shower_layout == nullptr) {
        return;
    }
    QLineEdit *html_field = shower_hex_field(shower);
    if (html_field == nullptr) {
        return;
    }
    const int difference = bottom_in(dialog, clear_button) - bottom_in(dialog, html_field);
    const QMargins margins = shower_layout->contentsMargins();
    // Only lowers the field, by giving up bottom margin. With a margin of 11, a difference of 7
    // leaves 4 and one of 15 leaves 0; a field already level or lower stays.
    if (difference > 0 && margins.bottom() > 0) {
        shower_layout->setContentsMargins(margins.left(), margins.top(), margins.right(),
                                          std::max(0, margins.bottom() - difference));
        shower_layout->invalidate();
        shower_layout->activate();
    }

    // The Add button midway between the custom grid and the Clear button.
    QPushButton *add_button = button_with_text(dialog, QStringLiteral("Add to Custom Colours"));
    auto *custom_grid = reference_on<QWidget>(dialog, CUSTOM_COLOUR_GRID);
    if (add_button == nullptr || custom_grid == nullptr) {
        return;
    }
    const int grid_bottom = bottom_in(dialog, custom_grid);
    const int clear_top = top_in(dialog, clear_button);
    // With the grid ending at 300, the Clear button starting at 351 and an Add button 22 high,
    // (300 + 351 - 22) / 2 is 314.5. Halves go to the even number, so the top is 314, with gaps of
    // 14 and 15.
    const auto target_top = static_cast<int>(
        veldran::py::round_half_even(static_cast<double>(grid_bottom + clear_top - add_button->height()) / 2.0));
    // move() takes the parent's coordinates while the measurements are the dialog's, so the row is
    // converted first. This comes last because running the layout again would put the button back
    // where the layout wants it.
    const int parent_top = add_button->parentWidget()->mapFrom(dialog, QPoint(0, target_top)).y();
    add_button->move(add_button->x(), parent_top);
}
