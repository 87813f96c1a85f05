#pragma once

// Pieces the result cards of the Word List, Sequences and Statistics pages share: the
// transparent rules row under a card's actions and the running time beside them; and the
// pager row the concordance's results and the clipboard's card share.

#include "base/python_number.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace veldran::window {

// A transparent row 38 px high, opened by a caption; the caller appends the rest.
inline std::pair<QFrame *, QHBoxLayout *> new_card_rules_row(QWidget *card, const QString &object_name,
                                                             const QString &caption, const QString &caption_name)
{
    auto *row = new QFrame(card);
    row->setObjectName(object_name);
    row->setAutoFillBackground(false);
    row->setAttribute(Qt::WA_TranslucentBackground, true);
    row->setFixedHeight(38);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(9, 3, 9, 5);
    layout->setSpacing(7);
    auto *label = new QLabel(caption, row);
    label->setObjectName(caption_name);
    layout->addWidget(label);
    return {row, layout};
}

// The pager row under a results table, 34 px high, styled as the concordance's pager; the
// caller adds its buttons and labels.
inline std::pair<QFrame *, QHBoxLayout *> new_results_pager(QWidget *card)
{
    auto *pager = new QFrame(card);
    pager->setObjectName(QStringLiteral("calmConcordancePager"));
    pager->setAttribute(Qt::WA_StyledBackground, true);
    pager->setFixedHeight(34);
    auto *layout = new QHBoxLayout(pager);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(8);
    return {pager, layout};
}

// The seconds since `started_at` (never negative), kept in `last` and shown on `label`;
// no value while nothing runs.
inline std::optional<double> show_elapsed_time(const std::optional<double> &started_at, double now,
                                               std::optional<double> &last, QLabel *label)
{
    if (!started_at) {
        return std::nullopt;
    }
    const double elapsed = std::max(0.0, now - *started_at);
    last = elapsed;
    if (label != nullptr) {
        label->setText(QStringLiteral("Time: ") + QString::fromStdString(veldran::py::format_fixed(elapsed, 2)) +
                       QStringLiteral(" seconds"));
    }
    return elapsed;
}

}  // namespace veldran::window
