#pragma once

// "Clear Local Research Data": the user chooses which disposable local data to remove.
// The prompt removes nothing; it finishes with the chosen category keys in table order,
// or none on Cancel, Escape or closing.

#include "base/ordered_map.h"
#include "widgets/veldran_compact_action_popup.h"

#include <QStringList>

class VeldranSettingsCheckBox;

class VeldranLocalResearchDataPrompt : public VeldranCompactActionPopup {
    Q_OBJECT

public:
    static inline const QString ANALYSIS_CACHE = QStringLiteral("analysis_cache");
    static inline const QString RECOVERY_COPIES = QStringLiteral("recovery_copies");
    static inline const QString RECENT_HISTORY = QStringLiteral("recent_history");
    static inline const QString TEMPORARY_FILES = QStringLiteral("temporary_files");
    static inline const QString CRASH_DIAGNOSTICS = QStringLiteral("crash_diagnostics");
    static constexpr int WIDTH = 620;

    explicit VeldranLocalResearchDataPrompt(QWidget *parent = nullptr);

    // The checked keys, in the order of the check boxes.
    QStringList selected_categories() const;
    // Clear Data is enabled exactly while a category is checked.
    void refresh_clear_button();
    // Finishes with the checked keys; with none checked the prompt stays open.
    void accept_selection();
    void update_wrapped_label_heights();

    QList<QPushButton *> action_buttons() const override;
    QPushButton *default_button() const override;
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    QLabel *warning_icon = nullptr;
    QLabel *intro_label = nullptr;
    veldran::OrderedMap<QString, VeldranSettingsCheckBox *> option_checkboxes;
    QLabel *protection_label = nullptr;
    QLabel *recovery_warning_label = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *clear_button = nullptr;
};
