#pragma once

// Result values of the prompts as dictionary keys. A prompt maps each result to its
// button the way a dictionary would: true, 1 and 1.0 are one key, "1" is another, and
// none is a key of its own. Qt 5's QVariant::operator== converts between types ("1" == 1)
// and cannot serve.

#include "base/ordered_map.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstddef>

class QPushButton;

namespace veldran::widgets {

struct ResultKeyHash {
    std::size_t operator()(const QVariant &value) const;
};

struct ResultKeyEqual {
    bool operator()(const QVariant &a, const QVariant &b) const;
};

// Whether two result values are the same dictionary key.
inline bool same_result(const QVariant &a, const QVariant &b) { return ResultKeyEqual()(a, b); }

}  // namespace veldran::widgets

// One choice of a prompt: the button's text and the result it stands for.
using PromptAction = QPair<QString, QVariant>;
using PromptActions = QVector<PromptAction>;
using ButtonsByResult =
    veldran::OrderedMap<QVariant, QPushButton *, veldran::widgets::ResultKeyHash, veldran::widgets::ResultKeyEqual>;
