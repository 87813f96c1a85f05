#pragma once

// The chooser of the two corpus scopes, A and B, whose word lists are compared. It
// finishes with true when two different positions are chosen, false otherwise; the caller
// reads the pair with `selected_scopes` right after the run.

#include "widgets/veldran_compact_action_popup.h"

#include <QPair>
#include <QVariant>
#include <QVector>

class QComboBox;

class WordListComparisonPopup : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    static constexpr int WIDTH = 470;
    using ScopeEntry = QPair<QString, QVariant>;

    explicit WordListComparisonPopup(const QVector<ScopeEntry> &scope_entries, int ngram_size = 1,
                                     QWidget *parent = nullptr);

    // The scope values of the two current items; none for a list without one.
    QPair<QVariant, QVariant> selected_scopes() const;
    // Finishes with true for two different positions, else shows why and stays open.
    void accept_comparison();

    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QLabel *explanation_label = nullptr;
    QComboBox *scope_a_combo = nullptr;
    QComboBox *scope_b_combo = nullptr;
    QLabel *validation_label = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *compare_button = nullptr;
};
