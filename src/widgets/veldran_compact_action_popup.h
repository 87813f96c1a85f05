#pragma once

// The content-sized popup every decision prompt stands on: one shared gap of
// ACTION_BOTTOM_GAP pixels between its final row of buttons and its lower edge.

#include "widgets/veldran_popup_window.h"

#include <QLabel>
#include <QTextDocument>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;

// A word-wrapped label that remembers its last height for a width. A popup fits its
// wrapped labels to their column and its layouts then ask them the same again on every
// pass, and each answer laid the text out anew: a popup asked again and again spent much
// of each showing on those answers.
//
// Word-wrapped rich text is measured on a document of the label's own, to the same sizes
// QLabel gives: QLabel lays its document out again after every measure to restore its
// width, so a size hint of a new statement took nine layouts, a third of them restores.
class FittedWrapLabel : public QLabel {
public:
    using QLabel::QLabel;
    ~FittedWrapLabel() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether word-wrapped text laid out at `width` keeps every line within it, so that
    // the label may be fixed at that width; false for other labels.
    bool fits_within(int width) const;
    // Lays each rich text out at `width` on a thread of the label's own, as the label
    // would lay it out in its font and alignment now: a later measure of one of them at
    // that width takes the size laid out there. A question asked again and again with a
    // new statement each time spent a third of its showing laying that statement out.
    void foresee(const QStringList &texts, int width);

private:
    bool is_fixed() const;
    // Word-wrapped rich text, measured on the label's own document.
    bool measures_itself() const;
    // Word-wrapped plain text, whose hints are recalled for the last few texts.
    bool recalls_hints() const;
    // The size QLabel gives for a width; a negative width asks for the document's own.
    QSize size_for_width(int width) const;
    // Word-wrapped plain text that QLabel measures with the font's metrics alone, which
    // this label can then measure as QLabel does.
    bool measures_plain_text() const;
    // The size QLabel gives a plain text for a width of at least 0, and whether each of
    // its lines stays within that width.
    std::pair<QSize, bool> plain_size_for_width(int width) const;
    // What QLabel adds around its text, either kind, for the alignment it measures with:
    // twice the margin, the indent on the aligned sides, and the contents margins.
    struct Extras {
        int horizontal = 0;
        int vertical = 0;
        QSize contents;
    };
    Extras extras(int align) const;
    // The width a word-wrapped document is laid out at for the label's width.
    static int text_width_for(int width, const Extras &extra);
    // The hints for the label as it is now, kept until what QLabel keeps its own for changes.
    void update_hints() const;

    // Everything of the label the height is measured from.
    struct Measured {
        QString text;
        QFont font;
        int width = 0;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        Qt::TextFormat format = Qt::AutoText;
        Qt::Alignment alignment;
        bool word_wrap = false;
        bool operator==(const Measured &other) const;
    };
    mutable std::optional<Measured> measured_;
    mutable int height_ = -1;
    // Whether plain text measured for `measured_` kept within its width.
    mutable bool measured_within_ = false;

    // What the document holds: the text in the font, aligned.
    struct Laid {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool operator==(const Laid &other) const;
    };
    // A document holding `text` in `font`, aligned, as QLabel lays its own out.
    static std::unique_ptr<QTextDocument> laid_document(const Laid &laid);
    mutable std::unique_ptr<QTextDocument> document_;
    mutable std::optional<Laid> laid_;
    // The width the document was last laid out for (negative: its own), and whether every
    // line stayed within it.
    mutable int laid_width_ = -1;
    mutable bool laid_within_ = false;
    // What the hints were measured for; its width unused.
    mutable std::optional<Measured> hinted_;
    mutable QSizePolicy hinted_policy_;
    mutable QSize size_hint_;
    mutable QSize minimum_size_hint_;

    static constexpr std::size_t RECALLED_TEXTS = 4;
    struct RecalledHints {
        Measured measured;
        QSizePolicy policy;
        QSize minimum_size;
        QSize size_hint;
        QSize minimum_size_hint;
    };
    mutable std::vector<RecalledHints> recalled_;

    // The heights of the last few plain texts at the widths they were measured for: a
    // question's information names its speaker code, and an import asks about the same
    // few codes again and again, each answer a wrapped layout of the whole text.
    static constexpr std::size_t RECALLED_HEIGHTS = 64;
    struct RecalledHeight {
        Measured measured;
        QSize minimum_size;
        int frame_width = 0;
        int dpi = 0;
        int height = 0;
        bool within = false;
    };
    mutable std::vector<RecalledHeight> recalled_heights_;

    // What the foreseeing thread shares with the label: the texts waiting for it in the
    // order they will be asked, and the sizes it laid texts out to, the latest last.
    static constexpr std::size_t FORESEEN_TEXTS = 32;
    struct ForeseenSize {
        Laid laid;
        int text_width = 0;
        QSizeF size;
    };
    struct ForeseenText {
        Laid key;   // in the label's font, as a measure asks for it
        Laid laid;  // in the thread's own font
        int text_width = 0;
    };
    struct Foreseen {
        std::mutex mutex;
        std::deque<ForeseenText> waiting;
        std::vector<ForeseenSize> sizes;
    };
    // The size the thread laid `laid` out to at `text_width`; none when it has not, and
    // then the thread no longer will unless it has begun.
    std::optional<QSizeF> foreseen_size(const Laid &laid, int text_width) const;
    std::shared_ptr<Foreseen> foreseen_;
    // Its one thread stays while the label does: a new thread would load its fonts anew.
    std::unique_ptr<QThreadPool> foreseeing_;
};

class VeldranCompactActionPopup : public VeldranPopupWindow {
    Q_OBJECT

public:
    static constexpr int ACTION_BOTTOM_GAP = 25;

    explicit VeldranCompactActionPopup(const QString &title, QWidget *parent = nullptr);

    // Fixes a word-wrapped label at the height it needs at `width` (truncated, at least 1),
    // so the layout reserves what the label really shows. A label that answers no height
    // is left as it is.
    static void fit_wrapped_label(QLabel *label, double width);

    // A popup fixed at a width is as tall as its wrapped texts are at that width: the plain
    // hint measures them at a width of their own, and a long text lost its last lines.
    // Sizing it then asks its wrapped labels their heights for the column they were fitted
    // to, which they remember, rather than for another width.
    QSize sizeHint() const override;

protected:
    // A popup of a fixed width as tall as its wrapped texts are at that width; otherwise
    // the popup's own hint.
    QSize fixed_width_size_hint() const;
};
