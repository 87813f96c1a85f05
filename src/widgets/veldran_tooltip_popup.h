#pragma once

// The program's own tooltip window: a label in a window of its own that paints a rounded,
// bordered card in the light or dark colours and the text over it, so help text looks the
// same on every platform and follows the window's mode. It never takes the pointer and
// never becomes the active window.

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QTextDocument>

#include <memory>

class VeldranTooltipPopup : public QLabel {
    Q_OBJECT

public:
    // Content widths are kept within these bounds; the card adds 14 to the width and 10
    // to the height, and the height stays within MINIMUM_HEIGHT..MAXIMUM_HEIGHT.
    static constexpr int MINIMUM_CONTENT_WIDTH = 80;
    static constexpr int MAXIMUM_CONTENT_WIDTH = 360;
    static constexpr int MINIMUM_HEIGHT = 24;
    static constexpr int MAXIMUM_HEIGHT = 240;
    // The card opens this far right of and below the pointer.
    static constexpr QPoint POINTER_OFFSET{12, 18};

    // How the text is read: as rich text when it holds a tag, or plainly as written.
    enum class TextFormat { automatic, plain };

    explicit VeldranTooltipPopup(QWidget *parent = nullptr);

    // The card, text and border colours of the mode; repaints.
    void apply_appearance(bool light_mode);
    // Shows `text` near the global point in the mode's colours: sized to the text (wrapped
    // at the largest content width), pushed back inside the available area of the screen
    // under the point, never flipped to the other side. Data texts (a file name, a table
    // cell) pass TextFormat::plain, so "<laughs>" shows as written and nothing is loaded.
    void show_text(const QString &text, const QPoint &global_position, bool light_mode,
                   TextFormat format = TextFormat::automatic);

    // Whether the automatic format reads `text` as rich text: it holds "<", a letter,
    // and later ">".
    static bool looks_like_rich_text(const QString &text);

    QWidget *owner() const { return owner_; }
    QColor tooltip_background() const { return tooltip_background_; }
    QColor tooltip_border() const { return tooltip_border_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *owner_;
    QColor tooltip_background_;
    QColor tooltip_border_;
    QColor text_colour_;
    // The text as it was measured: painted as laid out there, so a word longer than the
    // card (a speaker code, a file name) breaks where the measure broke it, not cut off.
    std::unique_ptr<QTextDocument> measured_;
    QString measured_text_;
};
