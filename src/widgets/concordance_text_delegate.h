#pragma once

// The text cells of the concordance results. A cell too narrow for its text keeps the part
// that matters: a left context loses characters at its left end, so the words just before
// the token stay in view; a source name loses its middle, so names that share a long
// beginning stay apart; every other cell loses its right end. The contexts and the source
// stay on one line, since a wrapped cell would show the start of its text again.

#include "widgets/single_layout_text_delegate.h"

class ConcordanceTextDelegate : public SingleLayoutTextDelegate {
    Q_OBJECT

public:
    static constexpr int LEFT_CONTEXT_COLUMN = 1;
    static constexpr int SOURCE_COLUMN = 4;

    using SingleLayoutTextDelegate::SingleLayoutTextDelegate;

    // How a cell of `column` is wrapped and elided, applied to an initialised option.
    static void shape_option(QStyleOptionViewItem *option, int column);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
