// The window's flip tiles in place of the form's action buttons, their icon files, and
// the window's own tooltip window.

#include "window/concordance/concordance_page.h"
#include "window/core/concordance_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "support/test_support.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/flip_action_button.h"
#include "widgets/veldran_tooltip_filter.h"
#include "widgets/veldran_tooltip_popup.h"

#include <QDir>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Where `widget` sits: the layout that holds it (searched through nested layouts) and,
// in a grid, its cell; in a box, its index.
struct Place {
    const QLayout *layout = nullptr;
    int row = -1;
    int column = -1;
    int index = -1;
    bool operator==(const Place &other) const
    {
        return layout != nullptr && other.layout != nullptr && layout->objectName() == other.layout->objectName() &&
               row == other.row && column == other.column && index == other.index;
    }
};

Place place_in(const QLayout *layout, const QWidget *widget)
{
    if (layout == nullptr) {
        return {};
    }
    const int index = layout->indexOf(const_cast<QWidget *>(widget));
    if (index >= 0) {
        Place place{layout, -1, -1, index};
        if (const auto *grid = qobject_cast<const QGridLayout *>(layout)) {
            int row_span = 0;
            int column_span = 0;
            const_cast<QGridLayout *>(grid)->getItemPosition(index, &place.row, &place.column, &row_span, &column_span);
        }
        return place;
    }
    for (int item = 0; item < layout->count(); ++item) {
        const Place nested = place_in(layout->itemAt(item)->layout(), widget);
        if (nested.layout != nullptr) {
            return nested;
        }
    }
    return {};
}

Place place_of(const QWidget *widget)
{
    return widget->parentWidget() != nullptr ? place_in(widget->parentWidget()->layout(), widget) : Place();
}

}  // namespace

class TestMainWindowPopups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tile_icons_lie_beside_the_program_data();
    void tile_icons_lie_beside_the_program();
    void twelve_tiles_replace_the_form_buttons();
    void a_disabled_button_gives_a_disabled_tile();
    void the_window_shows_its_own_tooltips();
    void screenshot();

private:
    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
};

void TestMainWindowPopups::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    veldran_init_resources();
}

void TestMainWindowPopups::init() { window_ = std::make_unique<Main>(); }

void TestMainWindowPopups::cleanup() { window_.reset(); }

void TestMainWindowPopups::tile_icons_lie_beside_the_program_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"clean-results.png", "check-all.png", "move-clipboard.png", "download-selection.png",
                             "download-circle.png", "import.png"}) {
        QTest::newRow(file) << QString::fromLatin1(file);
    }
}

void TestMainWindowPopups::tile_icons_lie_beside_the_program()
{
    QFETCH(QString, file);
    QCOMPARE(Main::ServicesPart::flip_icon_folder(),
             QDir(QCoreApplication::applicationDirPath()).filePath("icons/prototypes"));
    const QImage icon(QDir(Main::ServicesPart::flip_icon_folder()).filePath(file));
    QVERIFY2(!icon.isNull(), qPrintable(file));
    // At least twice the 42 px a tile draws it at.
    QVERIFY(icon.width() >= 84 && icon.height() >= 84);
    QVERIFY(icon.hasAlphaChannel());
    int transparent = 0;
    int accent = 0;
    int neutral = 0;
    const QImage pixels = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                ++transparent;
            } else if (qAlpha(pixel) == 255) {
                ++(qRed(pixel) > 80 ? accent : neutral);
            }
        }
    }
    // Two tones with a transparent ground; each tone a solid part of the drawing.
    QVERIFY(transparent > pixels.width() * pixels.height() / 3);
    QVERIFY2(accent > 60, qPrintable(QString::number(accent)));
    QVERIFY2(neutral > 60, qPrintable(QString::number(neutral)));
}

void TestMainWindowPopups::twelve_tiles_replace_the_form_buttons()
{
    // The places of the buttons in a bare form.
    QMainWindow bare;
    Ui_MainWindow form;
    form.setupUi(&bare);

    const auto &definitions = Main::ServicesPart::flip_button_definitions();
    QCOMPARE(definitions.size(), std::size_t(12));
    // The Import and Transcript workspaces replace their tiles by plain buttons of their own.
    const QStringList replaced{QStringLiteral("btn_import_text"), QStringLiteral("btn_import_clear"),
                               QStringLiteral("btn_clear_results_FVIEW")};
    QCOMPARE(window_->controls()._flip_action_buttons.size(), 9);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int tile_index = 0;
    for (std::size_t row = 0; row < definitions.size(); ++row) {
        const Main::FlipButtonDefinition &definition = definitions.at(row);
        if (replaced.contains(definition.object_name)) {
            QVERIFY(window_->findChildren<FlipActionButton *>(definition.object_name).isEmpty());
            continue;
        }
        QPushButton *member = window_.get()->*definition.button;
        auto *tile = qobject_cast<FlipActionButton *>(member);
        QVERIFY2(tile != nullptr, qPrintable(definition.object_name));
        QCOMPARE(window_->controls()._flip_action_buttons.at(tile_index++).data(), tile);
        QCOMPARE(tile->objectName(), definition.object_name);
        // The clipboard's set-up words the tooltips of the result buttons it describes.
        static const QMap<QString, QString> clipboard_tooltips = {
            {"btn_clear_results_ResL", "Clear the VELDRAN Clipboard"},
            {"btn_download_results_list", "Export all Clipboard rows. Right-click the table to export selected rows"},
            {"btn_add_to_list", "Add selected Dududividur results to the VELDRAN Clipboard"},
            {"btn_export_results", "Export selected Dududividur results"},
            {"btn_export_full_concordance", "Export the full concordance"}};
        QCOMPARE(tile->toolTip(), clipboard_tooltips.value(definition.object_name, definition.tooltip));
        QCOMPARE(tile->label(), definition.label);
        // The clipboard card's own buttons follow its rows; its two tiles stay as built.
        QVERIFY(tile->isEnabled());
        QVERIFY(!tile->source_icon().isNull());
        // The form's button is gone; the tile has its cell in its parent's layout.
        const QList<QPushButton *> named = window_->findChildren<QPushButton *>(definition.object_name);
        QCOMPARE(named.size(), 1);
        QCOMPARE(named.first(), member);
        QPushButton *original = form.*definition.button;
        QCOMPARE(tile->parentWidget()->objectName(), original->parentWidget()->objectName());
        // The clipboard card took its page's layout; those two tiles keep their cells in the
        // row it set aside. The word list card takes the form's row of its two buttons out of
        // the page: they stay hidden and only receive the card's clicks.
        const bool clipboard_tile = definition.object_name == QStringLiteral("btn_clear_results_ResL") ||
                                    definition.object_name == QStringLiteral("btn_download_results_list");
        const bool word_list_tile = definition.object_name == QStringLiteral("btn_clear_results_WL") ||
                                    definition.object_name == QStringLiteral("btn_download_WL");
        const Place tile_place = clipboard_tile ? place_in(window_->horizontalLayout_3, tile) : place_of(tile);
        const Place original_place = clipboard_tile ? place_in(form.horizontalLayout_3, original) : place_of(original);
        QVERIFY2(word_list_tile || tile_place == original_place, qPrintable(definition.object_name));
    }
}

void TestMainWindowPopups::a_disabled_button_gives_a_disabled_tile()
{
    window_->btn_export_results->setEnabled(false);
    window_->btn_import_clear->setEnabled(false);
    QPointer<QPushButton> first_tile = window_->btn_export_results;
    window_->services_part().configure_flip_button_prototype();
    QCOMPARE(window_->controls()._flip_action_buttons.size(), 12);
    QVERIFY(window_->btn_export_results != first_tile);
    QVERIFY(!window_->btn_export_results->isEnabled());
    QVERIFY(!window_->btn_import_clear->isEnabled());
    QVERIFY(window_->btn_clear_results->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first_tile.isNull());
    QCOMPARE(window_->findChildren<FlipActionButton *>().size(), 12);
}

void TestMainWindowPopups::the_window_shows_its_own_tooltips()
{
    QVERIFY(window_->services_part().services_area().veldran_tooltip_filter() != nullptr);
    QCOMPARE(window_->services_part().services_area().veldran_tooltip_filter()->owner(), window_.get());
    window_->show();
    QWidget *tile = window_->btn_clear_results;
    QHelpEvent before(QEvent::ToolTip, QPoint(4, 4), tile->mapToGlobal(QPoint(4, 4)));
    QVERIFY(QApplication::sendEvent(tile, &before));
    VeldranTooltipPopup *popup = window_->services_part().services_area().veldran_tooltip_filter()->popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->text(), QStringLiteral("Clear the current Dududividur results"));
    popup->hide();
    // Closing takes the filter off the application.
    QVERIFY(window_->close());
    QHelpEvent after(QEvent::ToolTip, QPoint(4, 4), tile->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(tile, &after);
    QVERIFY(popup->isHidden());
}

void TestMainWindowPopups::screenshot()
{
    // The concordance page hides the form's tile row; its results card carries the
    // buttons a user sees, which this picture shows.
    window_->resize(1280, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QWidget *bar = window_->concordance_shared().concordance_page().calm_results_actions;
    QVERIFY(bar != nullptr && bar->isVisible());
    QVERIFY(window_->controls().calm_add_to_clipboard_button->isVisible());
    QVERIFY(window_->controls().calm_export_results_button->isVisible());
    const QImage image = bar->grab().toImage();
    QVERIFY(image.width() >= 300 && image.height() >= 30);
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("flip-buttons.png"))));
}

QTEST_MAIN(TestMainWindowPopups)
#include "test_main_window_popups.moc"
