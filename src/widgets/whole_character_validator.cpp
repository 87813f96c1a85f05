/*
 * Mends the field's text in place and always answers Acceptable, so an edit is repaired, never
 * refused. Lone surrogates go first, because the count and the cuts that follow work on whole
 * pairs.
 */
#include "widgets/whole_character_validator.h"

#include <algorithm>

WholeCharacterValidator::WholeCharacterValidator(int limit, QObject *parent) : QValidator(parent), limit_(limit) {}

QValidator::State WholeCharacterValidator::validate(QString &input, int &position) const
{
    // A half of a pair on its own: what a cut in UTF-16 units leaves.
    for (int i = 0; i < input.size();) {
        const QChar c = input.at(i);
        const bool paired = c.isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate();
        if (paired) {
            i += 2;
        } else if (c.isSurrogate()) {
            input.remove(i, 1);
            if (position > i) {
                --position;
            }
        } else {
            ++i;
        }
    }
    if (limit_ < 0) {
        return Acceptable;
    }
    int excess = static_cast<int>(input.toUcs4().size()) - limit_;
    if (excess <= 0) {
        return Acceptable;
    }
    // The characters just before the cursor are the end of what was inserted.
    int end = std::min(std::max(position, 0), static_cast<int>(input.size()));
    int start = end;
    // With a limit of 5, "abcXYde" and the cursor at 5, the excess of 2 moves start back to 3;
    // "abcde" remains, with the cursor at 3.
    while (excess > 0 && start > 0) {
        start -= start >= 2 && input.at(start - 1).isLowSurrogate() && input.at(start - 2).isHighSurrogate() ? 2 : 1;
        --excess;
    }
    input.remove(start, end - start);
    position = start;
    // Runs when fewer characters stood before the cursor than are in excess; the rest goes from
    // the end of the text.
    while (excess > 0 && !input.isEmpty()) {
        const int size = static_cast<int>(input.size());
        input.chop(size >= 2 && input.at(size - 1).isLowSurrogate() && input.at(size - 2).isHighSurrogate() ? 2 : 1);
        --excess;
    }
    position = std::min(position, static_cast<int>(input.size()));
    return Acceptable;
}
