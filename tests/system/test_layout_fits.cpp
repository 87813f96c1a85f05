// Nothing clipped, nothing overlapping: one real window, offscreen, with a small corpus of
// the fixtures under the long names a study's transcripts have and a result in every
// workspace (a search, a word list comparison, sequences, statistics, an open transcript
// with a find, clipboard rows), looked at in the seven workspaces at the default and the
// minimum window size and on the common laptop screens, each with the rail closed and
// open, in every style and mode, then again with the application font at 12 pt. Every
// visible widget is checked for text wider than its room, for layout siblings that overlap
// and for children outside their parent's contents; every combo box for each entry in the
// room beside its arrow and in its open list; every table for columns wider than its view
// and for cells that do not hold their text; every heading, as its header paints it, for
// being cut where its table has room for every heading whole. Every message the code
// shows, as a toast, a notice or a question, is shown with the longest text it can have
// and walked too. Each hit names where it was seen and the two widths.
//
// Nothing hidden either: with each look chosen in Settings as a user chooses it, every
// indicator, text and field hint of the workspaces is measured on the pixels drawn, and
// every workspace is compared with a window started in that look.

#include "analysis/corpus/corpus_table.h"
#include "resources/veldran_resources.h"
#include "shell/calm_fixed_action_popup.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_rail_button.h"
#include "shell/calm_v_button.h"
#include "storage/vdn_storage.h"
#include "support/pixel_difference.h"
#include "support/private_folders.h"
#include "support/prompts/file_dialog_answer.h"
#include "support/prompts/prompt_script.h"
#include "support/rendered_contrast.h"
#include "support/test_support.h"
#include "support/window/concordance_window.h"
#include "support/window/fixture_project.h"
#include "support/window/sort_indicator.h"
#include "widgets/calm_chevron_tool_button.h"
#include "widgets/calm_match_combo_box.h"
#include "widgets/calm_notification_lane_frame.h"
#include "widgets/centered_check_box_delegate.h"
#include "widgets/concordance_text_delegate.h"
#include "widgets/elegant_spin_box.h"
#include "widgets/fitted_label.h"
#include "widgets/flip_action_button.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/middle_elided_combo_box.h"
#include "widgets/middle_elided_label.h"
#include "widgets/statistics_percentage_delegate.h"
#include "widgets/statistics_segmented_tab_bar.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_export_progress_popup.h"
#include "widgets/veldran_settings_category_rail.h"
#include "widgets/veldran_settings_check_box.h"
#include "widgets/veldran_settings_form_label.h"
#include "widgets/veldran_settings_radio_button.h"
#include "widgets/veldran_tooltip_popup.h"
#include "widgets/veldran_unique_speaker_code_prompt.h"
#include "widgets/word_list_comparison_popup.h"
#include "widgets/wrapping_name_label.h"
#include "window/common/window_placement.h"
#include "window/concordance/concordance_page.h"
#include "window/core/appearance_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/transcript_shared.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"
#include "window/import/file_import_job.h"
#include "window/menu_answer.h"
#include "window/menus/menus_area.h"
#include "window/menus/menus_part.h"
#include "window/sequences/sequences_area.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_area.h"
#include "window/services/services_part.h"
#include "window/settings_test_support.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_area.h"
#include "window/statistics/statistics_page.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_area.h"
#include "window/transcript/transcript_page.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_area.h"
#include "window/word_list/word_list_page.h"
#include "window/word_list/word_list_part.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextCodec>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

const QChar ELLIPSIS(0x2026);

QString widget_path(const QWidget *widget)
{
    QStringList chain;
    for (const QWidget *step = widget; step != nullptr && !step->isWindow(); step = step->parentWidget()) {
        const QString name = step->objectName();
        chain.prepend(name.isEmpty() ? QString::fromLatin1(step->metaObject()->className()) : name);
        if (!name.isEmpty() && step != widget && chain.size() >= 3) {
            break;
        }
    }
    return chain.join(QLatin1Char('/'));
}

QString without_mnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

int text_width(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// Shown elided on purpose: the ellipsis is on screen and the tooltip has the whole text.
bool elided_by_design(const QString &shown, const QWidget *widget)
{
    return (shown.contains(ELLIPSIS) || shown.contains(QLatin1String("..."))) && !widget->toolTip().isEmpty();
}

// The widgets a layout places directly in `layout` and its nested layouts.
void layout_widgets(QLayout *layout, std::vector<QWidget *> &out)
{
    for (int index = 0; layout != nullptr && index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->widget() != nullptr) {
            out.push_back(item->widget());
        } else if (item->layout() != nullptr) {
            layout_widgets(item->layout(), out);
        }
    }
}

struct Measure {
    int needed = 0;
    int room = 0;
    QString text;
};

// A word-wrapped label is clipped when its lines at its width need more height than it has,
// or when one of its words is wider than the whole label.
std::optional<Measure> wrapped_label_measure(const QLabel *label)
{
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height() + 1) {
        return Measure{needed, label->height(), QStringLiteral("height of ") + label->text()};
    }
    // A name's label breaks within a piece too long for a line.
    if (qobject_cast<const WrappingNameLabel *>(label) != nullptr) {
        return std::nullopt;
    }
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        // Laid out as the label lays it out: a line wider than the room runs past its edge.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        document.setHtml(label->text());
        document.setTextWidth(room);
        return Measure{static_cast<int>(std::ceil(document.idealWidth())), room, document.toPlainText()};
    }
    // The pieces between the places the text may break, as its layout breaks it: after a
    // space, and after a dash in a file name.
    const QFontMetrics metrics(label->font());
    const QString text = label->text();
    int widest = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (int start = 0, end = breaks.toNextBoundary(); end > 0; start = end, end = breaks.toNextBoundary()) {
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start).trimmed()));
    }
    return Measure{widest, room, label->text()};
}

std::optional<Measure> label_measure(const QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull()) {
        return std::nullopt;
    }
    if (label->wordWrap()) {
        return wrapped_label_measure(label);
    }
    QFont font = label->font();
    QString shown = label->text();
    if (const auto *fitted = qobject_cast<const FittedLabel *>(label)) {
        font = fitted->shown_font();
        shown = fitted->shown_text();
    } else if (const auto *middle = qobject_cast<const MiddleElidedLabel *>(label)) {
        shown = middle->shown_text();
    } else if (const auto *form = qobject_cast<const VeldranSettingsFormLabel *>(label)) {
        // Painted in a font of its own, whatever the sheets give the label.
        font = form->paint_font();
    }
    int needed = 0;
    const bool rich =
        label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(shown);
        needed = static_cast<int>(std::ceil(document.idealWidth()));
        shown = document.toPlainText();
    } else {
        needed = text_width(QFontMetrics(font), shown);
    }
    if (elided_by_design(shown, label)) {
        return std::nullopt;
    }
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    return Measure{needed, room, shown};
}

std::optional<Measure> button_measure(QAbstractButton *button)
{
    // A button's text is what it shows: shortened on purpose or not, it must fit, or the
    // ellipsis that says so is cut off with the rest.
    const QString text = without_mnemonic(button->text());
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QFontMetrics metrics(button->font());
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<QRadioButton *>(button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (auto *tool = qobject_cast<QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return std::nullopt;
        }
        return Measure{tool->sizeHint().width(), tool->width(), text};
    } else if (auto *push = qobject_cast<QPushButton *>(button)) {
        if (push->isFlat()) {
            option.features |= QStyleOptionButton::Flat;
        }
        if (push->menu() != nullptr) {
            option.features |= QStyleOptionButton::HasMenu;
        }
    }
    option.rect = button->rect();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return Measure{text_width(metrics, text) + icon, room.width(), text};
}

std::optional<Measure> line_edit_measure(const QLineEdit *edit)
{
    QString shown;
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(edit->parentWidget())) {
        // A spin box shows its prefix, value and suffix whole, focused or not.
        shown = edit->text();
        Q_UNUSED(spin);
    } else if (edit->text().isEmpty()) {
        shown = edit->placeholderText();
    } else if (edit->isReadOnly()) {
        // A value the user cannot type on, such as a folder, is read where it stands: a field
        // scrolls only to follow typing.
        shown = edit->text();
    }
    if (shown.isEmpty() || elided_by_design(shown, edit)) {
        return std::nullopt;
    }
    // The room the line edit paints its text in: inside its sheet's border and padding too.
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->contentsRect();
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    const QMargins margins = edit->textMargins();
    int room = contents.width() - margins.left() - margins.right() - 4;
    // The clear button and the other action buttons take their room from the text.
    for (const QWidget *side : edit->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (side->isVisible() && side->width() < edit->width() / 2) {
            room -= side->width();
        }
    }
    return Measure{QFontMetrics(edit->font()).horizontalAdvance(shown), room, shown};
}

// A text's width as painted, to the pixel it reaches: a room that fits the rounded
// advance alone still cuts the last letter's edge, and a slightly wider font cuts more.
int painted_width(const QFont &font, const QString &text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Reaches the combo box's own style option, as its paint builds it.
struct ComboOption : QComboBox {
    static QStyleOptionComboBox of(const QComboBox *combo)
    {
        QStyleOptionComboBox option;
        (combo->*(&ComboOption::initStyleOption))(&option);
        return option;
    }
};

// Paints nothing and keeps each text it is asked to draw and where it reaches: what a
// widget shows of a text, whoever paints it and however they shorten it.
class DrawnTexts : public QPaintDevice {
public:
    struct Piece {
        QString text;
        double left;
        double right;
    };

    explicit DrawnTexts(const QWidget &like) : dpi_x_(like.logicalDpiX()), dpi_y_(like.logicalDpiY()) {}

    QPaintEngine *paintEngine() const override { return &engine_; }
    std::vector<Piece> take() { return std::exchange(engine_.pieces, {}); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpi_x_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpi_y_;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const double left = painter()->transform().map(at).x();
            pieces.push_back({item.text(), left, left + QFontMetricsF(item.font()).horizontalAdvance(item.text())});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<Piece> pieces;
    };

    mutable Engine engine_;
    int dpi_x_;
    int dpi_y_;
};

// Reaches a header's painting of one section.
struct SectionPainter : QHeaderView {
    static void paint(const QHeaderView *header, QPainter *painter, const QRect &rect, int logical)
    {
        (header->*(&SectionPainter::paintSection))(painter, rect, logical);
    }
};

struct PaintedHeading {
    QString shown;
    // The heading's every letter, inside the section.
    bool whole = false;
    // Drawn past the section's edges, or cut without a mark that it is.
    bool overruns = false;
};

// The heading of `logical` as `header` paints it in a section `width` wide, as the sorted
// column when `indicated`: the table is told nothing of the indicator put there for it.
PaintedHeading painted_heading(QHeaderView *header, int logical, int width, bool indicated)
{
    const int sorted = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    const QSignalBlocker quiet(header);
    if (indicated) {
        header->setSortIndicator(logical, order);
    }
    const QRect section(0, 0, width, header->height());
    DrawnTexts drawn(*header);
    {
        QPainter painter(&drawn);
        painter.setFont(header->font());
        SectionPainter::paint(header, &painter, section, logical);
    }
    if (indicated) {
        header->setSortIndicator(sorted, order);
    }
    PaintedHeading painted;
    double left = section.right();
    double right = section.left();
    for (const DrawnTexts::Piece &piece : drawn.take()) {
        painted.shown += piece.text;
        left = std::min(left, piece.left);
        right = std::max(right, piece.right);
    }
    const auto letters = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString text = header->model()->headerData(logical, Qt::Horizontal).toString();
    const bool inside = left >= section.left() - 1 && right <= section.right() + 2;
    painted.whole = inside && letters(painted.shown) == letters(text);
    painted.overruns = !inside || (!painted.whole && !painted.shown.contains(ELLIPSIS));
    return painted;
}

// The least width in which `header` paints the heading of `logical` whole.
int least_heading_width(QHeaderView *header, int logical, bool indicated)
{
    int low = 1;
    int high = 2048;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (painted_heading(header, logical, middle, indicated).whole) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// A cell's option as its view hands it to the delegate.
QStyleOptionViewItem cell_option(const QAbstractItemView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    option.font = view->font();
    option.rect = view->visualRect(index);
    option.textElideMode = view->textElideMode();
    option.showDecorationSelected = view->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, view);
    if (const auto *table = qobject_cast<const QTableView *>(view); table != nullptr && table->wordWrap()) {
        option.features |= QStyleOptionViewItem::WrapText;
    }
    return option;
}

class LayoutWalk {
public:
    QStringList hits;
    int count = 0;

    void walk(QWidget *root, const QString &workspace, const QString &look)
    {
        workspace_ = workspace;
        look_ = look;
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->window() != root->window()) {
                continue;
            }
            check_text(widget);
            check_children(widget);
            if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                check_combo(combo);
            } else if (auto *table = qobject_cast<QTableView *>(widget)) {
                check_table(table);
            } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
                check_headings(header);
            }
        }
    }

    // A message shown other than whole: shortened, or only its start.
    void cut(const QWidget *widget, const QString &shown, const QString &text)
    {
        hit(widget, QStringLiteral("message cut in"), QFontMetrics(widget->font()).horizontalAdvance(text),
            QFontMetrics(widget->font()).horizontalAdvance(shown), shown);
    }

private:
    void hit(const QWidget *widget, const QString &kind, int needed, int room, const QString &text = QString())
    {
        ++count;
        hits << QStringLiteral("%1: %2: %3 %4 needs %5 px, has %6 px %7")
                    .arg(look_, workspace_, kind, widget_path(widget))
                    .arg(needed)
                    .arg(room)
                    .arg(text.isEmpty() ? QString() : QLatin1Char('"') + text.left(60) + QLatin1Char('"'));
    }

    void check_text(QWidget *widget)
    {
        std::optional<Measure> measure;
        QString kind = QStringLiteral("text of");
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            measure = label_measure(label);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            measure = button_measure(button);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            measure = line_edit_measure(edit);
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // A tab bar class of the program's own paints each text centred in the whole
            // tab; the platform's tab keeps the style's padding either side.
            const bool painted = QLatin1String(tabs->metaObject()->className()) != QLatin1String("QTabBar");
            const int space = painted ? 0 : tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int index = 0; index < tabs->count(); ++index) {
                const QString text = without_mnemonic(tabs->tabText(index));
                const int needed = QFontMetrics(tabs->font()).horizontalAdvance(text) + space;
                const int room = tabs->tabRect(index).width();
                if (!text.isEmpty() && needed > room + 1 && !elided_by_design(text, widget)) {
                    hit(widget, QStringLiteral("tab"), needed, room, text);
                }
            }
        }
        if (measure && measure->needed > measure->room + 1) {
            hit(widget, kind, measure->needed, measure->room, measure->text);
        }
    }

    void check_children(QWidget *parent)
    {
        std::vector<QWidget *> placed;
        layout_widgets(parent->layout(), placed);
        std::vector<QWidget *> shown;
        for (QWidget *child : placed) {
            if (child->isVisible() && child->parentWidget() == parent && child->width() > 0 && child->height() > 0) {
                shown.push_back(child);
            }
        }
        const QRect inside = parent->contentsRect().adjusted(-1, -1, 1, 1);
        for (std::size_t first = 0; first < shown.size(); ++first) {
            const QRect area = shown[first]->geometry();
            if (!inside.contains(area)) {
                hit(shown[first], QStringLiteral("outside its parent:"), area.right() + 1, inside.right(),
                    QStringLiteral("%1 in %2").arg(rect_text(area), rect_text(parent->contentsRect())));
            }
            for (std::size_t second = first + 1; second < shown.size(); ++second) {
                const QRect common = area.intersected(shown[second]->geometry());
                if (common.width() > 1 && common.height() > 1) {
                    hit(shown[first], QStringLiteral("overlaps ") + widget_path(shown[second]) + QLatin1Char(':'),
                        common.width(), 0, QString());
                }
            }
        }
    }

    // Every entry of a combo box in the room its sheet leaves beside the arrow, as it shows
    // once chosen, and in its open list: what one window shows at first is not what the
    // user may choose.
    void check_combo(QComboBox *combo)
    {
        const QStyleOptionComboBox option = ComboOption::of(combo);
        const int room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        // A box of names shortens the chosen one in its middle, on purpose.
        const auto *names = qobject_cast<const MiddleElidedComboBox *>(combo);
        for (int index = 0; index < combo->count(); ++index) {
            const int icon = combo->itemIcon(index).isNull() ? 0 : combo->iconSize().width() + 4;
            const QString shown = names != nullptr ? names->shown_text(index) : combo->itemText(index);
            const int needed = painted_width(combo->font(), shown) + icon;
            if (needed > room) {
                hit(combo, QStringLiteral("entry of"), needed, room, shown);
            }
        }
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); })) {
            hit(combo, QStringLiteral("list never opened of"), 0, 0);
            return;
        }
        for (int row = 0; row < combo->count(); ++row) {
            const QModelIndex index = combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
            const int needed = list->itemDelegate(index)->sizeHint(cell_option(list, index), index).width();
            const int width = list->viewport()->width();
            if (needed > width + 1) {
                hit(combo, QStringLiteral("list entry of"), needed, width, combo->itemText(row));
            }
        }
        combo->hidePopup();
    }

    // A table never scrolls sideways, and each shown cell holds what it says: the
    // concordance's contexts alone are cut at the keyword on purpose.
    void check_table(QTableView *table)
    {
        QHeaderView *header = table->horizontalHeader();
        if (header->length() > table->viewport()->width() + 1) {
            hit(table, QStringLiteral("columns of"), header->length(), table->viewport()->width());
        }
        const QAbstractItemModel *model = table->model();
        if (model == nullptr) {
            return;
        }
        const int first = std::max(0, table->rowAt(0));
        const int last = table->rowAt(table->viewport()->height() - 1);
        for (int row = first; row <= (last < 0 ? model->rowCount() - 1 : last); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (table->isColumnHidden(column) || header->sectionSize(column) == 0) {
                    continue;
                }
                check_cell(table, model->index(row, column));
            }
        }
    }

    void check_cell(QTableView *table, const QModelIndex &index)
    {
        QAbstractItemDelegate *delegate = table->itemDelegate(index);
        const QStyleOptionViewItem option = cell_option(table, index);
        if (qobject_cast<StatisticsPercentageDelegate *>(delegate) != nullptr) {
            // The bar ends before the figure begins, the figure inside its box.
            const QString text = StatisticsPercentageDelegate::percentage_text(
                StatisticsPercentageDelegate::percentage_of(index.data(Qt::UserRole)));
            const QRect box = StatisticsPercentageDelegate::text_rect(option.rect);
            const int width = painted_width(option.font, text);
            const int bar_end =
                static_cast<int>(std::ceil(StatisticsPercentageDelegate::bar_rect(option.rect).right()));
            if (width > box.width() || bar_end > box.right() + 1 - width) {
                hit(table, QStringLiteral("share bar runs into"), bar_end, box.right() + 1 - width, text);
            }
            return;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || qobject_cast<ConcordanceTextDelegate *>(delegate) != nullptr) {
            return;
        }
        const QSize needed = delegate->sizeHint(option, index);
        if (needed.width() > option.rect.width() + 1) {
            hit(table, QStringLiteral("cell of"), needed.width(), option.rect.width(), text);
        } else if (needed.height() > option.rect.height() + 1) {
            hit(table, QStringLiteral("cell height of"), needed.height(), option.rect.height(), text);
        }
    }

    // Each heading whole as its header paints it, as it stands and, where a click sorts by
    // the column, once the click has put the indicator beside it: unless the table has no
    // room for every heading whole, when the heading is shortened, with an ellipsis, inside
    // its section.
    void check_headings(QHeaderView *header)
    {
        const QAbstractItemModel *model = header->model();
        if (header->orientation() != Qt::Horizontal || model == nullptr) {
            return;
        }
        std::vector<int> sections;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (!model->headerData(logical, Qt::Horizontal).toString().isEmpty() && !header->isSectionHidden(logical) &&
                header->sectionSize(logical) > 0) {
                sections.push_back(logical);
            }
        }
        const bool sortable = header->isSortIndicatorShown() && header->sectionsClickable();
        for (const bool indicated : {false, true}) {
            if (indicated && !sortable) {
                continue;
            }
            std::vector<int> cut;
            for (const int logical : sections) {
                const PaintedHeading painted =
                    painted_heading(header, logical, header->sectionSize(logical), indicated);
                if (painted.overruns) {
                    hit(header, QStringLiteral("heading runs out of its section:"), header->sectionSize(logical), 0,
                        painted.shown);
                } else if (!painted.whole) {
                    cut.push_back(logical);
                }
            }
            if (cut.empty()) {
                continue;
            }
            // Room for every heading whole, as the cut ones are shown now.
            int all = 0;
            for (const int logical : sections) {
                all += least_heading_width(header, logical, indicated);
            }
            if (all > header->viewport()->width()) {
                continue;
            }
            for (const int logical : cut) {
                hit(header, indicated ? QStringLiteral("heading once sorted cut in") : QStringLiteral("heading cut in"),
                    least_heading_width(header, logical, indicated), header->sectionSize(logical),
                    model->headerData(logical, Qt::Horizontal).toString());
            }
        }
    }

    static QString rect_text(const QRect &area)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    }

    QString workspace_;
    QString look_;
};

// ---- The messages the program's code shows ----------------------------------------------

// What the code fills into a message at run time (a name, an error, a folder), as long as
// it comes in use: a study's folder and project file.
const QString FILLED_IN = QStringLiteral(
    "/home/researcher/Documents/Fieldwork 2019/Hallway Interviews/eng_Hallway-Interview-2019-03-12_part2.veldran");
// A count or a time the code fills in.
const QString FILLED_IN_FIGURE = QStringLiteral("1,234,567.89");

// A call that shows a message: the arguments that hold its title (-1: a fixed one) and its
// texts, and the prompt that shows it (none for a toast).
struct MessageCall {
    QString name;
    int title;
    std::vector<int> texts;
    QString prompt;
    QString fixed_title;
};

const std::vector<MessageCall> &message_calls()
{
    static const std::vector<MessageCall> calls{
        {QStringLiteral("show_toast"), -1, {0}, QString(), QString()},
        {QStringLiteral("show_notice"), 0, {1}, QStringLiteral("VeldranNoticePrompt"), QString()},
        {QStringLiteral("display_file_status"),
         -1,
         {0},
         QStringLiteral("VeldranNoticePrompt"),
         QStringLiteral("Information")},
        {QStringLiteral("display_info_box"),
         -1,
         {0},
         QStringLiteral("VeldranNoticePrompt"),
         QStringLiteral("Information")},
        {QStringLiteral("show_standard_message"), 1, {2}, QStringLiteral("VeldranNoticePrompt"), QString()},
        {QStringLiteral("ask_yes_no"), 0, {1}, QStringLiteral("VeldranDecisionPrompt"), QString()},
        {QStringLiteral("show_expandable_summary"),
         0,
         {1, 2},
         QStringLiteral("VeldranExpandableSummaryPrompt"),
         QString()},
    };
    return calls;
}

struct Message {
    const MessageCall *call = nullptr;
    QString where;
    QString title;
    QStringList texts;
};

// Reads C++ source text: string literals, balanced brackets, the pieces of an expression.
class SourceReader {
public:
    explicit SourceReader(const QString &text) : text_(text) {}

    // Visits each character from `from` to before `to` that stands outside a literal, with
    // the depth of brackets it stands in (a bracket counting as inside itself), until
    // `stop` says so; where it stopped, or -1.
    template <typename Stop>
    int scan(int from, int to, Stop stop) const
    {
        int depth = 0;
        for (int at = from; at < to; ++at) {
            const QChar c = text_.at(at);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                at = literal_end(at) - 1;
                continue;
            }
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                --depth;
            }
            if (stop(at, c, depth)) {
                return at;
            }
        }
        return -1;
    }

    // The index just past the bracket that closes the one at `open`, or -1.
    int closing(int open) const
    {
        const int at = scan(open, static_cast<int>(text_.size()), [](int, QChar c, int depth) {
            return depth == 0 && (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'));
        });
        return at < 0 ? -1 : at + 1;
    }

    // The index just past the literal that starts at `start`.
    int literal_end(int start) const
    {
        const QChar quote = text_.at(start);
        for (int at = start + 1; at < text_.size(); ++at) {
            if (text_.at(at) == QLatin1Char('\\')) {
                ++at;
            } else if (text_.at(at) == quote) {
                return at + 1;
            }
        }
        return static_cast<int>(text_.size());
    }

    // The arguments between the brackets at `open` and before `close`, split at the commas
    // outside any bracket.
    QStringList arguments(int open, int close) const
    {
        QStringList pieces;
        int start = open + 1;
        scan(open + 1, close - 1, [this, &pieces, &start](int at, QChar c, int depth) {
            if (c == QLatin1Char(',') && depth == 0) {
                pieces << text_.mid(start, at - start).trimmed();
                start = at + 1;
            }
            return false;
        });
        pieces << text_.mid(start, close - 1 - start).trimmed();
        return pieces;
    }

    // Where `wanted` first stands outside literals and brackets from `from` on (a colon
    // of a scope, "::", is none); for a question mark -1 when there is none, for anything
    // else the text's end.
    int top_level(int from, QChar wanted) const
    {
        const int at = scan(from, static_cast<int>(text_.size()), [this, wanted](int place, QChar c, int depth) {
            const bool scope = c == QLatin1Char(':') && (text_.mid(place, 2) == QLatin1String("::") ||
                                                         (place > 0 && text_.at(place - 1) == QLatin1Char(':')));
            return c == wanted && depth == 0 && !scope;
        });
        return at >= 0 || wanted == QLatin1Char('?') ? at : static_cast<int>(text_.size());
    }

    static QString decoded(const QString &literal)
    {
        QString out;
        for (int at = 1; at + 1 < literal.size(); ++at) {
            QChar c = literal.at(at);
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            c = literal.at(++at);
            if (c == QLatin1Char('n')) {
                out += QLatin1Char('\n');
            } else if (c == QLatin1Char('t')) {
                out += QLatin1Char('\t');
            } else if (c == QLatin1Char('u')) {
                out += QChar(literal.mid(at + 1, 4).toUShort(nullptr, 16));
                at += 4;
            } else {
                out += c;
            }
        }
        return out;
    }

private:
    const QString &text_;
};

bool is_name_character(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':'); }

// The longest text an expression of the code can give: its literals as written, and each
// piece filled in at run time filled with the longest such piece in use.
QString longest_text(const QString &expression, const QHash<QString, QString> &constants)
{
    const SourceReader reader(expression);
    // A choice between two texts gives the longer one.
    const int question = reader.top_level(0, QLatin1Char('?'));
    if (question >= 0) {
        const int colon = reader.top_level(question + 1, QLatin1Char(':'));
        const QString first = longest_text(expression.mid(question + 1, colon - question - 1), constants);
        const QString second = longest_text(expression.mid(colon + 1), constants);
        return first.size() >= second.size() ? first : second;
    }
    static const QStringList wrappers{QStringLiteral("QStringLiteral"),
                                      QStringLiteral("QLatin1String"),
                                      QStringLiteral("QString::fromLatin1"),
                                      QStringLiteral("QString::fromUtf8"),
                                      QStringLiteral("tr"),
                                      QStringLiteral("QString")};
    static const QStringList figures{QStringLiteral("QString::number"), QStringLiteral("two_decimals"),
                                     QStringLiteral("text::grouped"), QStringLiteral("text::percent")};
    QString out;
    for (int at = 0; at < expression.size();) {
        const QChar c = expression.at(at);
        if (c == QLatin1Char('"')) {
            const int end = reader.literal_end(at);
            out += SourceReader::decoded(expression.mid(at, end - at));
            at = end;
        } else if (c == QLatin1Char('(')) {
            const int end = reader.closing(at);
            out += longest_text(expression.mid(at + 1, end - at - 2), constants);
            at = end;
        } else if (c == QLatin1Char('.') || (c == QLatin1Char('-') && expression.mid(at, 2) == QLatin1String("->"))) {
            // A member of what came before: arg() fills the lowest place left in the text.
            at += c == QLatin1Char('.') ? 1 : 2;
            int end = at;
            while (end < expression.size() && is_name_character(expression.at(end))) {
                ++end;
            }
            const QString member = expression.mid(at, end - at);
            at = end;
            if (at < expression.size() && expression.at(at) == QLatin1Char('(')) {
                at = reader.closing(at);
            }
            if (member == QLatin1String("arg")) {
                // As many of the lowest places as it has arguments.
                int left = static_cast<int>(reader.arguments(end, at).size());
                for (int place = 1; place <= 9 && left > 0; ++place) {
                    const QString mark = QLatin1Char('%') + QString::number(place);
                    if (out.contains(mark)) {
                        out.replace(mark, FILLED_IN);
                        --left;
                    }
                }
            }
        } else if (is_name_character(c) && !c.isDigit()) {
            int end = at;
            while (end < expression.size() && is_name_character(expression.at(end))) {
                ++end;
            }
            const QString name = expression.mid(at, end - at);
            at = end;
            const bool called = at < expression.size() && expression.at(at) == QLatin1Char('(');
            if (called && wrappers.contains(name)) {
                const int close = reader.closing(at);
                out += longest_text(reader.arguments(at, close).value(0), constants);
                at = close;
            } else if (!called && constants.contains(name) && expression.mid(at, 1) != QLatin1String(".") &&
                       expression.mid(at, 2) != QLatin1String("->")) {
                out += constants.value(name);
            } else {
                out += figures.contains(name) ? FILLED_IN_FIGURE : FILLED_IN;
                at = called ? reader.closing(at) : at;
                // What a filled-in piece is made of is part of that piece.
                while (at < expression.size() &&
                       (expression.at(at) == QLatin1Char('.') || expression.mid(at, 2) == QLatin1String("->"))) {
                    at += expression.at(at) == QLatin1Char('.') ? 1 : 2;
                    while (at < expression.size() && is_name_character(expression.at(at))) {
                        ++at;
                    }
                    if (at < expression.size() && expression.at(at) == QLatin1Char('(')) {
                        at = reader.closing(at);
                    }
                }
            }
        } else {
            ++at;
        }
    }
    return out;
}

// Not a declaration or a definition of the function named at `start`, whose arguments end
// at `close`.
bool is_call(const QString &text, int start, int close)
{
    static const QRegularExpression declared(QStringLiteral("(void|QVariant|StandardButton|::|virtual)\\s*$"));
    const QString before = text.mid(std::max(0, start - 40), std::min(40, start));
    const QString after = text.mid(close, 20).trimmed();
    return !declared.match(before).hasMatch() && !after.startsWith(QLatin1Char('{')) &&
           !after.startsWith(QLatin1String("override")) && !after.startsWith(QLatin1String("const"));
}

// Every message shown through a call of message_calls() in the program's sources, once.
std::vector<Message> messages_in_sources(const QString &source_root)
{
    QStringList files;
    QDirIterator found(source_root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        files << found.next();
    }
    files.sort();
    QHash<QString, QString> texts_of;
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            texts_of.insert(path, QString::fromUtf8(file.readAll()));
        }
    }
    // The named texts a message may be built of: what a file gives a name before the call
    // (the longest of what it gives it, appended to where it appends), or a constant named in
    // capitals wherever it is defined. Any other name's text is filled in at run time.
    const QRegularExpression given(QStringLiteral("(?<![\\w.>])(\\w+)\\s*(\\+?)=(?!=)"));
    struct Given {
        int at;
        QString name;
        bool appended;
        QString expression;
    };
    QHash<QString, std::vector<Given>> given_in;
    QHash<QString, QString> capitals;
    for (auto file = texts_of.cbegin(); file != texts_of.cend(); ++file) {
        const SourceReader reader(file.value());
        for (auto match = given.globalMatch(file.value()); match.hasNext();) {
            const auto found_name = match.next();
            const int start = static_cast<int>(found_name.capturedEnd());
            const int end = reader.top_level(start, QLatin1Char(';'));
            const QString expression = file.value().mid(start, end - start).trimmed();
            if (!expression.contains(QLatin1Char('"')) || expression.contains(QLatin1Char('{'))) {
                continue;
            }
            const QString name = found_name.captured(1);
            given_in[file.key()].push_back(
                {static_cast<int>(found_name.capturedStart()), name, !found_name.captured(2).isEmpty(), expression});
            if (name == name.toUpper() && name.contains(QRegularExpression(QStringLiteral("[A-Z]")))) {
                capitals.insert(name, longest_text(expression, {}));
            }
        }
    }
    // The names a call at `at` of `path` finds given: in the file's own scope, or in the
    // function the call is in, which begins at the last line before it that starts at the
    // margin.
    const auto names_before = [&given_in, &capitals, &texts_of](const QString &path, int at) {
        const QString &text = texts_of[path];
        const auto at_margin = [&text](int place) {
            const int line = static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), place)) + 1;
            return line == place || text.mid(line, place - line).startsWith(QLatin1String("const "));
        };
        const int function = static_cast<int>(text.lastIndexOf(QRegularExpression(QStringLiteral("\n[A-Za-z]")), at));
        QHash<QString, QString> names = capitals;
        for (const Given &entry : given_in.value(path)) {
            if (entry.at >= at) {
                break;
            }
            if (entry.at < function && !at_margin(entry.at)) {
                continue;
            }
            const QString value = longest_text(entry.expression, names);
            const QString before = names.value(entry.name);
            const QString now = entry.appended ? before + value : value;
            names.insert(entry.name, now.size() >= before.size() || entry.appended ? now : before);
        }
        return names;
    };
    std::vector<Message> messages;
    QSet<QString> seen;
    for (const QString &path : files) {
        const QString &text = texts_of[path];
        const SourceReader reader(text);
        for (const MessageCall &call : message_calls()) {
            const QRegularExpression use(QStringLiteral("(?<![\\w:])%1\\s*\\(").arg(call.name));
            for (auto match = use.globalMatch(text); match.hasNext();) {
                const auto at = match.next();
                const int open = at.capturedEnd() - 1;
                const int close = reader.closing(open);
                if (close < 0 || !is_call(text, static_cast<int>(at.capturedStart()), close)) {
                    continue;
                }
                const QStringList arguments = reader.arguments(open, close);
                const QHash<QString, QString> constants = names_before(path, static_cast<int>(at.capturedStart()));
                Message message;
                message.call = &call;
                message.where = QStringLiteral("%1:%2")
                                    .arg(QDir(source_root).relativeFilePath(path))
                                    .arg(text.left(at.capturedStart()).count(QLatin1Char('\n')) + 1);
                // A title the code fills in at run time is taken as the longest it writes.
                message.title =
                    call.title < 0 ? call.fixed_title : longest_text(arguments.value(call.title), constants);
                if (message.title.contains(FILLED_IN)) {
                    message.title.clear();
                }
                for (const int index : call.texts) {
                    message.texts << longest_text(arguments.value(index), constants);
                }
                const QString key = call.name + message.title + message.texts.join(QChar(0));
                if (!seen.contains(key)) {
                    seen.insert(key);
                    messages.push_back(message);
                }
            }
        }
    }
    QString longest_title;
    for (const Message &message : messages) {
        longest_title = message.title.size() > longest_title.size() ? message.title : longest_title;
    }
    for (Message &message : messages) {
        message.title = message.title.isEmpty() && message.call->title >= 0 ? longest_title : message.title;
    }
    return messages;
}

// One line per fault, with the looks it was seen in; the places, how many faults were seen.
int report(const LayoutWalk &walk)
{
    std::map<QString, QStringList> seen;
    for (const QString &line : walk.hits) {
        const int colon = line.indexOf(QLatin1String(": "));
        seen[line.mid(colon + 2)] << line.left(colon);
    }
    for (const auto &[fault, looks] : seen) {
        qInfo().noquote() << fault
                          << QStringLiteral(" [%1x: ").arg(looks.size()) + looks.mid(0, 3).join(QLatin1String("; ")) +
                                 QLatin1Char(']');
    }
    return static_cast<int>(seen.size());
}

}  // namespace

namespace {
class PlaceholderWalk;
struct Look;
struct PromptWalks;
}  // namespace

class TestLayoutFits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void every_workspace_fits_in_every_style_and_size();
    void every_workspace_fits_a_laptop_screen_data();
    void every_workspace_fits_a_laptop_screen();
    void every_message_shows_its_longest_text();
    void chosen_entry_shows_whole_data();
    void chosen_entry_shows_whole();
    void statistics_detail_shows_file_names_whole_data();
    void statistics_detail_shows_file_names_whole();
    void results_stay_in_view_data();
    void results_stay_in_view();
    void failed_recovery_copy_names_its_folder();
    void search_options_take_a_line_of_their_own_data();
    void search_options_take_a_line_of_their_own();
    void sorted_statistics_headings_show_whole_data();
    void sorted_statistics_headings_show_whole();
    void every_prompt_shows_its_longest_content();
    void window_fits_a_small_screen_data();
    void window_fits_a_small_screen();
    void details_marker_is_drawn_as_a_glyph();
    void comparison_key_leaves_the_time_in_its_row();
    void minimum_boxes_show_a_typed_value_whole_data();
    void minimum_boxes_show_a_typed_value_whole();
    void every_sorted_heading_points_the_way_its_rows_run();
    void every_control_stands_out_in_every_style();
    void every_state_stands_out_in_every_style();
    void a_look_chosen_in_settings_draws_as_a_fresh_start();
    void every_hint_is_drawn_as_a_hint();
    void every_prompt_and_popup_stands_out_in_every_style();

private:
    // The project the windows show, in `folder` of the test's folder: each window that
    // stands for a fresh start has one of its own, under the same name, for a project open in
    // another window makes the open ask first.
    QString write_project(const QString &folder = QString());
    Main *filled_window();
    // The filled window in `style`, light, at `size`.
    Main *filled_window_in(const QString &style, QSize size);
    // A window of its own with the project, its first text chosen and a search of it: for
    // the cases that change what the filled window shows.
    std::unique_ptr<Main> searched_window(QSize size);
    void fill_workspaces(Main &window, PromptScript &script);
    void look(Main &window, LayoutWalk &walk, const QString &font_label);
    // The rail opened or closed with its button, once its animation has run.
    void set_rail_open(Main &window, bool open);
    void choose_look_in_settings(Main &window, const QString &style, const QString &mode);
    // Each look chosen in Settings, then each workspace opened: `chosen` runs once a look is
    // in force and gives what to do with each workspace shown, named by look and workspace.
    using WorkspaceVisit = std::function<void(int workspace, const QString &where)>;
    void in_every_look(Main &window, const std::function<WorkspaceVisit(const Look &)> &chosen);
    std::unique_ptr<Main> window_started_in(const QString &style, const QString &mode, PromptScript &script);
    void walk_prompts_with_fields(Main &window, PlaceholderWalk &walk, const QString &look);
    // Opens every prompt and popup of the window as a user opens it, each walked by `walks`.
    void walk_every_prompt(Main &window, PromptWalks &walks, const QString &look, int round);
    void walk_menu(const std::function<void()> &open, PromptWalks &walks, const QString &where);
    void look_at(Main &window, LayoutWalk &walk, const QString &style, const QString &mode, const QString &label);

    QTemporaryDir home_;
    QTemporaryDir folder_;
    PromptScript script_;
    std::unique_ptr<Main> window_;
};

void TestLayoutFits::initTestCase()
{
    QVERIFY(home_.isValid() && folder_.isValid());
    veldran::test::use_private_folders(home_);
    veldran_init_resources();
}

QString TestLayoutFits::write_project(const QString &folder)
{
    if (!QDir(folder_.path()).mkpath(folder.isEmpty() ? QStringLiteral(".") : folder)) {
        return QString();
    }
    const QString path = QDir(folder_.filePath(folder)).filePath(QStringLiteral("Layout.veldran"));
    // Named as the transcripts of a study are: long, with underscores and dashes.
    const QStringList names{QStringLiteral("eng_Hallway-Interview-2019-03-12_part2.txt"),
                            QStringLiteral("eng_Market-Stall-Conversation-2018-05-14_part1.txt"),
                            QStringLiteral("eng_Kitchen-Table-Recording-2020-11-03_full.txt"),
                            QStringLiteral("eng_Bus-Stop-Small-Talk-2019-07-21_take3.txt"),
                            QStringLiteral("eng_Conference-Coffee-Break-2021-02-09_part4.txt")};
    return veldran::test::write_fixture_project(path, {QStringLiteral("import"), QStringLiteral("concordance")}, names)
               ? path
               : QString();
}

// One window with a result in every workspace, shared by the cases that look at it.
Main *TestLayoutFits::filled_window()
{
    if (window_) {
        return window_.get();
    }
    const QString path = write_project();
    if (path.isEmpty()) {
        return nullptr;
    }
    auto window = veldran::test::shown_window(script_, QSize(1390, 838));
    if (!window || !window->load_state(path)) {
        return nullptr;
    }
    fill_workspaces(*window, script_);
    if (QTest::currentTestFailed()) {
        return nullptr;
    }
    window_ = std::move(window);
    return window_.get();
}

Main *TestLayoutFits::filled_window_in(const QString &style, QSize size)
{
    Main *window = filled_window();
    if (window != nullptr) {
        window->appearance_shared().appearance.visual_style = style;
        window->apply_appearance(QStringLiteral("light"), false, true);
        window->resize(size);
    }
    return window;
}

std::unique_ptr<Main> TestLayoutFits::searched_window(QSize size)
{
    // A project of its own: the filled window holds the first one open.
    const QString path = write_project(QStringLiteral("searched"));
    auto window = path.isEmpty() ? nullptr : veldran::test::shown_window(script_, size);
    if (!window || !window->load_state(path)) {
        return nullptr;
    }
    QListWidget *texts = window->listview_files_conc;
    if (texts->count() == 0) {
        return nullptr;
    }
    texts->scrollToItem(texts->item(0));
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      texts->visualItemRect(texts->item(0)).center());
    if (veldran::test::search_through_window(*window, QStringLiteral("the")) == nullptr) {
        return nullptr;
    }
    return window;
}

void TestLayoutFits::fill_workspaces(Main &window, PromptScript &script)
{
    CalmNavigationRail *rail = window.controls().calm_navigation_rail;
    // A search, and its rows on the Clipboard.
    QVERIFY(veldran::test::search_through_window(window, QStringLiteral("the")) != nullptr);
    window.concordance_shared().concordance_page().calm_select_all_results_action->trigger();
    QTest::mouseClick(window.controls().calm_add_to_clipboard_button, Qt::LeftButton);

    // A word list, then a comparison of the corpus with one speaker.
    QTest::mouseClick(rail->workspace_buttons.at(1), Qt::LeftButton);
    auto *generate = qobject_cast<QPushButton *>(window.controls().calm_generate_word_list_button.data());
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.tableWidget_word_list->model() != nullptr, 30000);
    QTRY_COMPARE(generate->text(), QStringLiteral("Generate Word List"));
    script.expect("WordListComparisonPopup", "Compare Word Lists",
                  PromptScript::inspect(
                      [](VeldranPopupWindow &popup) {
                          auto &chooser = static_cast<WordListComparisonPopup &>(popup);
                          chooser.scope_b_combo->setCurrentIndex(chooser.scope_b_combo->count() - 1);
                      },
                      PromptScript::click(QStringLiteral("Compare"))));
    QTest::mouseClick(qobject_cast<QPushButton *>(window.controls().btn_compare_word_lists.data()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.word_list_shared().word_list_page().calm_word_list_comparison_key->isVisible(),
                             30000);
    QTRY_VERIFY(window.word_list_part().word_list_area().run_thread().isNull());

    // Sequences.
    QTest::mouseClick(rail->workspace_buttons.at(2), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(window.controls().calm_generate_sequences_button.data()),
                      Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&window] {
        return window.controls().sequence_source_model &&
               window.sequences_part().sequences_area().thread() == nullptr &&
               !window.sequences_part().sequences_area().generation_running();
    }));

    // Statistics.
    QTest::mouseClick(rail->workspace_buttons.at(3), Qt::LeftButton);
    QTest::mouseClick(window.controls().statistics_generate_button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&window] {
        return window.statistics_part().statistics_area().cached_result() &&
               window.statistics_part().statistics_area().run_thread().isNull();
    }));

    // A transcript with a find in it.
    QListWidget *texts = window.listview_files_conc;
    QVERIFY(texts->count() > 0);
    texts->scrollToItem(texts->item(0));
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      texts->visualItemRect(texts->item(0)).center());
    QTest::mouseClick(rail->workspace_buttons.at(4), Qt::LeftButton);
    QTRY_VERIFY(!window.controls().file_view_text->toPlainText().isEmpty());
    QTRY_VERIFY(!window.transcript_part().transcript_area().load_thread());
    QTest::keyClicks(window.transcript_part().file_view_find_field, QStringLiteral("the"));
}

void TestLayoutFits::look(Main &window, LayoutWalk &walk, const QString &font_label)
{
    CalmNavigationRail *rail = window.controls().calm_navigation_rail;
    const QSize default_size(1390, 838);
    for (const bool rail_open : {false, true}) {
        set_rail_open(window, rail_open);
        for (const QString &style : {QStringLiteral("calm"), QStringLiteral("aurora"), QStringLiteral("clarity")}) {
            for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
                window.appearance_shared().appearance.visual_style = style;
                window.apply_appearance(mode, false, true);
                const QSize smallest = veldran::test::least_size_for_workspaces(window);
                for (const QSize &size : {default_size, smallest}) {
                    window.resize(size);
                    for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()); ++index) {
                        QTest::mouseClick(rail->workspace_buttons.at(index), Qt::LeftButton);
                        QCoreApplication::processEvents();
                        QCoreApplication::processEvents();
                        walk.walk(&window, CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second,
                                  QStringLiteral("%1 %2 %3x%4 %5%6")
                                      .arg(style, mode)
                                      .arg(window.width())
                                      .arg(window.height())
                                      .arg(font_label, rail_open ? QStringLiteral(", rail open") : QString()));
                    }
                }
            }
        }
    }
    set_rail_open(window, false);
}

void TestLayoutFits::set_rail_open(Main &window, bool open)
{
    CalmNavigationRail *rail = window.controls().calm_navigation_rail;
    if (rail->is_expanded() != open) {
        QTest::mouseClick(rail->menu_button, Qt::LeftButton);
    }
    QTRY_COMPARE(rail->width(), open ? rail->expanded_width() : rail->collapsed_width());
}

void TestLayoutFits::every_workspace_fits_in_every_style_and_size()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);

    if (qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        const std::pair<int, const char *> pictures[] = {
            {1, "layout-word-list-comparison.png"}, {4, "layout-transcript-find.png"}, {3, "layout-statistics.png"}};
        for (const auto &[workspace, name] : pictures) {
            QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(workspace), Qt::LeftButton);
            QCoreApplication::processEvents();
            QVERIFY(window->grab().save(veldran::test::screenshot_path(QString::fromLatin1(name))));
        }
    }

    LayoutWalk walk;
    look(*window, walk, QStringLiteral("default font"));
    QFont larger = QApplication::font();
    const QFont original = larger;
    larger.setPointSize(12);
    QApplication::setFont(larger);
    window->corpus_part().apply_system_font();
    look(*window, walk, QStringLiteral("12 pt"));
    QApplication::setFont(original);

    report(walk);
    QVERIFY2(walk.count == 0, qPrintable(QStringLiteral("%1 layout hits").arg(walk.count)));
}

// The seven workspaces in one style and mode at the window's present size.
void TestLayoutFits::look_at(Main &window, LayoutWalk &walk, const QString &style, const QString &mode,
                             const QString &label)
{
    CalmNavigationRail *rail = window.controls().calm_navigation_rail;
    window.appearance_shared().appearance.visual_style = style;
    window.apply_appearance(mode, false, true);
    for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()); ++index) {
        QTest::mouseClick(rail->workspace_buttons.at(index), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QString workspace = CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second;
        walk.walk(&window, workspace, QStringLiteral("%1 %2 %3").arg(style, mode, label));
        if (window.tabWidget_Concordance->currentWidget() == window.controls().calm_statistics_page) {
            // The speakers' view, whose detail lists each speaker's text files by name.
            StatisticsSegmentedTabBar *views = window.statistics_part().statistics_area().page().statistics_view_tabs;
            QTest::mouseClick(views, Qt::LeftButton, Qt::NoModifier, views->tabRect(1).center());
            QCoreApplication::processEvents();
            walk.walk(&window, workspace + QStringLiteral(" by speaker"),
                      QStringLiteral("%1 %2 %3").arg(style, mode, label));
            QTest::mouseClick(views, Qt::LeftButton, Qt::NoModifier, views->tabRect(0).center());
        }
    }
}

// The screens the program is used on, each with the rail closed and open: a user on the
// smallest laptop screen may open the rail too.
void TestLayoutFits::every_workspace_fits_a_laptop_screen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rail_open");
    QTest::addColumn<QString>("picture");
    for (const QSize &size : {QSize(1280, 720), QSize(1280, 800), QSize(1366, 768), QSize(1600, 1000)}) {
        for (const bool rail_open : {false, true}) {
            const QString name = QStringLiteral("%1 x %2%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(rail_open ? QStringLiteral(", rail open") : QString());
            const bool pictured = rail_open && size == QSize(1366, 768);
            QTest::newRow(qPrintable(name))
                << size << rail_open << (pictured ? QStringLiteral("layout-rail-open-1366.png") : QString());
        }
    }
}

void TestLayoutFits::every_workspace_fits_a_laptop_screen()
{
    QFETCH(QSize, size);
    QFETCH(bool, rail_open);
    QFETCH(QString, picture);
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    set_rail_open(*window, rail_open);
    window->resize(size);
    QCoreApplication::processEvents();
    LayoutWalk walk;
    for (const QString &style : {QStringLiteral("calm"), QStringLiteral("aurora"), QStringLiteral("clarity")}) {
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            look_at(*window, walk, style, mode, QString::fromLatin1(QTest::currentDataTag()));
        }
    }
    if (!picture.isEmpty() && qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
        window->appearance_shared().appearance.visual_style = QStringLiteral("calm");
        window->apply_appearance(QStringLiteral("light"), false, true);
        QTest::mouseClick(rail->workspace_buttons.at(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(veldran::test::screenshot_path(picture)));
    }
    set_rail_open(*window, false);
    const int places = report(walk);
    QVERIFY2(walk.count == 0, qPrintable(QStringLiteral("%1 layout hits in %2 places").arg(walk.count).arg(places)));
}

// Every toast, notice and question the program's code can show, with the longest text it
// can have in use: what the code fills in at run time is a study's folder and file name.
// Each is shown in the window at the smallest laptop size and walked; a toast must show
// its whole text.
void TestLayoutFits::every_message_shows_its_longest_text()
{
    const std::vector<Message> messages =
        messages_in_sources(QDir(veldran::test::fixture_path(QStringLiteral("../../src"))).canonicalPath());
    // The scan reads the calls as the code writes them: one it must find.
    QVERIFY(std::any_of(messages.begin(), messages.end(), [](const Message &message) {
        return message.texts.front() == QStringLiteral("Automatic recovery copy could not be saved: ") + FILLED_IN;
    }));
    Main *window = filled_window_in(QStringLiteral("calm"), QSize(1280, 800));
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    QCoreApplication::processEvents();
    LayoutWalk walk;
    const ServicesArea::Toast &toast = window->services_part().services_area().toast();
    for (const Message &message : messages) {
        const QString text = message.texts.front();
        const QString information = message.texts.value(1);
        if (message.call->prompt.isEmpty()) {
            window->show_toast(text);
            QCoreApplication::processEvents();
            walk.walk(toast.notification_lane.data(), QStringLiteral("toast"), message.where);
            if (toast.toast_label->text() != text) {
                walk.cut(toast.toast_label, toast.toast_label->text(), text);
            }
            continue;
        }
        script_.expect(message.call->prompt, message.title,
                       PromptScript::inspect(
                           [&walk, &message](VeldranPopupWindow &popup) {
                               walk.walk(&popup, message.call->prompt, message.where);
                           },
                           PromptScript::key(Qt::Key_Escape)));
        const QString &name = message.call->name;
        if (name == QLatin1String("show_notice")) {
            window->show_notice(message.title, text);
        } else if (name == QLatin1String("display_file_status")) {
            window->services_shared().display_file_status(text);
        } else if (name == QLatin1String("display_info_box")) {
            window->services_shared().display_info_box(text);
        } else if (name == QLatin1String("show_standard_message")) {
            window->show_standard_message(QMessageBox::Warning, message.title, text);
        } else if (name == QLatin1String("ask_yes_no")) {
            window->ask_yes_no(message.title, text);
        } else {
            window->show_expandable_summary(message.title, text, information);
        }
    }
    window->services_part().hide_transient_notification();
    QVERIFY2(script_.failures().isEmpty(), qPrintable(script_.failures().join(QLatin1Char('\n'))));
    const int places = report(walk);
    QVERIFY2(walk.count == 0,
             qPrintable(QStringLiteral("%1 of %2 messages cut or clipped").arg(places).arg(messages.size())));
}

// The user chooses each combo box's longest entry: it shows whole in the room beside the
// arrow, in every style.
void TestLayoutFits::chosen_entry_shows_whole_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("workspace");
    QTest::addColumn<QString>("entry");
    for (const QString &style : {QStringLiteral("calm"), QStringLiteral("aurora"), QStringLiteral("clarity")}) {
        QTest::newRow(qPrintable(style + QStringLiteral(", match mode"))) << style << 0 << "Between markers";
        QTest::newRow(qPrintable(style + QStringLiteral(", sequence filter"))) << style << 2 << "Begins with";
    }
}

void TestLayoutFits::chosen_entry_shows_whole()
{
    QFETCH(QString, style);
    QFETCH(int, workspace);
    QFETCH(QString, entry);
    Main *window = filled_window_in(style, QSize(1366, 768));
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(workspace), Qt::LeftButton);
    QComboBox *combo = workspace == 0 ? window->concordance_shared().concordance_page().calm_match_combo.data()
                                      : window->controls().sequence_filter_mode_combo.data();
    QTRY_VERIFY(combo->isVisible());
    const int was = combo->currentIndex();
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const int row = combo->findText(entry);
    QVERIFY(row >= 0);
    // Down the open list to the entry, then Return.
    for (int step = list->currentIndex().row(); step < row; ++step) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    QCOMPARE(list->currentIndex().row(), row);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(combo->currentText(), entry);
    QCoreApplication::processEvents();
    const QStyleOptionComboBox option = ComboOption::of(combo);
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    const int needed = painted_width(combo->font(), combo->currentText());
    combo->setCurrentIndex(was);
    QVERIFY2(needed <= room, qPrintable(QStringLiteral("needs %1 px, has %2 px").arg(needed).arg(room)));
}

// A speaker's breakdown lists the study's file names, and a text's title shows its name:
// whole, on as many lines as they take, the share bars clear of their figures.
void TestLayoutFits::statistics_detail_shows_file_names_whole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("view");
    QTest::newRow("1366 x 768, by speaker") << QSize(1366, 768) << 1;
    QTest::newRow("1600 x 1000, by speaker") << QSize(1600, 1000) << 1;
    QTest::newRow("1600 x 1000, by text") << QSize(1600, 1000) << 0;
}

void TestLayoutFits::statistics_detail_shows_file_names_whole()
{
    QFETCH(QSize, size);
    QFETCH(int, view);
    Main *window = filled_window_in(QStringLiteral("calm"), size);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(3), Qt::LeftButton);
    StatisticsPage &page = window->statistics_part().statistics_area().page();
    QTest::mouseClick(page.statistics_view_tabs, Qt::LeftButton, Qt::NoModifier,
                      page.statistics_view_tabs->tabRect(view).center());
    const QString kind = view == 1 ? QStringLiteral("speakers") : QStringLiteral("texts");
    QTableView *table = page.statistics_tables.value(kind);
    QTRY_VERIFY(table->isVisible() && table->model() != nullptr && table->model()->rowCount() > 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 0)).center());
    QLabel *name = page.statistics_detail_names.value(kind);
    QTRY_COMPARE(name->text(), table->model()->index(0, 0).data().toString());
    QCoreApplication::processEvents();
    LayoutWalk walk;
    walk.walk(page.calm_statistics_detail_card, QStringLiteral("Statistics detail"), QString());
    // The name as drawn: one line in its room, or all its lines in its height.
    const int needed =
        name->wordWrap() ? name->heightForWidth(name->width()) : painted_width(name->font(), name->text());
    const int room = name->wordWrap() ? name->height() : name->contentsRect().width();
    if (needed > room) {
        walk.cut(name, name->text(), name->text());
    }
    report(walk);
    QVERIFY2(walk.count == 0, qPrintable(QStringLiteral("%1 cut").arg(walk.count)));
}

// A search of one text, under a study's long name, then one typed on: the results' check
// column, which Add to Clipboard and Export act on, the order of the results and the scope
// pill stay in view, with the rail open on a 1366 x 768 screen too.
void TestLayoutFits::results_stay_in_view_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rail_open");
    QTest::newRow("1366 x 768, rail open") << QSize(1366, 768) << true;
    QTest::newRow("1280 x 800") << QSize(1280, 800) << false;
}

void TestLayoutFits::results_stay_in_view()
{
    QFETCH(QSize, size);
    QFETCH(bool, rail_open);
    const std::unique_ptr<Main> window = searched_window(size);
    QVERIFY(window != nullptr);
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    if (rail_open) {
        QTest::mouseClick(rail->menu_button, Qt::LeftButton);
        QTRY_COMPARE(rail->width(), rail->expanded_width());
    }
    QTest::keyClicks(window->lineEdit, QStringLiteral(" hallway"));
    QVERIFY(veldran::test::wait_for_concordance_idle(*window));
    QCoreApplication::processEvents();
    QTableView *results = window->table_results_concordance;
    QHeaderView *header = results->horizontalHeader();
    const int last = header->count() - 1;
    const int check_end = header->sectionViewportPosition(last) + header->sectionSize(last);
    QVERIFY2(
        check_end <= results->viewport()->width(),
        qPrintable(
            QStringLiteral("the check column ends at %1 px of %2").arg(check_end).arg(results->viewport()->width())));
    const QWidget *order = window->concordance_shared().concordance_page().concordance_order_stack;
    const QRect row = order->parentWidget()->contentsRect();
    QVERIFY2(
        row.contains(order->geometry()),
        qPrintable(QStringLiteral("the order ends at %1 px of %2").arg(order->geometry().right()).arg(row.right())));
    // The scope pill beside them shows its start and an ellipsis, not a middle cut off.
    LayoutWalk walk;
    walk.walk(window->controls().calm_concordance_page, QStringLiteral("Dududividur"),
              QString::fromLatin1(QTest::currentDataTag()));
    report(walk);
    QVERIFY2(walk.count == 0, qPrintable(QStringLiteral("%1 layout hits").arg(walk.count)));
}

// A recovery copy that cannot be written says where: the toast shows the whole message,
// the folder at its end, on the smallest laptop screen.
void TestLayoutFits::failed_recovery_copy_names_its_folder()
{
    const std::unique_ptr<Main> window = searched_window(QSize(1280, 800));
    QVERIFY(window != nullptr);
    // A file stands where the copies' folder would be made.
    const QString blocker = folder_.filePath(QStringLiteral("Fieldwork 2019"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString copies = blocker + QStringLiteral("/Recovery copies of the Hallway Interviews");
    const QByteArray before = qgetenv("VELDRAN_RECOVERY_DIR");
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(copies));
    // An unsaved change, then the idle timer's copy, without waiting out its five seconds.
    QTest::keyClicks(window->lineEdit, QStringLiteral(" hallway"));
    QVERIFY(veldran::test::wait_for_concordance_idle(*window));
    window->services_part().hide_transient_notification();
    QVERIFY(window->shared_state.project_dirty);
    window->create_recovery_snapshot();
    qputenv("VELDRAN_RECOVERY_DIR", before);
    QFile::remove(blocker);
    const ServicesArea::Toast &toast = window->services_part().services_area().toast();
    QTRY_VERIFY(toast.notification_lane->isVisible());
    QCoreApplication::processEvents();
    QLabel *label = toast.toast_label;
    const QString message = label->text();
    QVERIFY2(message.startsWith(QStringLiteral("Automatic recovery copy could not be saved: ")), qPrintable(message));
    QVERIFY2(message.contains(copies), qPrintable(message));
    QVERIFY2(label->heightForWidth(label->width()) <= label->height() || !label->wordWrap(), qPrintable(message));
}

// With the rail open on the smallest laptop screen, the search row has no room for the
// options beside the query: they take a line below it, in either match mode, and a search
// from the field still runs.
void TestLayoutFits::search_options_take_a_line_of_their_own_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rail_open");
    QTest::addColumn<bool>("one_line");
    QTest::newRow("1280 x 800, rail open") << QSize(1280, 800) << true << false;
    QTest::newRow("1280 x 720, rail open") << QSize(1280, 720) << true << false;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << false << true;
}

void TestLayoutFits::search_options_take_a_line_of_their_own()
{
    QFETCH(QSize, size);
    QFETCH(bool, rail_open);
    QFETCH(bool, one_line);
    const std::unique_ptr<Main> window = searched_window(size);
    QVERIFY(window != nullptr);
    set_rail_open(*window, rail_open);
    const ConcordancePage &page = window->concordance_shared().concordance_page();
    QComboBox *match = page.calm_match_combo;
    QWidget *options = page.calm_case_option_button->parentWidget();
    QWidget *card = options->parentWidget();
    const QList<QWidget *> row{page.calm_query_control, page.calm_match_control, options,
                               window->controls().btn_execute_search};
    for (const QString &mode : {QStringLiteral("Between markers"), QStringLiteral("Exact word")}) {
        // Chosen in the open list, as a user chooses.
        QTest::mouseClick(match, Qt::LeftButton);
        QTRY_VERIFY(match->view()->isVisible());
        const int wanted = match->findText(mode);
        QVERIFY(wanted >= 0);
        while (match->view()->currentIndex().row() != wanted) {
            QTest::keyClick(match->view(), wanted > match->view()->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
        }
        QTest::keyClick(match->view(), Qt::Key_Return);
        QTRY_COMPARE(match->currentText(), mode);
        QCoreApplication::processEvents();
        for (QWidget *first : row) {
            const QString where = mode + QLatin1Char(' ') + first->objectName();
            QVERIFY2(card->contentsRect().contains(first->geometry()), qPrintable(where));
            for (QWidget *second : row) {
                QVERIFY2(first == second || !first->geometry().intersects(second->geometry()),
                         qPrintable(where + QStringLiteral(" overlaps ") + second->objectName()));
            }
        }
        QCOMPARE(options->geometry().top() < page.calm_query_control->geometry().bottom(), one_line);
        LayoutWalk walk;
        walk.walk(card, QStringLiteral("search card"), mode);
        report(walk);
        QVERIFY2(walk.count == 0, qPrintable(QStringLiteral("%1 layout hits").arg(walk.count)));
    }
    // The results below the card keep their place under it.
    QVERIFY(window->table_results_concordance->mapTo(window.get(), QPoint(0, 0)).y() >
            card->mapTo(window.get(), QPoint(0, card->height())).y());
    QTest::mouseClick(window->lineEdit, Qt::LeftButton);
    QTest::keyClick(window->lineEdit, Qt::Key_End);
    QTest::keyClicks(window->lineEdit, QStringLiteral(" cat"));
    QTest::keyClick(window->lineEdit, Qt::Key_Return);
    QVERIFY(veldran::test::wait_for_concordance_idle(*window));
    QVERIFY(window->concordance_part().concordance_results_model() != nullptr);
}

// The statistics tables sorted by each heading in turn, as a user clicks them, in both
// views: every heading shows whole, the one sorted by beside its indicator, where the
// table has room for it; a column's share of the width once cut "Unique words".
void TestLayoutFits::sorted_statistics_headings_show_whole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rail_open");
    QTest::newRow("1390 x 838") << QSize(1390, 838) << false;
    QTest::newRow("1280 x 800") << QSize(1280, 800) << false;
    QTest::newRow("1366 x 768, rail open") << QSize(1366, 768) << true;
}

void TestLayoutFits::sorted_statistics_headings_show_whole()
{
    QFETCH(QSize, size);
    QFETCH(bool, rail_open);
    Main *window = filled_window_in(QStringLiteral("calm"), size);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    set_rail_open(*window, rail_open);
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(3), Qt::LeftButton);
    StatisticsPage &page = window->statistics_part().statistics_area().page();
    QStringList cut;
    for (int view = 0; view < 2; ++view) {
        QTest::mouseClick(page.statistics_view_tabs, Qt::LeftButton, Qt::NoModifier,
                          page.statistics_view_tabs->tabRect(view).center());
        QTableView *table =
            page.statistics_tables.value(view == 1 ? QStringLiteral("speakers") : QStringLiteral("texts"));
        QTRY_VERIFY(table->isVisible() && table->model() != nullptr);
        QHeaderView *header = table->horizontalHeader();
        for (int clicked = 0; clicked < header->count(); ++clicked) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(clicked) + header->sectionSize(clicked) / 2,
                                     header->height() / 2));
            QTRY_COMPARE(header->sortIndicatorSection(), clicked);
            QCoreApplication::processEvents();
            for (int logical = 0; logical < header->count(); ++logical) {
                const PaintedHeading painted = painted_heading(header, logical, header->sectionSize(logical), false);
                if (!painted.whole) {
                    cut << QStringLiteral("sorted by %1: \"%2\" in %3 px")
                               .arg(header->model()->headerData(clicked, Qt::Horizontal).toString(), painted.shown)
                               .arg(header->sectionSize(logical));
                }
            }
        }
    }
    // The shared window goes back to the texts, as the checks after this one expect it.
    QTest::mouseClick(page.statistics_view_tabs, Qt::LeftButton, Qt::NoModifier,
                      page.statistics_view_tabs->tabRect(0).center());
    set_rail_open(*window, false);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

namespace {

// ---- Every prompt with its longest content ------------------------------------------------

// Every prompt class of the program's sources: each class that derives, directly or through
// another, from the popup base.
QStringList prompt_classes_in_sources(const QString &source_root)
{
    const QRegularExpression declared(QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(\\w+)"));
    QHash<QString, QString> base_of;
    QDirIterator found(source_root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        QFile file(found.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = declared.globalMatch(text); match.hasNext();) {
            const auto one = match.next();
            base_of.insert(one.captured(1), one.captured(2));
        }
    }
    QStringList prompts;
    for (auto entry = base_of.cbegin(); entry != base_of.cend(); ++entry) {
        for (QString base = entry.value(); !base.isEmpty(); base = base_of.value(base)) {
            if (base == QLatin1String("VeldranPopupWindow")) {
                prompts << entry.key();
                break;
            }
        }
    }
    prompts.sort();
    return prompts;
}

// Answers every prompt the window shows: walks it as it opens and, when the user may resize
// it, again at its least size; then gives the answer queued for its class, else its escape
// result.
class PromptWalk {
public:
    LayoutWalk walk;
    QSet<QString> walked;
    QStringList failures;

    void answer_next(const QString &class_name, PromptScript::Answer answer)
    {
        answers_[class_name].push_back(std::move(answer));
    }

    std::function<void(VeldranPopupWindow &)> answerer()
    {
        return [this](VeldranPopupWindow &popup) {
            QPointer<VeldranPopupWindow> alive(&popup);
            const bool active = QTest::qWaitFor(
                [&alive] { return alive.isNull() || QGuiApplication::focusWindow() == alive->windowHandle(); }, 2000);
            if (alive.isNull()) {
                return;
            }
            const QString class_name = QString::fromLatin1(popup.metaObject()->className());
            if (!active) {
                failures << class_name + QStringLiteral(" never became active");
            }
            walked.insert(class_name);
            look_at(popup, class_name + QLatin1Char(' ') + popup.title_label->text());
            std::vector<PromptScript::Answer> &queued = answers_[class_name];
            if (!queued.empty()) {
                const PromptScript::Answer answer = queued.front();
                queued.erase(queued.begin());
                answer(popup);
            }
            if (!alive.isNull() && !alive->is_finished()) {
                alive->finish_with(alive->escape_result());
            }
        };
    }

    // The prompt as it stands, and at its least size where it can be resized.
    void look_at(VeldranPopupWindow &popup, const QString &where)
    {
        QCoreApplication::processEvents();
        walk.walk(&popup, where, QStringLiteral("as shown"));
        if (popup.is_resizable_popup()) {
            const QSize was = popup.size();
            popup.resize(popup.minimumSize().expandedTo(popup.minimumSizeHint()));
            QCoreApplication::processEvents();
            walk.walk(&popup, where,
                      QStringLiteral("at its least size %1 x %2").arg(popup.width()).arg(popup.height()));
            popup.resize(was);
        }
    }

private:
    QHash<QString, std::vector<PromptScript::Answer>> answers_;
};

// The names a study gives its groups, and the codes its transcripts give speakers.
const QString LONG_GROUP_NAME = QStringLiteral("Hallway interviews, second round (spring 2019)");
const QString LONG_SPEAKER_GROUP_NAME = QStringLiteral("Interviewers and their assistants, market study");
const QString LONG_SPEAKER_CODE = QStringLiteral("INTERVIEWER_MARIA-HERNANDEZ");

}  // namespace

// Every prompt the program shows, opened as a user opens it in a window at the smallest
// size the program is made for, with the longest content it takes in use: a study's file
// names, group names and speaker codes in its lists and questions, a long folder in
// Settings, every page of Settings and every entry of every combo box; each walked as it
// opens and at its own least size. The prompts whose texts the code hands them (notices,
// questions, summaries) are walked with every message by the message check; every other
// prompt class in the sources must be met here.
void TestLayoutFits::every_prompt_shows_its_longest_content()
{
    const std::unique_ptr<Main> window = searched_window(QSize(1280, 720));
    QVERIFY(window != nullptr);
    window->resize(veldran::test::least_size_for_workspaces(*window));
    PromptWalk prompts;
    window->services_part().set_prompt_answerer(prompts.answerer());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const auto type_over = [](const QString &text) {
        return [text](VeldranPopupWindow &popup) {
            QWidget *field = QApplication::focusWidget();
            if (auto *edit = qobject_cast<QLineEdit *>(field); edit != nullptr && edit->window() == &popup) {
                edit->selectAll();
                QTest::keyClicks(edit, text);
            }
        };
    };
    const auto then_walk = [&prompts](PromptScript::Answer before, PromptScript::Answer after) {
        return [&prompts, before, after](VeldranPopupWindow &popup) {
            before(popup);
            prompts.look_at(popup, QString::fromLatin1(popup.metaObject()->className()) + QStringLiteral(" filled in"));
            after(popup);
        };
    };

    // A group of texts and one of speakers, under a study's names: as the chooser of a
    // comparison lists them.
    const auto show_list = [&window](int tab) {
        QTest::mouseClick(window->shell_part().calm_sidebar_buttons.at(tab), Qt::LeftButton);
    };
    const auto group_of_two = [&](QListWidget *list, int tab, const QString &name) {
        show_list(tab);
        QTRY_VERIFY(list->isVisible() && list->count() >= 3);
        for (int row : {1, 2}) {
            list->scrollToItem(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, row == 1 ? Qt::NoModifier : Qt::ControlModifier,
                              list->visualItemRect(list->item(row)).center());
        }
        prompts.answer_next(QStringLiteral("GroupEditorDialog"),
                            then_walk(type_over(name), PromptScript::click(QStringLiteral("Create"))));
        QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    };
    group_of_two(window->listview_files_conc, 0, LONG_GROUP_NAME);
    QTRY_COMPARE(window->listview_files_conc_merged->count(), 1);
    group_of_two(window->listview_speaker_code, 1, LONG_SPEAKER_GROUP_NAME);
    QTRY_COMPARE(window->listview_speaker_code_merged->count(), 1);

    // A text whose codes are a study's: its formatting error, the code's question with the
    // import's progress behind it, and the code's new name; then the same text again, the
    // duplicate's question and its new name.
    const QString added = folder_.filePath(QStringLiteral("eng_Hallway-Interview-2019-03-12_part3.txt"));
    QFile text_file(added);
    QVERIFY(text_file.open(QIODevice::WriteOnly));
    text_file.write(QStringLiteral("[A] so how long (laughs\n[%1] twenty years now\n").arg(LONG_SPEAKER_CODE).toUtf8());
    text_file.close();
    prompts.answer_next(QStringLiteral("FormattingErrorDialog"),
                        then_walk(PromptScript::click(QStringLiteral("Show details  \u203A")),
                                  PromptScript::click(QStringLiteral("Import Anyway"))));
    prompts.answer_next(QStringLiteral("VeldranDecisionPrompt"), [&prompts](VeldranPopupWindow &popup) {
        for (auto *progress : popup.parentWidget()->findChildren<VeldranExportProgressPopup *>()) {
            if (progress->isVisible()) {
                prompts.walked.insert(QString::fromLatin1(progress->metaObject()->className()));
                prompts.look_at(*progress, QStringLiteral("the import's progress"));
            }
        }
        PromptScript::click(QStringLiteral("Different Person \u2014 Change Code"))(popup);
    });
    prompts.answer_next(
        QStringLiteral("VeldranUniqueSpeakerCodePrompt"),
        then_walk(type_over(QStringLiteral("A_SECOND-SPEAKER_OF_THE_MARKET")), PromptScript::key(Qt::Key_Return)));
    QVERIFY(window->services_shared().set_configured_default_directory(folder_.path()));
    const auto add_file = [&] {
        QVERIFY(answer_file_dialog(QLatin1Char('"') + added + QLatin1Char('"'),
                                   [&window] { window->actionAdd_File->trigger(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!window->import_shared().project_importing(), 20000);
    };
    add_file();
    prompts.answer_next(QStringLiteral("VeldranDuplicateTextPrompt"),
                        PromptScript::click(QStringLiteral("Import with Different Name")));
    prompts.answer_next(QStringLiteral("VeldranTextInputPrompt"),
                        then_walk(type_over(QStringLiteral("eng_Hallway-Interview-2019-03-12_part3-second-take")),
                                  PromptScript::key(Qt::Key_Return)));
    add_file();
    QVERIFY(window->services_shared().set_configured_default_directory(QString()));

    // A speaker code renamed, a transcript edited, and a line sought in the transcript.
    show_list(1);
    QListWidget *speakers = window->listview_speaker_code;
    QTRY_VERIFY(speakers->count() > 1);
    double_click(speakers->viewport(), speakers->visualItemRect(speakers->item(1)).center());
    show_list(0);
    QListWidget *texts = window->listview_files_conc;
    const std::shared_ptr<MenuReading> menu = answer_next_menu(QStringLiteral("Edit Transcript"));
    request_context_menu(texts, texts->visualItemRect(texts->item(0)).center());
    QVERIFY(menu->opened);
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(4), Qt::LeftButton);
    QTRY_VERIFY(!window->transcript_part().transcript_area().load_thread());
    if (auto *go_to = qobject_cast<QAbstractButton *>(window->controls().file_view_go_to_line.data())) {
        QTRY_VERIFY(go_to->isVisible() && go_to->isEnabled());
        QTest::mouseClick(go_to, Qt::LeftButton);
    }

    // The word lists compared: every scope, the groups' and the long code's among them.
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    auto *generate = qobject_cast<QPushButton *>(window->controls().calm_generate_word_list_button.data());
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->word_list_part().word_list_area().run_thread().isNull(), 30000);
    QTest::mouseClick(qobject_cast<QPushButton *>(window->controls().btn_compare_word_lists.data()), Qt::LeftButton);

    // Settings with a study's folder as the default one, every page of it, and the local data
    // it clears.
    const QString folder =
        folder_.filePath(QStringLiteral("Fieldwork 2019/Hallway Interviews/Transcripts of the second round/Checked"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window->services_shared().set_configured_default_directory(folder));
    prompts.answer_next(veldran::test::PROMPT_CLASS, [&prompts](VeldranPopupWindow &popup) {
        auto &settings = veldran::test::settings_prompt(popup);
        for (int page = 0; page < settings.settings_pages->count(); ++page) {
            QTest::mouseClick(settings.category_list->item(page), Qt::LeftButton);
            prompts.look_at(popup, QStringLiteral("Settings page %1").arg(page));
        }
        QTest::mouseClick(settings.clear_local_data_button, Qt::LeftButton);
        PromptScript::click(QStringLiteral("Cancel"))(popup);
    });
    QTest::mouseClick(window->controls().calm_navigation_rail->settings_button, Qt::LeftButton);
    QVERIFY(window->services_shared().set_configured_default_directory(QString()));

    // Help's prompts.
    window->menus_part().about_box();
    window->show_keyboard_shortcuts();
    window->controls().action_report_problem->trigger();

    const QStringList expected =
        prompt_classes_in_sources(QDir(veldran::test::fixture_path(QStringLiteral("../../src"))).canonicalPath());
    // Shown with every text the code hands them by the message check.
    const QSet<QString> messages{QStringLiteral("VeldranNoticePrompt"), QStringLiteral("VeldranDecisionPrompt"),
                                 QStringLiteral("VeldranExpandableSummaryPrompt"),
                                 QStringLiteral("VeldranCompactActionPopup")};
    QStringList missed;
    for (const QString &prompt : expected) {
        if (!prompts.walked.contains(prompt) && !messages.contains(prompt)) {
            missed << prompt;
        }
    }
    const int places = report(prompts.walk);
    QVERIFY2(prompts.failures.isEmpty(), qPrintable(prompts.failures.join(QStringLiteral("; "))));
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never walked: ") + missed.join(QStringLiteral(", "))));
    QVERIFY2(
        prompts.walk.count == 0,
        qPrintable(QStringLiteral("%1 places cut or clipped in %2 prompts").arg(places).arg(prompts.walked.size())));
}

void TestLayoutFits::window_fits_a_small_screen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("rail_expanded");
    QTest::newRow("1280 x 800") << QRect(0, 0, 1280, 800) << false;
    QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << false;
    QTest::newRow("1280 x 800, rail open") << QRect(0, 0, 1280, 800) << true;
    // The test's own screen, 800 x 600: narrower than the widest workspace and shorter than
    // the sidebar and the rail, as a small or scaled laptop screen is. The workspace, the
    // sidebar and the rail give way so the window still fits.
    QTest::newRow("a screen smaller than the workspaces") << QRect() << false;
}

// The window opens at the form's size, cut down to the screen; its least size must let it.
void TestLayoutFits::window_fits_a_small_screen()
{
    QFETCH(QRect, available);
    QFETCH(bool, rail_expanded);
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    if (available.isNull()) {
        available = window->screen()->availableGeometry();
        if (available.width() >= 1240) {
            QSKIP("this screen holds the widest workspace");
        }
    }
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    QStringList pages;
    for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()); ++index) {
        QTest::mouseClick(rail->workspace_buttons.at(index), Qt::LeftButton);
        QCoreApplication::processEvents();
        pages << QStringLiteral("%1 %2")
                     .arg(CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second)
                     .arg(window->controls().calm_content_stack->currentWidget() ==
                                  window->controls().calm_concordance_page
                              ? window->controls().calm_concordance_page->minimumSizeHint().width()
                              : window->tabWidget_Concordance->currentWidget()->minimumSizeHint().width());
    }
    if (rail_expanded) {
        QTest::mouseClick(rail->menu_button, Qt::LeftButton);
        QTRY_COMPARE(rail->width(), rail->expanded_width());
    }
    const QRect target = veldran::window::centred_geometry(QSize(1390, 838), available);
    window->setGeometry(target);
    QCoreApplication::processEvents();
    // The least size settles as the window's layouts take in the rail's last step.
    QTRY_VERIFY(window->minimumSize().expandedTo(window->minimumSizeHint()).width() <= available.width() &&
                window->minimumSize().expandedTo(window->minimumSizeHint()).height() <= available.height());
    window->setGeometry(target);
    QCoreApplication::processEvents();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QString widths = QStringLiteral("least %1 x %2; at %4,%5 %6 x %7; pages: %3")
                               .arg(least.width())
                               .arg(least.height())
                               .arg(pages.join(QLatin1String(", ")))
                               .arg(window->geometry().x())
                               .arg(window->geometry().y())
                               .arg(window->geometry().width())
                               .arg(window->geometry().height());
    QVERIFY2(least.width() <= available.width() && least.height() <= available.height(), qPrintable(widths));
    QVERIFY2(available.contains(window->geometry()), qPrintable(widths));
    if (rail_expanded) {
        QTest::mouseClick(rail->menu_button, Qt::LeftButton);
        QTRY_COMPARE(rail->width(), rail->collapsed_width());
    }
}

namespace {

QImage drawn(const QString &text, const QFont &font)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

}  // namespace

// The word list's details marker comes from a font the program installs: without one, the
// marker is the empty box of a missing glyph, as a code point that has no glyph anywhere.
void TestLayoutFits::details_marker_is_drawn_as_a_glyph()
{
    for (const int size : {9, 12}) {
        QFont font = QApplication::font();
        font.setPointSize(size);
        const QImage marker = drawn(QStringLiteral("\u24d8"), font);
        const QImage missing = drawn(QString(QChar(0x0378)), font);
        QVERIFY2(marker != missing, qPrintable(QStringLiteral("at %1 pt").arg(size)));
    }
}

// The comparison the user made in the filled window, seen at the window's usual size: the
// key takes the compare button's place and the time stays at the end of the same row.
void TestLayoutFits::comparison_key_leaves_the_time_in_its_row()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    window->appearance_shared().appearance.visual_style = QStringLiteral("calm");
    window->apply_appearance(QStringLiteral("light"), false, true);
    window->resize(1390, 838);
    QTest::mouseClick(window->controls().calm_navigation_rail->workspace_buttons.at(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    const WordListPage &page = window->word_list_shared().word_list_page();
    QVERIFY(page.calm_word_list_comparison_key->isVisible());
    QTRY_COMPARE(page.calm_word_list_time_label->geometry().center().y(),
                 page.calm_word_list_comparison_key->geometry().center().y());
    QVERIFY(page.calm_word_list_time_label->geometry().left() > page.calm_word_list_comparison_key->geometry().right());
    // A new word list puts the compare button back and its progress beside it.
    QTest::mouseClick(qobject_cast<QPushButton *>(window->controls().calm_generate_word_list_button.data()),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->word_list_part().word_list_area().run_thread().isNull(), 30000);
    QVERIFY(!page.calm_word_list_comparison_key->isVisible());
    QVERIFY(page.calm_word_list_status_label->isVisible());
}

// A window started in either mode: the light start gives the boxes' edit fields a sheet of
// their own, whose border and padding a switch of mode leaves out.
void TestLayoutFits::minimum_boxes_show_a_typed_value_whole_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("workspace");
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        QTest::newRow(qPrintable(mode + QStringLiteral(" word list"))) << mode << 1;
        QTest::newRow(qPrintable(mode + QStringLiteral(" sequences"))) << mode << 2;
    }
}

void TestLayoutFits::minimum_boxes_show_a_typed_value_whole()
{
    QFETCH(QString, mode);
    QFETCH(int, workspace);
    PromptScript script;
    Main window(nullptr, Main::AppearancePreferences{mode, std::nullopt, QStringLiteral("calm")});
    window.services_part().set_prompt_answerer(script.answerer());
    window.resize(1390, 838);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.at(workspace), Qt::LeftButton);
    QSpinBox *box = workspace == 1 ? qobject_cast<QSpinBox *>(window.controls().word_list_min_frequency.data())
                                   : window.controls().sequence_min_frequency.data();
    QTRY_VERIFY(box->isVisible());
    QLineEdit *field = box->findChild<QLineEdit *>();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("9999"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box->value(), 9999);
    const std::optional<Measure> measure = line_edit_measure(field);
    QVERIFY(measure.has_value());
    QCOMPARE(measure->text, QStringLiteral("Minimum:  9999"));
    QVERIFY2(measure->needed <= measure->room,
             qPrintable(QStringLiteral("needs %1 px, has %2 px").arg(measure->needed).arg(measure->room)));
}

// Every result table of the filled window that sorts by its headings, in each workspace,
// sorted every way a user can by clicking them; then each as it stands in every style and
// mode. Its sorted heading's indicator must point the way that column's rows run.
void TestLayoutFits::every_sorted_heading_points_the_way_its_rows_run()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    window->resize(1390, 838);
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    const auto sortable_tables = [window] {
        std::vector<QTableView *> tables;
        for (QTableView *table : window->findChildren<QTableView *>()) {
            if (table->isVisible() && table->horizontalHeader()->sectionsClickable() &&
                table->horizontalHeader()->isSortIndicatorShown() && table->model() != nullptr &&
                table->model()->rowCount() > 1) {
                tables.push_back(table);
            }
        }
        return tables;
    };
    const auto name_of = [](const QTableView *table, const QString &workspace) {
        return workspace + QLatin1Char(' ') + table->objectName();
    };
    // One line for each heading and fault, however many clicks or looks showed it.
    std::set<QString> places;
    QStringList faults;
    const auto note = [&places, &faults](const std::vector<veldran::test::HeadingFault> &found) {
        for (const veldran::test::HeadingFault &fault : found) {
            places.insert(fault.place);
            faults << fault.message;
        }
    };
    // The small corpus has no sequence twice: Minimum 1, typed, lists them all.
    QSpinBox *minimum = window->controls().sequence_min_frequency.data();
    QTest::mouseClick(rail->workspace_buttons.at(2), Qt::LeftButton);
    minimum->selectAll();
    QTest::keyClicks(minimum, QStringLiteral("1"));
    QCOMPARE(minimum->value(), 1);
    int tables_seen = 0;
    const auto sort_workspace = [&](int index, const QString &view) {
        QTest::mouseClick(rail->workspace_buttons.at(index), Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString workspace = CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second + view;
        for (QTableView *table : sortable_tables()) {
            ++tables_seen;
            // As the result came, then each way a click sorts it.
            note(veldran::test::sort_indicator_faults(table, name_of(table, workspace), QStringLiteral("as it came")));
            note(veldran::test::sort_every_heading(table, name_of(table, workspace)));
        }
    };
    for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()); ++index) {
        sort_workspace(index, QString());
    }
    QTabBar *statistics_views = window->statistics_part().statistics_area().page().statistics_view_tabs;
    QTest::mouseClick(statistics_views, Qt::LeftButton, Qt::NoModifier, statistics_views->tabRect(1).center());
    sort_workspace(3, QStringLiteral(" (Speakers)"));
    // The concordance, the word list, the sequences, both statistics views and the texts'
    // details (a speaker's has one row only).
    QVERIFY2(tables_seen >= 6, qPrintable(QStringLiteral("%1 sortable tables").arg(tables_seen)));
    for (const QString &style : {QStringLiteral("calm"), QStringLiteral("aurora"), QStringLiteral("clarity")}) {
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            window->appearance_shared().appearance.visual_style = style;
            window->apply_appearance(mode, false, true);
            for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()); ++index) {
                QTest::mouseClick(rail->workspace_buttons.at(index), Qt::LeftButton);
                QCoreApplication::processEvents();
                const QString workspace = CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second;
                for (QTableView *table : sortable_tables()) {
                    note(veldran::test::sort_indicator_faults(table, name_of(table, workspace),
                                                              QStringLiteral("%1 %2").arg(style, mode)));
                }
            }
        }
    }
    for (const QString &place : places) {
        qInfo().noquote() << place;
    }
    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1 headings and orders out of step with their rows; first: %2")
                            .arg(places.size())
                            .arg(faults.value(0))));
}

namespace {

// ---- What stands out ------------------------------------------------------------------

struct Look {
    const char *style;
    const char *mode;
};

// Each style in each mode, in an order that changes the style and the mode in turn.
const Look EVERY_LOOK[] = {{"calm", "light"},  {"calm", "dark"},     {"aurora", "light"},
                           {"aurora", "dark"}, {"clarity", "light"}, {"clarity", "dark"}};

QString look_name(const Look &look)
{
    return QString::fromLatin1(look.style) + QLatin1Char(' ') + QString::fromLatin1(look.mode);
}

QString colour_text(const QColor &colour) { return colour.name(QColor::HexRgb).toUpper(); }

// The pictures a person looks at: the dark looks where boxes and buttons used to vanish.
QString picture_of(const Look &look, int workspace)
{
    if (look_name(look) == QLatin1String("clarity dark") && workspace == 0) {
        return QStringLiteral("layout-clarity-dark-concordance.png");
    }
    if (look_name(look) == QLatin1String("aurora dark") && workspace == 4) {
        return QStringLiteral("layout-aurora-dark-transcript-find.png");
    }
    return QString();
}

// The part of `rect` (in `widget`'s coordinates) that is on screen, in its window's.
QRect on_screen(const QWidget *widget, const QRect &rect)
{
    const QRect shown = rect.intersected(widget->visibleRegion().boundingRect());
    return shown.isEmpty() ? QRect() : shown.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
}

// Where a toast floats over the window now: what is under it is not seen as drawn. A toast
// `looked_at` itself, or one holding it, is none.
QList<QRect> toast_areas(QWidget &window, const QWidget *looked_at = nullptr)
{
    QList<QRect> areas;
    for (QWidget *widget : window.findChildren<QWidget *>(QStringLiteral("veldranNotificationLane"))) {
        if (widget->isVisible() && (looked_at == nullptr || !widget->isAncestorOf(looked_at)) && widget != looked_at) {
            areas << on_screen(widget, widget->rect());
        }
    }
    return areas;
}

// Seen through an effect that fades or alters it: a control faded out on purpose, or
// caught in the middle of its fade. A toast's fade at its end draws it as it is.
bool drawn_through_an_effect(const QWidget *widget)
{
    for (const QWidget *step = widget; step != nullptr && !step->isWindow(); step = step->parentWidget()) {
        const QGraphicsEffect *effect = step->graphicsEffect();
        const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(effect);
        if (effect != nullptr && effect->isEnabled() && (fade == nullptr || fade->opacity() < 1.0)) {
            return true;
        }
    }
    return false;
}

// Where a button paints its text: its contents without the icon beside the text.
QRect button_text_rect(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto *radio = qobject_cast<VeldranSettingsRadioButton *>(button)) {
        return radio->label_rect();
    }
    if (qobject_cast<QCheckBox *>(button) != nullptr) {
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    }
    if (qobject_cast<QRadioButton *>(button) != nullptr) {
        return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    }
    QRect contents = button->rect();
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return QRect();
        }
        if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            contents.setTop(contents.top() + tool->iconSize().height());
        } else if (!tool->icon().isNull() && tool->toolButtonStyle() != Qt::ToolButtonTextOnly) {
            contents.setLeft(contents.left() + tool->iconSize().width() + 2);
        }
        return contents;
    }
    if (qobject_cast<QPushButton *>(button) != nullptr) {
        contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (!button->icon().isNull()) {
        // The icon and the text are centred together, the icon first.
        const int text = QFontMetrics(button->font()).horizontalAdvance(without_mnemonic(button->text()));
        const int left = contents.center().x() - (button->iconSize().width() + 4 + text) / 2;
        contents.setLeft(std::max(contents.left(), left + button->iconSize().width() + 4));
    }
    return contents;
}

// Where a check box or radio button draws its indicator: the settings' own controls paint
// theirs where they place them, the rest where the style puts them.
QRect drawn_indicator_rect(const QAbstractButton *button)
{
    if (const auto *radio = qobject_cast<const VeldranSettingsRadioButton *>(button)) {
        return radio->ring_rect().toAlignedRect();
    }
    if (const auto *box = qobject_cast<const VeldranSettingsCheckBox *>(button)) {
        return box->indicator_rect();
    }
    return veldran::test::indicator_rect(button);
}

// Where a control that shows no text draws its glyph: its icon, centred, else its inside,
// clear of the outline a button may have.
QRect glyph_rect(const QAbstractButton *button)
{
    const QRect inside = button->rect();
    if (!button->icon().isNull()) {
        QRect icon(QPoint(), button->iconSize().boundedTo(inside.size()));
        icon.moveCenter(inside.center());
        return icon;
    }
    const int inset = std::min(inside.width(), inside.height()) >= 16 ? 3 : 1;
    return inside.adjusted(inset, inset, -inset, -inset);
}

// A control a person reads or works: shown, in `window`, not seen through a fading effect.
// A disabled control is left out, as the contrast a person needs is owed to the controls
// they can use, not to those the window shows as out of use.
bool stands_to_be_seen(const QWidget *widget, const QWidget &window)
{
    // A control holding its drawing (a progress put up again within its interval) still
    // shows what it drew before, which a picture of it now leaves out.
    return widget->isVisible() && widget->isEnabled() && widget->updatesEnabled() && widget->window() == &window &&
           !drawn_through_an_effect(widget);
}

// Each check box and radio button's indicator against what it is drawn on, the ticks of
// every item view's check column against their cell, the text of every label, button, tab,
// heading, combo box, menu entry and shown list row against its background, and the glyph
// of every control that shows no text (an icon button, a combo box's arrow, a heading's
// order) against what it is drawn on, in the pixels of one picture of the window. Controls
// that are disabled, or seen through a fading effect, are left out, as are those under a
// toast.
class ContrastWalk {
public:
    QStringList hits;
    std::set<QString> places;

    // Every control of `root`, a window or a part of one (a panel it shows over the rest).
    void walk(QWidget &root, const QString &where)
    {
        QWidget &window = *root.window();
        const QRect area = &root == &window ? window.rect() : on_screen(&root, root.rect());
        if (area.isEmpty()) {
            return;
        }
        take_picture(window, area, where);
        covered_ = toast_areas(window, &root);
        for (QWidget *widget : root.findChildren<QWidget *>()) {
            if (stands_to_be_seen(widget, window)) {
                measure(widget);
            }
        }
        if (stands_to_be_seen(&root, window)) {
            measure(&root);
        }
    }

    // One control as it is drawn now, in a picture of the part of its window it covers.
    void walk_one(QWidget *widget, const QString &where)
    {
        QWidget &window = *widget->window();
        const QRect area = widget == &window ? window.rect() : on_screen(widget, widget->rect());
        if (area.isEmpty() || !stands_to_be_seen(widget, window)) {
            return;
        }
        take_picture(window, area.adjusted(-4, -4, 4, 4).intersected(window.rect()), where);
        measure(widget);
    }

private:
    void take_picture(QWidget &window, const QRect &area, const QString &where)
    {
        where_ = where;
        origin_ = area.topLeft();
        // A part of a window drawn through an effect is left out of a picture of that part
        // alone: such a picture is cut from one of the whole window.
        const QList<QWidget *> all = window.findChildren<QWidget *>();
        const bool through_effect = std::any_of(all.begin(), all.end(), [&area](const QWidget *widget) {
            return widget->graphicsEffect() != nullptr && widget->isVisible() &&
                   on_screen(widget, widget->rect()).intersects(area);
        });
        image_ = through_effect ? window.grab().toImage().copy(area) : window.grab(area).toImage();
        covered_ = toast_areas(window);
    }

    void measure(QWidget *widget)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            measure_button(button);
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().trimmed().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull()) {
                check(widget, TEXT, on_screen(widget, label->contentsRect()), label->text());
            }
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            measure_tabs(tabs);
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            measure_header(header);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            measure_item_view(view);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            measure_combo(combo);
        } else if (auto *menu = qobject_cast<QMenu *>(widget)) {
            measure_menu(menu);
        }
    }

    void measure_button(QAbstractButton *button)
    {
        const bool indicator =
            qobject_cast<QCheckBox *>(button) != nullptr || qobject_cast<QRadioButton *>(button) != nullptr;
        if (indicator) {
            const QRect box = drawn_indicator_rect(button);
            if (box.width() > 3 && box.height() > 3) {
                check(button, INDICATOR, on_screen(button, box));
            }
        }
        const QString text = without_mnemonic(button->text()).trimmed();
        const auto *tool = qobject_cast<QToolButton *>(button);
        if (!text.isEmpty() && (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)) {
            check(button, TEXT, on_screen(button, button_text_rect(button)), text);
        } else if (auto *tile = qobject_cast<FlipActionButton *>(button)) {
            // The tile turns from its icon to its label in capitals, which is text.
            const bool label = FlipActionButton::shows_label_face(tile->get_flip_progress());
            check(button, label ? TEXT : GLYPH, on_screen(button, glyph_rect(button)), tile->label());
        } else if (!indicator && qstrcmp(button->metaObject()->className(), "QTableCornerButton") != 0) {
            // (A table's corner button draws nothing by design.)
            check(button, GLYPH, on_screen(button, glyph_rect(button)), button->toolTip());
        }
    }

    void measure_tabs(QTabBar *tabs)
    {
        for (int index = 0; index < tabs->count(); ++index) {
            if (!tabs->isTabEnabled(index) || !tabs->isTabVisible(index)) {
                continue;
            }
            const QString text = without_mnemonic(tabs->tabText(index)).trimmed();
            check(tabs, text.isEmpty() ? GLYPH : TEXT, on_screen(tabs, tabs->tabRect(index).adjusted(2, 2, -2, -2)),
                  text.isEmpty() ? tabs->tabToolTip(index) : text);
        }
    }

    void measure_header(QHeaderView *header)
    {
        const QAbstractItemModel *model = header->model();
        if (model == nullptr) {
            return;
        }
        QWidget *viewport = header->viewport();
        const bool across = header->orientation() == Qt::Horizontal;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) {
                continue;
            }
            const int start = header->sectionViewportPosition(section);
            const int size = header->sectionSize(section);
            const QRect rect =
                across ? QRect(start, 0, size, viewport->height()) : QRect(0, start, viewport->width(), size);
            if (!viewport->rect().intersects(rect)) {
                continue;
            }
            const QString text = model->headerData(section, header->orientation()).toString().trimmed();
            if (!text.isEmpty()) {
                check(header, TEXT, on_screen(viewport, rect.adjusted(2, 1, -2, -1)), text);
            }
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section) {
                const QRect box = veldran::test::sort_indicator_box(header, section);
                if (!box.isEmpty()) {
                    check(header, GLYPH, on_screen(viewport, box.translated(rect.topLeft())),
                          QStringLiteral("order of ") + text);
                }
            }
        }
    }

    void measure_combo(QComboBox *combo)
    {
        const QStyleOptionComboBox option = ComboOption::of(combo);
        if (!combo->isEditable() && !combo->currentText().trimmed().isEmpty()) {
            check(combo, TEXT,
                  on_screen(combo, combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                  QStyle::SC_ComboBoxEditField, combo)),
                  combo->currentText());
        }
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
        check(combo, GLYPH, on_screen(combo, arrow), QStringLiteral("arrow of ") + combo->currentText());
    }

    void measure_menu(QMenu *menu)
    {
        for (QAction *action : menu->actions()) {
            const QString text = without_mnemonic(action->text()).trimmed();
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled() || text.isEmpty()) {
                continue;
            }
            check(menu, TEXT, on_screen(menu, menu->actionGeometry(action).adjusted(2, 1, -2, -1)), text);
        }
    }

    // The ticks of the check column, and the text of the first rows shown and of those
    // selected.
    void measure_item_view(QAbstractItemView *view)
    {
        QAbstractItemModel *model = view->model();
        if (model == nullptr) {
            return;
        }
        QWidget *viewport = view->viewport();
        std::set<int> rows;
        const QModelIndex first = view->indexAt(QPoint(2, 2));
        for (int row = first.isValid() ? first.row() : 0; row < model->rowCount() && rows.size() < 3; ++row) {
            if (!viewport->rect().intersects(view->visualRect(model->index(row, 0, view->rootIndex())))) {
                break;
            }
            rows.insert(row);
        }
        if (QItemSelectionModel *selection = view->selectionModel()) {
            for (const QModelIndex &index : selection->selectedIndexes()) {
                if (index.parent() == view->rootIndex() && viewport->rect().intersects(view->visualRect(index))) {
                    rows.insert(index.row());
                }
            }
        }
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QRect cell = view->visualRect(index);
                if (!viewport->rect().intersects(cell)) {
                    continue;
                }
                if (index.data(Qt::CheckStateRole).isValid()) {
                    QStyleOptionViewItem option;
                    option.initFrom(viewport);
                    option.widget = view;
                    option.rect = cell;
                    QRect indicator;
                    if (qobject_cast<CenteredCheckBoxDelegate *>(view->itemDelegate(index)) != nullptr) {
                        indicator = CenteredCheckBoxDelegate::indicator_rect(option);
                    } else {
                        option.features |= QStyleOptionViewItem::HasCheckIndicator;
                        indicator = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
                    }
                    check(view, CHECK_BOX, on_screen(viewport, indicator),
                          QStringLiteral("row %1 column %2").arg(row).arg(column));
                }
                const QString text = index.data(Qt::DisplayRole).toString().trimmed();
                if (rows.count(row) != 0 && !text.isEmpty()) {
                    const bool selected =
                        view->selectionModel() != nullptr && view->selectionModel()->isSelected(index);
                    check(view, TEXT, on_screen(viewport, cell.adjusted(1, 1, -1, -1)),
                          QStringLiteral("%1row \"%2\"")
                              .arg(selected ? QStringLiteral("selected ") : QString(), text.left(30)));
                }
            }
        }
    }

    enum Kind { TEXT, GLYPH, INDICATOR, CHECK_BOX };

    void check(const QWidget *widget, Kind kind, const QRect &area, const QString &text = QString())
    {
        const QRect local = area.translated(-origin_).intersected(image_.rect());
        if (local.width() < 4 || local.height() < 4) {
            return;
        }
        for (const QRect &cover : covered_) {
            if (cover.intersects(area)) {
                return;
            }
        }
        const double least = kind == TEXT ? veldran::test::TEXT_CONTRAST : veldran::test::COMPONENT_CONTRAST;
        const veldran::test::RenderedContrast measured = kind == TEXT || kind == GLYPH
                                                             ? veldran::test::text_contrast(image_, local)
                                                             : veldran::test::indicator_contrast(image_, local);
        if (measured.ratio >= least) {
            return;
        }
        static const char *const KIND_NAMES[] = {"text of", "glyph of", "indicator of", "check box of"};
        const QString place =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(KIND_NAMES[kind]), widget_path(widget),
                     text.isEmpty() ? QString() : QLatin1Char('"') + text.left(40) + QLatin1Char('"'));
        places.insert(place);
        hits << QStringLiteral("%1: %2 at %3:1 (%4 on %5)")
                    .arg(where_, place)
                    .arg(measured.ratio, 0, 'f', 2)
                    .arg(colour_text(measured.ink), colour_text(measured.background));
    }

    QString where_;
    QImage image_;
    QPoint origin_;
    QList<QRect> covered_;
};

// Lets a control settle in a state: its repaint, and an animation it starts (a tile's
// flip) run to its end.
void settle(QWidget *widget)
{
    QCoreApplication::processEvents();
    static_cast<void>(QTest::qWaitFor(
        [widget] {
            const QList<QAbstractAnimation *> running = widget->findChildren<QAbstractAnimation *>();
            return std::none_of(running.begin(), running.end(), [](const QAbstractAnimation *animation) {
                return animation->state() == QAbstractAnimation::Running;
            });
        },
        1000));
    QCoreApplication::processEvents();
}

// Each control again in each state a person puts it in: under the pointer, pressed, checked
// when it is not (and not when it is), a list's first row selected when it is not. The
// pointer goes where a person's would; a state a click would act on (a check, a selection)
// is set with the control's signals held, so the window does nothing with it, and undone
// after. A control is put in its states once for each `walk` of a new look, however many
// workspaces show it.
class StateWalk {
public:
    explicit StateWalk(ContrastWalk &contrast) : contrast_(contrast) {}

    // A new look: every control is put in its states again.
    void forget() { seen_.clear(); }

    // Every control of `root`, a window or a part of one.
    void walk(QWidget &root, const QString &where)
    {
        QWidget &window = *root.window();
        if (auto *menu = qobject_cast<QMenu *>(&root)) {
            // Its entries, each under the pointer (those that open a menu of their own aside).
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && action->isVisible() && action->isEnabled() && action->menu() == nullptr) {
                    menu->setActiveAction(action);
                    settle(menu);
                    contrast_.walk_one(menu, where + QStringLiteral(", an entry under the pointer"));
                }
            }
        }
        const QList<QRect> toasts = toast_areas(window);
        // A state may rebuild what shows it (a list refilled): what went meanwhile is passed.
        std::vector<QPointer<QWidget>> widgets;
        for (QWidget *widget : root.findChildren<QWidget *>()) {
            widgets.emplace_back(widget);
        }
        for (const QPointer<QWidget> &alive : widgets) {
            QWidget *widget = alive.data();
            if (widget == nullptr || !stands_to_be_seen(widget, window) || !seen_.insert(widget).second) {
                continue;
            }
            const QRect area = on_screen(widget, widget->rect());
            if (area.isEmpty() || std::any_of(toasts.begin(), toasts.end(),
                                              [&area](const QRect &toast) { return toast.intersects(area); })) {
                continue;
            }
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                put_button_in_states(button, where);
            } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
                for (int index = 0; index < tabs->count(); ++index) {
                    if (index != tabs->currentIndex() && tabs->isTabEnabled(index) && tabs->isTabVisible(index)) {
                        point_at(tabs, tabs->tabRect(index).center());
                        contrast_.walk_one(tabs, where + QStringLiteral(", a tab under the pointer"));
                    }
                }
            } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
                const int section = header->logicalIndexAt(QPoint(2, 2));
                if (section >= 0) {
                    point_at(header->viewport(), QPoint(header->sectionViewportPosition(section) + 4, 4));
                    contrast_.walk_one(header, where + QStringLiteral(", a heading under the pointer"));
                }
            } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
                put_row_in_states(view, where);
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                point_at(combo, combo->rect().center());
                contrast_.walk_one(combo, where + QStringLiteral(", under the pointer"));
                put_list_in_states(combo, where);
            }
        }
        // Out of the way of the next picture.
        QTest::mouseMove(&window, QPoint(window.width() - 1, window.height() - 1));
        settle(&window);
        QCoreApplication::processEvents();
    }

private:
    static void point_at(QWidget *widget, const QPoint &at)
    {
        QTest::mouseMove(widget, at);
        settle(widget);
    }

    void put_button_in_states(QAbstractButton *button, const QString &where)
    {
        const QPointer<QAbstractButton> alive(button);
        point_at(button, button->rect().center());
        contrast_.walk_one(button, where + QStringLiteral(", under the pointer"));
        // Held down as a press holds it: a real press would be acted on by what holds some
        // buttons (the rail's rows act on any release).
        button->setDown(true);
        settle(button);
        contrast_.walk_one(button, where + QStringLiteral(", pressed"));
        button->setDown(false);
        if (alive.isNull() || !button->isCheckable()) {
            return;
        }
        const std::vector<QAbstractButton *> partners = exclusive_partners(button);
        // In an exclusive set the unchecked look is that of the others, met at rest.
        if (partners.size() > 1 && button->isChecked()) {
            return;
        }
        QAbstractButton *was_checked = nullptr;
        for (QAbstractButton *partner : partners) {
            was_checked = partner != button && partner->isChecked() ? partner : was_checked;
        }
        const bool checked = button->isChecked();
        quietly(partners, [button, checked] { button->setChecked(!checked); });
        settle(button);
        contrast_.walk_one(button, where + (checked ? QStringLiteral(", unchecked") : QStringLiteral(", checked")));
        quietly(partners, [button, was_checked, checked] {
            if (was_checked != nullptr) {
                was_checked->setChecked(true);
            } else if (QButtonGroup *group = button->group(); group != nullptr && group->exclusive()) {
                // A group that had none checked: it keeps its one checked unless let go.
                group->setExclusive(false);
                button->setChecked(checked);
                group->setExclusive(true);
            } else {
                const bool auto_exclusive = button->autoExclusive();
                button->setAutoExclusive(false);
                button->setChecked(checked);
                button->setAutoExclusive(auto_exclusive);
            }
        });
        settle(button);
    }

    // The buttons checking `button` may uncheck: those of its exclusive group, or its
    // auto-exclusive siblings; else itself alone.
    static std::vector<QAbstractButton *> exclusive_partners(QAbstractButton *button)
    {
        std::vector<QAbstractButton *> partners;
        if (QButtonGroup *group = button->group(); group != nullptr && group->exclusive()) {
            const QList<QAbstractButton *> members = group->buttons();
            partners.assign(members.begin(), members.end());
        } else if (button->autoExclusive() && button->group() == nullptr && button->parentWidget() != nullptr) {
            for (QAbstractButton *sibling :
                 button->parentWidget()->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (sibling->autoExclusive() && sibling->isCheckable() && sibling->group() == nullptr) {
                    partners.push_back(sibling);
                }
            }
        }
        if (partners.empty()) {
            partners.push_back(button);
        }
        return partners;
    }

    // Runs `change` with the signals of `buttons` held, so the window does nothing with it.
    template <typename Change>
    static void quietly(const std::vector<QAbstractButton *> &buttons, Change change)
    {
        std::vector<std::unique_ptr<QSignalBlocker>> held;
        for (QAbstractButton *button : buttons) {
            held.push_back(std::make_unique<QSignalBlocker>(button));
        }
        change();
    }

    // The combo box's list, open as a click opens it: its entries at rest, the chosen one
    // and one under the pointer.
    void put_list_in_states(QComboBox *combo, const QString &where)
    {
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 1000)) {
            return;
        }
        settle(list);
        const QString open = where + QStringLiteral(", its list open");
        contrast_.walk(*list->window(), open);
        put_row_in_states(list, open);
        combo->hidePopup();
        settle(combo);
    }

    void put_row_in_states(QAbstractItemView *view, const QString &where)
    {
        const QModelIndex first = view->indexAt(QPoint(2, 2));
        if (!first.isValid()) {
            return;
        }
        const QRect cell = view->visualRect(first);
        point_at(view->viewport(), cell.center());
        contrast_.walk_one(view, where + QStringLiteral(", a row under the pointer"));
        QItemSelectionModel *selection = view->selectionModel();
        if (selection == nullptr || view->selectionMode() == QAbstractItemView::NoSelection ||
            selection->isSelected(first)) {
            return;
        }
        {
            const QSignalBlocker held(selection);
            selection->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        view->viewport()->update();
        settle(view);
        contrast_.walk_one(view, where + QStringLiteral(", a row selected"));
        {
            const QSignalBlocker held(selection);
            selection->select(first, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
        view->viewport()->update();
    }

    ContrastWalk &contrast_;
    std::set<const QWidget *> seen_;
};

}  // namespace

// The look chosen as a user chooses it: Settings opened from the rail, the style and the
// mode clicked on its Appearance page, then OK.
void TestLayoutFits::choose_look_in_settings(Main &window, const QString &style, const QString &mode)
{
    script_.expect(veldran::test::PROMPT_CLASS, QStringLiteral("Settings"),
                   veldran::test::work_then(
                       [&](VeldranAccentColourPrompt &prompt) {
                           QTest::mouseClick(prompt.category_list->item(1), Qt::LeftButton);
                           veldran::test::choose(style == QLatin1String("calm")     ? prompt.calm_style_radio
                                                 : style == QLatin1String("aurora") ? prompt.aurora_style_radio
                                                                                    : prompt.clarity_style_radio);
                           veldran::test::choose(mode == QLatin1String("light") ? prompt.light_theme_radio
                                                                                : prompt.dark_theme_radio);
                       },
                       QStringLiteral("OK")));
    QTest::mouseClick(window.controls().calm_navigation_rail->settings_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY2(script_.failures().isEmpty(), qPrintable(script_.failures().join(QLatin1Char('\n'))));
    QCOMPARE(window.appearance_shared().appearance.visual_style, style);
    QCOMPARE(window.appearance_shared().appearance.appearance_mode, mode);
}

void TestLayoutFits::in_every_look(Main &window, const std::function<WorkspaceVisit(const Look &)> &chosen)
{
    for (const Look &look : EVERY_LOOK) {
        choose_look_in_settings(window, QString::fromLatin1(look.style), QString::fromLatin1(look.mode));
        if (QTest::currentTestFailed()) {
            return;
        }
        const WorkspaceVisit visit = chosen(look);
        for (int index = 0; index < static_cast<int>(CalmNavigationRail::WORKSPACES.size()) && visit; ++index) {
            QTest::mouseClick(window.controls().calm_navigation_rail->workspace_buttons.at(index), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            visit(index, look_name(look) + QLatin1Char(' ') +
                             CalmNavigationRail::WORKSPACES[static_cast<std::size_t>(index)].second);
        }
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

// Every check box, radio button and check column, every label and button of the seven
// workspaces, in every style and mode chosen in Settings, at 1280 x 800: indicators stand
// out 3:1 from what they are drawn on, texts 4.5:1 from their background.
void TestLayoutFits::every_control_stands_out_in_every_style()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    window->resize(1280, 800);
    ContrastWalk walk;
    in_every_look(*window, [&walk, window](const Look &look) -> WorkspaceVisit {
        return [&walk, window, look](int workspace, const QString &where) {
            walk.walk(*window, where);
            const QString picture = picture_of(look, workspace);
            if (!picture.isEmpty() && qEnvironmentVariableIsSet("VELDRAN_SCREENSHOT_DIR")) {
                QVERIFY(window->grab().save(veldran::test::screenshot_path(picture)));
            }
        };
    });
    for (const QString &line : walk.hits) {
        qInfo().noquote() << line;
    }
    QVERIFY2(walk.hits.isEmpty(), qPrintable(QStringLiteral("%1 controls that do not stand out, %2 times")
                                                 .arg(walk.places.size())
                                                 .arg(walk.hits.size())));
}

// Every control of the seven workspaces in each state a person puts it in (under the
// pointer, pressed, checked or not, a row selected), in every style and mode chosen in
// Settings, at 1280 x 800: its indicator, glyph and text stand out as they must at rest.
void TestLayoutFits::every_state_stands_out_in_every_style()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    window->resize(1280, 800);
    ContrastWalk contrast;
    StateWalk states(contrast);
    CalmNavigationRail *rail = window->controls().calm_navigation_rail;
    const int last = static_cast<int>(CalmNavigationRail::WORKSPACES.size()) - 1;
    in_every_look(*window, [&, window, rail](const Look &) -> WorkspaceVisit {
        states.forget();
        return [&, window, rail](int workspace, const QString &where) {
            states.walk(*window, where);
            if (workspace != last) {
                return;
            }
            // The rail opened, its names beside its icons, the current one marked.
            QTest::mouseClick(rail->menu_button, Qt::LeftButton);
            QTRY_COMPARE(rail->width(), rail->expanded_width());
            StateWalk open_rail(contrast);
            contrast.walk(*rail, where + QStringLiteral(", the rail open"));
            open_rail.walk(*rail, where + QStringLiteral(", the rail open"));
            QTest::mouseClick(rail->menu_button, Qt::LeftButton);
            QTRY_COMPARE(rail->width(), rail->collapsed_width());
        };
    });
    for (const QString &line : contrast.hits) {
        qInfo().noquote() << line;
    }
    QVERIFY2(contrast.hits.isEmpty(),
             qPrintable(QStringLiteral("%1 controls that do not stand out in a state, %2 times")
                            .arg(contrast.places.size())
                            .arg(contrast.hits.size())));
}

namespace {

// ---- A look switched while the window runs ---------------------------------------------

// A widget's place in its window: the class, name and rank among like siblings of each
// step, so two windows built alike name their widgets alike.
QString widget_key(const QWidget *widget)
{
    QStringList steps;
    for (const QWidget *step = widget; step != nullptr && !step->isWindow(); step = step->parentWidget()) {
        int rank = 0;
        if (const QWidget *parent = step->parentWidget()) {
            for (const QObject *sibling : parent->children()) {
                if (sibling == step) {
                    break;
                }
                if (sibling->metaObject() == step->metaObject() && sibling->objectName() == step->objectName()) {
                    ++rank;
                }
            }
        }
        steps.prepend(QStringLiteral("%1#%2:%3")
                          .arg(QString::fromLatin1(step->metaObject()->className()), step->objectName())
                          .arg(rank));
    }
    return steps.join(QLatin1Char('/'));
}

// How each shown widget looks in a picture of its window: where it is, the colour most of
// it has and, for a text, its ink.
struct Drawn {
    QString path;
    QRect area;
    QColor surface;
    QColor ink;
};

std::map<QString, Drawn> drawn_widgets(QWidget &window)
{
    const QImage image = window.grab().toImage();
    const QList<QRect> toasts = toast_areas(window);
    std::map<QString, Drawn> out;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->window() != &window || drawn_through_an_effect(widget)) {
            continue;
        }
        const QRect area = on_screen(widget, widget->rect());
        if (area.width() < 2 || area.height() < 2 ||
            std::any_of(toasts.begin(), toasts.end(), [&area](const QRect &toast) { return toast.intersects(area); })) {
            continue;
        }
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        // A word's ink; a lone symbol's one-pixel strokes ("−") fall on the pixel grid
        // differently from one window's font rendering to another's.
        const QString shown = label != nullptr ? label->text() : button != nullptr ? button->text() : QString();
        const bool text = std::count_if(shown.begin(), shown.end(), [](QChar c) { return c.isLetter(); }) >= 2;
        out[widget_key(widget)] = {widget_path(widget), area, veldran::test::dominant_colour(image, area),
                                   text ? veldran::test::text_contrast(image, area).ink : QColor()};
    }
    return out;
}

}  // namespace

// A window started in `look`, with the same result in every workspace as the shared one.
std::unique_ptr<Main> TestLayoutFits::window_started_in(const QString &style, const QString &mode, PromptScript &script)
{
    static int started = 0;
    const QString path = write_project(QStringLiteral("start %1").arg(++started));
    auto window = std::make_unique<Main>(nullptr, Main::AppearancePreferences{mode, std::nullopt, style});
    window->services_part().set_prompt_answerer(script.answerer());
    window->resize(1390, 838);
    window->show();
    if (path.isEmpty() || !QTest::qWaitForWindowExposed(window.get()) || !window->load_state(path)) {
        return nullptr;
    }
    fill_workspaces(*window, script);
    return QTest::currentTestFailed() ? nullptr : std::move(window);
}

// A window started in Classic light, each look then chosen in Settings while it runs (Classic
// dark, Aurora light, Aurora dark, ... in turn) and each workspace opened: every shown widget
// is drawn with the surface and the ink it has in a window started in that look.
void TestLayoutFits::a_look_chosen_in_settings_draws_as_a_fresh_start()
{
    // A window of its own, in the state a fresh one reaches: the shared one has been sorted.
    const std::unique_ptr<Main> own = window_started_in(QStringLiteral("calm"), QStringLiteral("light"), script_);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(own != nullptr);
    Main *window = own.get();
    window->resize(1280, 800);
    QStringList differences;
    std::set<QString> places;
    std::unique_ptr<Main> fresh;
    PromptScript script;
    in_every_look(*window, [&, this](const Look &look) -> WorkspaceVisit {
        fresh.reset();
        fresh = window_started_in(QString::fromLatin1(look.style), QString::fromLatin1(look.mode), script);
        if (fresh == nullptr) {
            QTest::qFail("no window started in the look", __FILE__, __LINE__);
            return {};
        }
        fresh->resize(1280, 800);
        return [&](int workspace, const QString &where) {
            QTest::mouseClick(fresh->controls().calm_navigation_rail->workspace_buttons.at(workspace), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const std::map<QString, Drawn> switched = drawn_widgets(*window);
            for (const auto &[key, started] : drawn_widgets(*fresh)) {
                const auto found = switched.find(key);
                if (found == switched.end() || found->second.area != started.area) {
                    continue;
                }
                const bool surface = veldran::test::colour_distance(found->second.surface, started.surface) > 24;
                const bool ink = started.ink.isValid() && found->second.ink.isValid() &&
                                 veldran::test::colour_distance(found->second.ink, started.ink) > 48;
                if (surface || ink) {
                    places.insert(key);
                    differences << QStringLiteral("%1: %2 drawn %3 on %4, at a fresh start %5 on %6")
                                       .arg(where, started.path, colour_text(found->second.ink),
                                            colour_text(found->second.surface), colour_text(started.ink),
                                            colour_text(started.surface));
                }
            }
        };
    });
    for (const QString &line : differences) {
        qInfo().noquote() << line;
    }
    QVERIFY2(differences.isEmpty(),
             qPrintable(QStringLiteral("%1 widgets drawn otherwise than at a fresh start, %2 times")
                            .arg(places.size())
                            .arg(differences.size())));
}

namespace {

// ---- Hints of empty fields ---------------------------------------------------------------

// Every line edit of `window` with a hint: one that shows it draws it in `hint`, the hint
// colour of its window, not in the colour typed text has; one holding text keeps that
// colour for when it is emptied.
class PlaceholderWalk {
public:
    QStringList hits;
    std::set<QString> places;

    void walk(QWidget &window, const QColor &hint, const QString &where)
    {
        const QImage image = window.grab().toImage();
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (!edit->isVisible() || edit->window() != &window || edit->placeholderText().isEmpty()) {
                continue;
            }
            const QString place =
                widget_path(edit) + QStringLiteral(" \"") + edit->placeholderText() + QLatin1Char('"');
            const QColor kept = edit->palette().color(QPalette::Active, QPalette::PlaceholderText);
            if (!edit->text().isEmpty()) {
                if (kept != hint) {
                    note(where, place, QStringLiteral("keeps %1 for its hint").arg(colour_text(kept)), hint);
                }
                continue;
            }
            QRect area = on_screen(edit, edit->contentsRect().adjusted(2, 2, -2, -2));
            // The text cursor of a focused field is drawn in the text colour.
            if (edit->hasFocus()) {
                const QRect caret = on_screen(edit, edit->inputMethodQuery(Qt::ImCursorRectangle).toRect());
                if (caret.left() - area.left() > area.right() - caret.right()) {
                    area.setRight(caret.left() - 2);
                } else {
                    area.setLeft(caret.right() + 2);
                }
            }
            const QColor ink = veldran::test::text_contrast(image, area).ink;
            const QColor typed = edit->palette().color(QPalette::Active, QPalette::Text);
            const int off = veldran::test::colour_distance(ink, hint);
            if (off > 48 || off >= veldran::test::colour_distance(ink, typed)) {
                note(where, place,
                     QStringLiteral("draws its hint in %1 (typed text %2)").arg(colour_text(ink), colour_text(typed)),
                     hint);
            }
        }
    }

private:
    void note(const QString &where, const QString &place, const QString &what, const QColor &hint)
    {
        places.insert(place);
        hits << QStringLiteral("%1: %2 %3, not %4").arg(where, place, what, colour_text(hint));
    }
};

}  // namespace

// The prompts that hold line edits, opened as a user opens them, their fields walked while
// they are shown: the group editor (two texts selected, Ctrl+Alt+G), Settings (from the
// rail) and the problem report form (Help's entry).
void TestLayoutFits::walk_prompts_with_fields(Main &window, PlaceholderWalk &walk, const QString &look)
{
    const QColor hint(VeldranPopupWindow::appearance_roles(window).muted);
    const auto walked = [&walk, hint, look](const QString &prompt) {
        return PromptScript::inspect(
            [&walk, hint, look, prompt](VeldranPopupWindow &popup) {
                walk.walk(popup, hint, look + QLatin1Char(' ') + prompt);
            },
            PromptScript::key(Qt::Key_Escape));
    };
    QListWidget *texts = window.listview_files_conc;
    window.tabWidget->setCurrentIndex(0);
    for (int row : {0, 1}) {
        QTest::mouseClick(texts->viewport(), Qt::LeftButton, row == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          texts->visualItemRect(texts->item(row)).center());
    }
    script_.expect(QStringLiteral("GroupEditorDialog"), QStringLiteral("Create Text Group"),
                   walked(QStringLiteral("Create Text Group")));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    // The selection the other cases see: the first text alone.
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      texts->visualItemRect(texts->item(0)).center());

    script_.expect(veldran::test::PROMPT_CLASS, QStringLiteral("Settings"),
                   PromptScript::inspect(
                       [&walk, hint, look](VeldranPopupWindow &popup) {
                           auto &prompt = veldran::test::settings_prompt(popup);
                           for (int page = 0; page < prompt.settings_pages->count(); ++page) {
                               QTest::mouseClick(prompt.category_list->item(page), Qt::LeftButton);
                               walk.walk(popup, hint, look + QStringLiteral(" Settings"));
                           }
                       },
                       PromptScript::click(QStringLiteral("Cancel"))));
    QTest::mouseClick(window.controls().calm_navigation_rail->settings_button, Qt::LeftButton);

    script_.expect(QStringLiteral("VeldranProblemReportPrompt"), QStringLiteral("Report a Problem"),
                   walked(QStringLiteral("Report a Problem")));
    window.controls().action_report_problem->trigger();
    QVERIFY2(script_.failures().isEmpty(), qPrintable(script_.failures().join(QLatin1Char('\n'))));
}

// Every line edit's hint, in the seven workspaces and the prompts with fields, in every
// style and mode chosen in Settings: drawn in its window's hint colour, so an empty field
// never reads as one filled in.
void TestLayoutFits::every_hint_is_drawn_as_a_hint()
{
    Main *window = filled_window();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(window != nullptr);
    window->resize(1280, 800);
    PlaceholderWalk walk;
    in_every_look(*window, [this, &walk, window](const Look &look) -> WorkspaceVisit {
        walk_prompts_with_fields(*window, walk, look_name(look));
        const QColor hint = window->palette().color(QPalette::Active, QPalette::PlaceholderText);
        return [&walk, window, hint](int, const QString &where) { walk.walk(*window, hint, where); };
    });
    for (const QString &line : walk.hits) {
        qInfo().noquote() << line;
    }
    QVERIFY2(walk.hits.isEmpty(), qPrintable(QStringLiteral("%1 line edits whose hint is not drawn as one, %2 times")
                                                 .arg(walk.places.size())
                                                 .arg(walk.hits.size())));
}

namespace {

// ---- Prompts and popups ------------------------------------------------------------------

// What is measured in each prompt and popup: its controls at rest and in each state a
// person puts them in, and its fields' hints, against `hint`, the colour a popup names for
// them.
struct PromptWalks {
    ContrastWalk contrast;
    StateWalk states{contrast};
    PlaceholderWalk hints;
    QColor hint;
    // Every prompt and popup walked, by where.
    QStringList walked;

    void visit(QWidget &root, const QString &where)
    {
        walked << where;
        settle(&root);
        contrast.walk(root, where);
        // A prompt is made anew each time: its controls are new ones.
        states.forget();
        states.walk(root, where);
        if (root.isWindow()) {
            hints.walk(root,
                       qobject_cast<VeldranPopupWindow *>(&root) != nullptr
                           ? hint
                           : root.palette().color(QPalette::Active, QPalette::PlaceholderText),
                       where);
        }
    }
};

// The transcripts an import brings: one with a bracket left open, for the formatting warning
// and the review, one with a code the corpus has, for the question about the speaker.
const QByteArray IMPORTED_WITH_AN_OPEN_BRACKET = "[Ann] fine, thanks\n[Ann so I said\n";
const QByteArray IMPORTED_WITH_A_KNOWN_CODE = "[Ann] fine, thanks\n";

}  // namespace

// Each look's prompts, answered as a person answers them once each is walked: the walk's
// own answers stand in for the window's usual ones until it is done.
void TestLayoutFits::walk_every_prompt(Main &window, PromptWalks &walks, const QString &look, int round)
{
    CalmNavigationRail *rail = window.controls().calm_navigation_rail;
    QHash<QString, int> shown;
    const auto press = [](VeldranPopupWindow &popup, const QString &text) {
        if (QPushButton *button = PromptScript::button_of(popup, text)) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    window.services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
        QPointer<VeldranPopupWindow> alive(&popup);
        static_cast<void>(QTest::qWaitFor(
            [&alive] { return alive.isNull() || QGuiApplication::focusWindow() == alive->windowHandle(); }, 2000));
        if (alive.isNull()) {
            return;
        }
        const QString kind = QString::fromLatin1(popup.metaObject()->className());
        const int time = ++shown[kind];
        const QString where = look + QLatin1Char(' ') + popup.title_label->text();
        if (auto *settings = qobject_cast<VeldranAccentColourPrompt *>(&popup)) {
            for (int page = 0; page < settings->settings_pages->count(); ++page) {
                QTest::mouseClick(settings->category_list->item(page), Qt::LeftButton);
                walks.visit(popup, where + QLatin1Char(' ') + settings->category_list->item(page)->text());
                if (settings->settings_pages->currentWidget() == settings->appearance_page &&
                    settings->custom_accent_radio->isEnabled()) {
                    // The colour picker, open with a custom accent.
                    veldran::test::choose(settings->custom_accent_radio);
                    walks.visit(popup, where + QStringLiteral(" colour picker"));
                } else if (settings->settings_pages->currentWidget() == settings->privacy_page) {
                    QTest::mouseClick(settings->clear_local_data_button, Qt::LeftButton);
                }
            }
            press(popup, QStringLiteral("Cancel"));
        } else if (auto *warning = qobject_cast<FormattingErrorDialog *>(&popup)) {
            QTest::mouseClick(warning->details_button, Qt::LeftButton);
            walks.visit(popup, where);
            press(popup, time == 1 ? QStringLiteral("Review and Fix") : QStringLiteral("Import Anyway"));
        } else if (auto *code = qobject_cast<VeldranUniqueSpeakerCodePrompt *>(&popup)) {
            walks.visit(popup, where);
            // A code taken first, which the notice refuses, then a free one.
            QLineEdit *field = code->findChild<QLineEdit *>();
            field->selectAll();
            QTest::keyClicks(field, time == 1 ? QStringLiteral("Ann") : QStringLiteral("Walk%1").arg(round));
            press(popup, QStringLiteral("OK"));
        } else {
            if (auto *summary = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup)) {
                QTest::mouseClick(summary->details_button, Qt::LeftButton);
            }
            walks.visit(popup, where);
            for (VeldranExportProgressPopup *progress : window.findChildren<VeldranExportProgressPopup *>()) {
                // Put up again within its interval, it is drawn at the interval's end, as the
                // person beside it sees it.
                if (progress->isVisible() && QTest::qWaitFor([progress] { return progress->updatesEnabled(); }, 2000)) {
                    walks.visit(*progress, look + QLatin1Char(' ') + progress->title_label->text());
                }
            }
            if (popup.title_label->text() == QLatin1String("Speaker Code Already in Corpus")) {
                press(popup, QStringLiteral("Different Person \u2014 Change Code"));
            }
        }
        if (!alive.isNull() && !alive->is_finished()) {
            alive->finish_with(alive->escape_result());
        }
    });

    // The window's usual answers back, however the walk ends.
    struct UsualAnswers {
        Main &window;
        PromptScript &script;
        ~UsualAnswers() { window.services_part().set_prompt_answerer(script.answerer()); }
    } usual_answers{window, script_};

    // Settings from the rail, with each of its pages, the colour picker and the local data
    // prompt of its Privacy page.
    QTest::mouseClick(rail->settings_button, Qt::LeftButton);
    // Create Text Group, from two texts chosen and its keys.
    QListWidget *texts = window.listview_files_conc;
    window.tabWidget->setCurrentIndex(0);
    for (int row : {0, 1}) {
        QTest::mouseClick(texts->viewport(), Qt::LeftButton, row == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          texts->visualItemRect(texts->item(row)).center());
    }
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    QTest::mouseClick(texts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      texts->visualItemRect(texts->item(0)).center());
    // Help's prompts.
    window.controls().action_report_problem->trigger();
    window.controls().action_keyboard_shortcuts->trigger();
    window.actionAbout_Veldran->trigger();
    // The word lists' comparison chooser and the transcript's Go to Line.
    QTest::mouseClick(rail->workspace_buttons.at(1), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QPushButton *>(window.controls().btn_compare_word_lists.data()), Qt::LeftButton);
    QTest::mouseClick(rail->workspace_buttons.at(4), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(window.controls().file_view_go_to_line.data()), Qt::LeftButton);
    // The popovers: the concordance's context width, its scope details, the transcript's
    // context panel.
    QTest::mouseClick(rail->workspace_buttons.at(0), Qt::LeftButton);
    // (The last round's import took back the search the scope details tell of.)
    QVERIFY(veldran::test::search_through_window(window, QStringLiteral("the")) != nullptr);
    QTest::mouseClick(window.concordance_part().calm_context_width_button.data(), Qt::LeftButton);
    QTRY_VERIFY(window.controls().calm_context_popover->isVisible());
    walks.visit(*window.controls().calm_context_popover, look + QStringLiteral(" context width"));
    QTest::keyClick(window.controls().calm_context_popover, Qt::Key_Escape);
    QTRY_VERIFY(!window.controls().calm_context_popover->isVisible());
    QTest::mouseClick(window.concordance_shared().concordance_page().btn_scope_details, Qt::LeftButton);
    QTRY_VERIFY(window.controls().scope_popover->isVisible());
    walks.visit(*window.controls().scope_popover, look + QStringLiteral(" scope details"));
    QTest::keyClick(window.controls().scope_popover, Qt::Key_Escape);
    QTRY_VERIFY(!window.controls().scope_popover->isVisible());
    QTest::mouseClick(rail->workspace_buttons.at(4), Qt::LeftButton);
    QWidget *viewport = window.controls().file_view_text->viewport();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 12), viewport->mapToGlobal(QPoint(40, 12)));
    QCoreApplication::sendEvent(viewport, &request);
    QFrame *panel = window.transcript_shared().transcript_page().file_view_context_popover;
    QTRY_VERIFY(panel->isVisible());
    walks.visit(*panel, look + QStringLiteral(" transcript context panel"));
    QTest::keyClick(panel, Qt::Key_Escape);
    QTRY_VERIFY(!panel->isVisible());

    // A tooltip, as the pointer resting on the rail's Settings asks for it, and a toast.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), rail->settings_button->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(rail->settings_button, &help);
    VeldranTooltipPopup *tip = nullptr;
    QTRY_VERIFY([&tip] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<VeldranTooltipPopup *>(top); found != nullptr && found->isVisible()) {
                tip = found;
            }
        }
        return tip != nullptr;
    }());
    walks.visit(*tip, look + QStringLiteral(" tooltip"));
    tip->hide();
    window.show_toast(QStringLiteral("Project saved"));
    const ServicesArea::Toast &toast = window.services_part().services_area().toast();
    QTRY_VERIFY(toast.notification_lane->isVisible() && toast.toast_fade_in->state() == QAbstractAnimation::Stopped);
    walks.visit(*toast.notification_lane, look + QStringLiteral(" toast"));
    window.services_part().hide_transient_notification();

    // The rail's Help card and a text's menu in the corpus list.
    QTest::mouseClick(rail->help_button, Qt::LeftButton);
    QTRY_VERIFY(rail->help_menu->isVisible());
    walks.visit(*rail->help_menu, look + QStringLiteral(" Help menu"));
    QTest::mouseClick(rail->help_button, Qt::LeftButton);
    QTRY_VERIFY(!rail->help_menu->isVisible());
    walk_menu(
        [texts] {
            const QPoint at = texts->visualItemRect(texts->item(0)).center();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, texts->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(texts->viewport(), &menu);
        },
        walks, look + QStringLiteral(" text menu"));
    // The menu strip's menus, each opened by a click on its name.
    QMenuBar *strip = window.menus_part().menus_area().widgets().windows_menu_bar;
    QVERIFY(strip != nullptr && strip->isVisible());
    for (QAction *entry : strip->actions()) {
        if (entry->menu() != nullptr && entry->isVisible()) {
            walk_menu(
                [strip, entry] {
                    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->actionGeometry(entry).center());
                },
                walks, look + QLatin1Char(' ') + without_mnemonic(entry->text()) + QStringLiteral(" menu"));
        }
    }

    // An import through the menu: the formatting warning and its review, the question about a
    // speaker with its progress beside it, the new code, the notice that refuses one taken,
    // and the summary.
    QStringList names;
    for (const auto &[name, content] : {std::pair{QStringLiteral("walk-%1-open.txt"), IMPORTED_WITH_AN_OPEN_BRACKET},
                                        std::pair{QStringLiteral("walk-%1.txt"), IMPORTED_WITH_A_KNOWN_CODE}}) {
        QFile file(folder_.filePath(name.arg(round)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        names << QLatin1Char('"') + name.arg(round) + QLatin1Char('"');
    }
    QVERIFY(window.services_shared().set_configured_default_directory(folder_.path()));
    QVERIFY(answer_file_dialog(names.join(QLatin1Char(' ')), [&window] { window.actionAdd_File->trigger(); }));
    QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<FileImportJob *>().isEmpty(), 20000);
    for (const char *kind : {"VeldranAccentColourPrompt", "VeldranLocalResearchDataPrompt", "GroupEditorDialog",
                             "VeldranProblemReportPrompt", "VeldranKeyboardShortcutsPrompt", "VeldranAboutPrompt",
                             "WordListComparisonPopup", "VeldranTextInputPrompt", "FormattingErrorDialog",
                             "TranscriptReviewDialog", "VeldranDecisionPrompt", "VeldranUniqueSpeakerCodePrompt",
                             "VeldranNoticePrompt", "VeldranExpandableSummaryPrompt"}) {
        QVERIFY2(shown.contains(QString::fromLatin1(kind)),
                 qPrintable(QString::fromLatin1(kind) + QStringLiteral(" not among ") +
                            QStringList(shown.keys()).join(QLatin1Char(' '))));
    }
}

// Runs `open`, which shows a menu in a loop of its own: the menu is walked once it shows,
// then closed.
void TestLayoutFits::walk_menu(const std::function<void()> &open, PromptWalks &walks, const QString &where)
{
    bool walked = false;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, &watch, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu != nullptr && menu->isVisible() && !walked) {
            walked = true;
            walks.visit(*menu, where);
            menu->close();
        }
    });
    watch.start();
    open();
    QTRY_VERIFY2(walked, qPrintable(where));
}

// Every prompt and popup a person meets (Settings with each of its pages and its colour
// picker, the local data prompt, Create Text Group, the problem report, the shortcuts, About,
// the word lists' comparison chooser, Go to Line, an import's warning, review, question,
// progress, new code, notice and summary, the popovers, a tooltip, a toast and the menus),
// each opened as a person opens it, in every style and mode chosen in Settings: its
// indicators and glyphs stand out 3:1, its texts 4.5:1, at rest and in each state it can be
// put in, and its fields' hints are drawn as hints.
void TestLayoutFits::every_prompt_and_popup_stands_out_in_every_style()
{
    // A window of its own, as the imports add to its corpus.
    const std::unique_ptr<Main> own = window_started_in(QStringLiteral("calm"), QStringLiteral("light"), script_);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(own != nullptr);
    Main &window = *own;
    window.services_part().set_prompt_answerer(script_.answerer());
    window.resize(1280, 800);
    PromptWalks walks;
    int round = 0;
    for (const Look &look : EVERY_LOOK) {
        choose_look_in_settings(window, QString::fromLatin1(look.style), QString::fromLatin1(look.mode));
        if (QTest::currentTestFailed()) {
            return;
        }
        walks.hint = QColor(VeldranPopupWindow::appearance_roles(window).muted);
        walk_every_prompt(window, walks, look_name(look), ++round);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    const auto report_hits = [](const QStringList &hits) {
        for (const QString &line : hits) {
            qInfo().noquote() << line;
        }
    };
    report_hits(walks.contrast.hits);
    report_hits(walks.hints.hits);
    QVERIFY2(walks.contrast.hits.isEmpty() && walks.hints.hits.isEmpty(),
             qPrintable(QStringLiteral("in %1 prompts and popups: %2 controls that do not stand out (%3 times), %4 "
                                       "line edits whose hint is not drawn as one (%5 times)")
                            .arg(walks.walked.size())
                            .arg(walks.contrast.places.size())
                            .arg(walks.contrast.hits.size())
                            .arg(walks.hints.places.size())
                            .arg(walks.hints.hits.size())));
}

QTEST_MAIN(TestLayoutFits)
#include "test_layout_fits.moc"
