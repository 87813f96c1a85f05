#include "widgets/veldran_compact_action_popup.h"

#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QTextFrame>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

bool FittedWrapLabel::Measured::operator==(const Measured &other) const
{
    return width == other.width && margin == other.margin && indent == other.indent && contents == other.contents &&
           format == other.format && alignment == other.alignment && word_wrap == other.word_wrap &&
           text == other.text && font == other.font;
}

bool FittedWrapLabel::Laid::operator==(const Laid &other) const
{
    return alignment == other.alignment && text == other.text && font == other.font;
}

FittedWrapLabel::~FittedWrapLabel()
{
    // Its thread ends here, with the application still up for the fonts it let go of.
    if (foreseeing_) {
        {
            const std::lock_guard<std::mutex> lock(foreseen_->mutex);
            foreseen_->waiting.clear();
        }
        foreseeing_->clear();
        foreseeing_->waitForDone();
    }
}

int FittedWrapLabel::heightForWidth(int width) const
{
    // QLabel measures at least its minimum width: a label fixed at the width it was just
    // measured at asks for the same height.
    const int measured_width = minimumWidth() > 0 ? std::max(width, minimumWidth()) : width;
    Measured now{text(),       font(),      measured_width, margin(), indent(), contentsMargins(),
                 textFormat(), alignment(), wordWrap()};
    if (!measured_ || !(*measured_ == now)) {
        measured_within_ = false;
        if (measures_itself()) {
            height_ = size_for_width(width).height();
        } else if (measures_plain_text() && width >= 0) {
            // Everything else the measure reads: the minimum size it is widened to, the
            // frame an indent is taken from and the resolution the metrics are for.
            const QSize minimum = minimumSize();
            const int frame = frameWidth();
            const int dpi = logicalDpiY();
            const auto recalled =
                std::find_if(recalled_heights_.begin(), recalled_heights_.end(), [&](const RecalledHeight &entry) {
                    return entry.minimum_size == minimum && entry.frame_width == frame && entry.dpi == dpi &&
                           entry.measured == now;
                });
            if (recalled != recalled_heights_.end()) {
                height_ = recalled->height;
                measured_within_ = recalled->within;
            } else {
                const auto [size, within] = plain_size_for_width(width);
                height_ = size.height();
                measured_within_ = within;
                if (recalled_heights_.size() >= RECALLED_HEIGHTS) {
                    recalled_heights_.erase(recalled_heights_.begin());
                }
                recalled_heights_.push_back({now, minimum, frame, dpi, height_, measured_within_});
            }
        } else {
            height_ = QLabel::heightForWidth(width);
        }
        measured_ = std::move(now);
    }
    return height_;
}

bool FittedWrapLabel::fits_within(int width) const
{
    if (measures_plain_text()) {
        if (width < 0 || minimumWidth() > width) {
            return false;
        }
        (void)heightForWidth(width);
        return measured_within_;
    }
    if (!measures_itself()) {
        return false;
    }
    (void)heightForWidth(width);
    if (!document_ || laid_width_ != width) {
        (void)size_for_width(width);
    }
    return laid_within_;
}

bool FittedWrapLabel::is_fixed() const
{
    return minimumSize() == maximumSize() && minimumWidth() > 0 && minimumHeight() > 0;
}

bool FittedWrapLabel::measures_itself() const
{
    return wordWrap() && textFormat() == Qt::RichText && !text().isEmpty();
}

std::unique_ptr<QTextDocument> FittedWrapLabel::laid_document(const Laid &laid)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(laid.font);
    document->setHtml(laid.text);
    QTextOption option = document->defaultTextOption();
    option.setAlignment(Qt::Alignment(int(laid.alignment) | Qt::TextWordWrap));
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    return document;
}

int FittedWrapLabel::text_width_for(int width, const Extras &extra)
{
    return std::max(width - extra.horizontal - extra.contents.width(), 0);
}

QSize FittedWrapLabel::size_for_width(int width) const
{
    // As QLabel measures a text label with a document: its margin, indent and contents
    // margins around the document's size, at least the label's minimum size.
    const Qt::Alignment align = alignment();
    Laid now{text(), font(), align};
    if (minimumWidth() > 0) {
        width = std::max(width, minimumWidth());
    }
    const Extras extra = extras(int(align));
    const bool laid_here = document_ && laid_ && *laid_ == now;
    std::optional<QSizeF> foreseen;
    if (!laid_here && width >= 0) {
        foreseen = foreseen_size(now, text_width_for(width, extra));
    }
    QSizeF laid;
    if (foreseen) {
        laid = *foreseen;
        laid_within_ = laid.width() <= text_width_for(width, extra);
    } else {
        if (!laid_here) {
            laid_width_ = -1;
            document_ = laid_document(now);
            laid_ = std::move(now);
        }
        if (width >= 0) {
            document_->setTextWidth(text_width_for(width, extra));
        } else {
            document_->adjustSize();
        }
        laid = document_->size();
        laid_within_ = width >= 0 && laid.width() <= document_->textWidth();
    }
    laid_width_ = width;
    const QSize contents(qCeil(laid.width()) + extra.horizontal, qCeil(laid.height()) + extra.vertical);
    return (contents + extra.contents).expandedTo(minimumSize());
}

std::optional<QSizeF> FittedWrapLabel::foreseen_size(const Laid &laid, int text_width) const
{
    if (!foreseen_) {
        return std::nullopt;
    }
    Foreseen &store = *foreseen_;
    const std::lock_guard<std::mutex> lock(store.mutex);
    for (auto entry = store.sizes.rbegin(); entry != store.sizes.rend(); ++entry) {
        if (entry->text_width == text_width && entry->laid == laid) {
            return entry->size;
        }
    }
    // Not laid out yet: the label lays it out itself, and the thread is spared it unless it
    // has begun. It is not waited for: on a machine with few cores the thread may be
    // preempted halfway, and the label's window would wait a whole turn of the scheduler.
    const auto is_asked = [&](const ForeseenText &text) { return text.text_width == text_width && text.key == laid; };
    store.waiting.erase(std::remove_if(store.waiting.begin(), store.waiting.end(), is_asked), store.waiting.end());
    return std::nullopt;
}

void FittedWrapLabel::foresee(const QStringList &texts, int width)
{
    if (!wordWrap() || textFormat() != Qt::RichText || width < 0) {
        return;
    }
    const Qt::Alignment align = alignment();
    if (minimumWidth() > 0) {
        width = std::max(width, minimumWidth());
    }
    const int text_width = text_width_for(width, extras(int(align)));
    // The thread lays out with a font of its own: one shared with the label's would have
    // each thread drop the fonts the other loaded for it.
    QFont own = font();
    const uint resolved = own.resolve();
    own.resolve(QFont::AllPropertiesResolved);
    QFont shared_with_label = font();
    shared_with_label.resolve(0);
    own = own.resolve(shared_with_label);
    own.resolve(resolved);
    if (!foreseen_) {
        foreseen_ = std::make_shared<Foreseen>();
        foreseeing_ = std::make_unique<QThreadPool>();
        foreseeing_->setMaxThreadCount(1);
        foreseeing_->setExpiryTimeout(-1);
    }
    {
        const std::lock_guard<std::mutex> lock(foreseen_->mutex);
        for (const QString &text : texts) {
            if (!text.isEmpty()) {
                foreseen_->waiting.push_back({Laid{text, font(), align}, Laid{text, own, align}, text_width});
            }
        }
    }
    // One task for them all, in the order they will be asked: one wake of the thread.
    foreseeing_->start([store = foreseen_] {
        for (;;) {
            ForeseenText next;
            {
                const std::lock_guard<std::mutex> lock(store->mutex);
                if (store->waiting.empty()) {
                    return;
                }
                next = std::move(store->waiting.front());
                store->waiting.pop_front();
            }
            // A text the thread cannot lay out (no memory left) is left to the label, which
            // meets the failure itself.
            std::optional<QSizeF> size;
            try {
                const std::unique_ptr<QTextDocument> document = laid_document(next.laid);
                document->setTextWidth(next.text_width);
                size = document->size();
            } catch (...) {
            }
            {
                const std::lock_guard<std::mutex> lock(store->mutex);
                if (size) {
                    if (store->sizes.size() >= FORESEEN_TEXTS) {
                        store->sizes.erase(store->sizes.begin());
                    }
                    store->sizes.push_back({std::move(next.key), next.text_width, *size});
                } else {
                    store->waiting.clear();
                }
            }
            if (!size) {
                return;
            }
        }
    });
}

FittedWrapLabel::Extras FittedWrapLabel::extras(int align) const
{
    const QMargins margins = contentsMargins();
    Extras extra{2 * margin(), 2 * margin(), QSize(margins.left() + margins.right(), margins.top() + margins.bottom())};
    int shift = indent();
    if (shift < 0 && frameWidth() != 0) {
        shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) - margin() * 2;
    }
    if (shift > 0) {
        if ((align & Qt::AlignLeft) || (align & Qt::AlignRight)) {
            extra.horizontal += shift;
        }
        if ((align & Qt::AlignTop) || (align & Qt::AlignBottom)) {
            extra.vertical += shift;
        }
    }
    return extra;
}

bool FittedWrapLabel::measures_plain_text() const
{
    // A selectable label lays its text out on a document and a buddy's shortcut changes
    // the text measured: QLabel measures either differently.
    return wordWrap() && textFormat() == Qt::PlainText && !text().isEmpty() && buddy() == nullptr &&
           (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) == 0;
}

std::pair<QSize, bool> FittedWrapLabel::plain_size_for_width(int width) const
{
    // As QLabel measures plain text at a width: the font's bounding box of the wrapped text
    // within the width left by margin, indent and contents margins.
    if (minimumWidth() > 0) {
        width = std::max(width, minimumWidth());
    }
    const QString shown = text();
    // QLabel expands tabs in every text it measures.
    const int align = int(QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                                  QFlag(int(alignment()) | Qt::TextWordWrap | Qt::TextExpandTabs)));
    const Extras extra = extras(align);
    const int flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const int available = width - extra.horizontal - extra.contents.width();
    const QRect box = fontMetrics().boundingRect(0, 0, available, 2000, flags, shown);
    const QSize contents(box.width() + extra.horizontal, box.height() + extra.vertical);
    return {(contents + extra.contents).expandedTo(minimumSize()), box.width() <= available};
}

void FittedWrapLabel::update_hints() const
{
    ensurePolished();
    // QLabel measures its hints again only when one of these changes, not when the label's
    // minimum size does, though the hints include it.
    Measured now{text(), font(), 0, margin(), indent(), contentsMargins(), textFormat(), alignment(), wordWrap()};
    if (hinted_ && *hinted_ == now && hinted_policy_ == sizePolicy()) {
        return;
    }
    if (measures_itself()) {
        size_hint_ = size_for_width(-1);
        QSize minimum(size_for_width(0).width(), size_for_width(QWIDGETSIZE_MAX).height());
        if (size_hint_.height() < minimum.height()) {
            minimum.setHeight(size_hint_.height());
        }
        minimum_size_hint_ = minimum;
    } else {
        // A plain text that comes back, as a question's information alternating between a
        // few wordings, answers what QLabel measured for it in the same state: the hints
        // depend on nothing else.
        const auto same_state = [&](const RecalledHints &recalled) {
            return recalled.policy == sizePolicy() && recalled.minimum_size == minimumSize() &&
                   recalled.measured == now;
        };
        const auto found = std::find_if(recalled_.begin(), recalled_.end(), same_state);
        if (found != recalled_.end()) {
            size_hint_ = found->size_hint;
            minimum_size_hint_ = found->minimum_size_hint;
        } else {
            // The label's own hints are measured afresh: one of the fields above changed.
            minimum_size_hint_ = QLabel::minimumSizeHint();
            size_hint_ = QLabel::sizeHint();
            if (recalled_.size() >= RECALLED_TEXTS) {
                recalled_.erase(recalled_.begin());
            }
            recalled_.push_back({now, sizePolicy(), minimumSize(), size_hint_, minimum_size_hint_});
        }
    }
    hinted_ = std::move(now);
    hinted_policy_ = sizePolicy();
}

bool FittedWrapLabel::recalls_hints() const { return wordWrap() && textFormat() == Qt::PlainText; }

QSize FittedWrapLabel::sizeHint() const
{
    // A label fixed in both directions lays out at its size whatever it hints; measuring
    // a new text's hints took more layouts than all else a question shows.
    if (is_fixed()) {
        return minimumSize();
    }
    if (!measures_itself() && !recalls_hints()) {
        return QLabel::sizeHint();
    }
    update_hints();
    return size_hint_;
}

QSize FittedWrapLabel::minimumSizeHint() const
{
    if (is_fixed()) {
        return minimumSize();
    }
    if (!measures_itself() && !recalls_hints()) {
        return QLabel::minimumSizeHint();
    }
    update_hints();
    return minimum_size_hint_;
}

VeldranCompactActionPopup::VeldranCompactActionPopup(const QString &title, QWidget *parent)
    : VeldranPopupWindow(title, parent)
{
    const QMargins body = body_layout->contentsMargins();
    const int outer_bottom = layout()->contentsMargins().bottom();
    body_layout->setContentsMargins(body.left(), body.top(), body.right(),
                                    std::max(0, ACTION_BOTTOM_GAP - outer_bottom));
}

QSize VeldranCompactActionPopup::fixed_width_size_hint() const
{
    const QLayout *outer = layout();
    if (minimumWidth() != maximumWidth() || outer == nullptr || !outer->hasHeightForWidth()) {
        return VeldranPopupWindow::sizeHint();
    }
    return {minimumWidth(), outer->totalHeightForWidth(minimumWidth())};
}

QSize VeldranCompactActionPopup::sizeHint() const { return fixed_width_size_hint(); }

void VeldranCompactActionPopup::fit_wrapped_label(QLabel *label, double width)
{
    if (label == nullptr) {
        return;
    }
    const double whole = std::isnan(width) ? 1.0 : std::clamp(std::trunc(width), 1.0, 1.0e6);
    const int height = label->heightForWidth(static_cast<int>(whole));
    if (height > 0) {
        label->setFixedHeight(height);
    }
}
