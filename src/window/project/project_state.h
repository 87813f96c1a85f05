#pragma once

// The workspace state a project stores: one ordered table of entries, each with how it is
// read from the window and how a stored value goes back, applied in two stages around the
// clipboard's restore. The entries reach controls of every workspace, so the table reads
// the window itself; what it keeps for controls not built yet is the project area's.

#include "window/core/main_window.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class Main::ProjectState {
public:
    struct RestoreContext {
        AnalysisScope scope = default_active_analysis_scope();
    };
    // One entry of the workspace state: how it is read and how a stored value goes back.
    struct ProjectStateEntry {
        using Apply = std::function<void(Main &window, const veldran::ordered_json &state, RestoreContext &context)>;
        const char *key = nullptr;
        // None, or no value read: the control below, else the value kept for it.
        std::function<std::optional<veldran::ordered_json>(Main &window)> read;
        veldran::ordered_json initial;
        // When it is applied: first stage below SECOND_STAGE_STEP; 0 never.
        int step = 0;
        Apply apply;
        // The check box, spin box or text field the entry reads and sets; null while the
        // feature that builds it has not.
        std::function<QWidget *(Main &window)> control = nullptr;
        std::int64_t minimum = 0;
        std::int64_t maximum = 0;
    };
    static constexpr int SECOND_STAGE_STEP = 100;

    // The entries in the order the project stores them.
    static const std::vector<ProjectStateEntry> &project_state_entries();
    static const ProjectStateEntry &project_state_entry(const char *key);
    static const veldran::ordered_json &state_entry(const veldran::ordered_json &state, const char *key);

    // Values of entries whose control is not built, by key; missing: the entry's initial value.
    static veldran::ordered_json carried_state(Main &window, const char *key);
    static void carry_state(Main &window, const char *key, veldran::ordered_json value);
    static void reset_carried_state(Main &window, std::initializer_list<const char *> keys);
    // Every entry but the given ones goes back to what a new window holds, by the steps that
    // restore it from a project; the values kept for controls not built yet go first.
    static void apply_initial_state(Main &window, std::initializer_list<const char *> except);
    static QWidget *entry_control(Main &window, const ProjectStateEntry &entry);
    static void set_checked_entry(Main &window, const char *key, bool checked);
    static void set_spin_entry(Main &window, const char *key, std::int64_t value);
    static void set_text_entry(Main &window, const char *key, const QString &text);

    // The workspace state's entries in their order.
    static veldran::ordered_json collect(Main &window);
    static void apply(Main &window, const veldran::ordered_json &state, bool second_stage, RestoreContext &context);

private:
    // The entries a stage applies, but the given ones, in the order they are applied.
    static std::vector<const ProjectStateEntry *> ordered_steps(bool second_stage,
                                                                std::initializer_list<const char *> except);
    static AnalysisScope choose_restored_scope(Main &window, const veldran::ordered_json &state);
    static AnalysisScope legacy_scope(Main &window, const veldran::ordered_json &state);
    // Selects the named items of a sidebar list and gives the scope they make.
    static AnalysisScope scope_of_list_selection(Main &window, QListWidget *list, const QStringList &names);
};
