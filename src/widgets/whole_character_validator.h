#pragma once

#include <QValidator>

// Keeps a line edit to whole characters. The toolkit's own length limit counts UTF-16
// units: a pasted emoji or historic Han character at the limit is cut in half, and its
// lone half is stored as "?"; and a limit of n characters refuses names of n such
// characters that a limit in code points takes. This one cuts what is typed or pasted
// at a character's edge, counting code points, as the toolkit cuts an insertion: the end
// of the inserted text goes.
class WholeCharacterValidator : public QValidator {
public:
    // `limit`: the most code points the field holds; negative: no limit beyond the field's
    // own, whose cuts are still mended.
    explicit WholeCharacterValidator(int limit, QObject *parent);

    State validate(QString &input, int &position) const override;

private:
    int limit_;
};
