#pragma once

// What to do with an imported transcript that duplicates a corpus text: replace it,
// import under another name, or cancel.

#include "widgets/veldran_decision_prompt.h"

class VeldranDuplicateTextPrompt : public VeldranDecisionPrompt {
    Q_OBJECT

public:
    static inline const QString REPLACE = QStringLiteral("replace");
    static inline const QString RENAME = QStringLiteral("rename");
    static inline const QString CANCEL = QStringLiteral("cancel");

    explicit VeldranDuplicateTextPrompt(const QString &reason, QWidget *parent = nullptr);

    // Asks about another text, as if built with its reason.
    void set_reason(const QString &reason);

    QPushButton *replace_button = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *rename_button = nullptr;
};
