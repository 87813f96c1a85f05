#pragma once

// The corpus area: the sidebar's text, speaker and word lists with their filter fields and
// order rows, the merge groups of texts and of speakers, and the files dragged onto the
// window. Filtering hides rows and reordering
// moves items; neither touches the corpus, the items' data, the selection or the scope.
// The lists themselves, their rows and the corpus behind them belong to the window.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CorpusHost;
class QEvent;
class QGraphicsEffect;
class QMimeData;
class QPoint;
class QWidget;
class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ScopeLineEdit;
class Ui_MainWindow;
class WindowContext;

namespace veldran::sidebar {
enum class SidebarList;
}

class CorpusArea {
public:
    CorpusArea(WindowContext &context, CorpusHost &host);
    CorpusArea(const CorpusArea &) = delete;
    CorpusArea &operator=(const CorpusArea &) = delete;
    ~CorpusArea();

    // ---- Sidebar lists: filters and order ---------------------------------------------
    // Keyed by the list widget itself; the lists live as long as the window.

    // A filter field above each of the text files, speakers and words lists.
    void configure_sidebar_filters();
    // The order row beneath each filter field, with the lists' starting modes.
    void configure_sidebar_sort_controls();
    // Runs `fill`, which adds rows to `view`, with the list's reactions to new rows (the
    // filter, numbering, a reorder) run once at its end instead of once per row.
    void fill_sidebar_list(QListWidget *view, const std::function<void()> &fill);
    // Reorders the list into `mode`, keeping items, data, selection and current item:
    // true after a reorder, false for a mode the list does not offer, none when skipped.
    std::optional<bool> set_sidebar_sort_mode(QListWidget *view, const QString &mode);
    // Fills the words list with a new result's entries already in `mode`, as a refill and
    // a reorder into `mode` would leave it, with no reorder left to come: false, and the
    // list untouched, when no result stands behind the table to order by.
    bool show_new_words_in_order(QListWidget *view, const QString &mode);

    // The filter fields, order rows and "Change order" buttons in list order, for the
    // shell's layout, keyboard stops and themes.
    const QList<QPointer<ScopeLineEdit>> &filter_edits() const { return _sidebar_filter_edits; }
    const QList<QPointer<QFrame>> &sort_rows() const { return _sidebar_sort_rows; }
    const QList<QPointer<QAbstractButton>> &sort_buttons() const { return _sidebar_sort_buttons; }
    // The controls registered for one list; null for a list without them.
    ScopeLineEdit *filter_for(QListWidget *view) const;
    QPushButton *sort_button_for(QListWidget *view) const;
    QLabel *sort_label_for(QListWidget *view) const;
    // Puts these controls in place of what the set-up registered for `view`; a null
    // control leaves the list without one.
    void replace_list_controls(QListWidget *view, ScopeLineEdit *filter, QPushButton *sort_button, QLabel *sort_label);
    // The list's mode, `fallback` for a list without an order row.
    QString sort_mode(QListWidget *view, const QString &fallback) const;
    // Whether the list is being reordered now: its insertions and resets are no new content.
    bool sorting(QListWidget *view) const { return _sidebar_sorting_views.contains(view); }
    bool filling(QListWidget *view) const { return _sidebar_filling_views.contains(view); }
    // The number the list's next new item gets in the original order.
    std::int64_t next_original_index(QListWidget *view) const { return _sidebar_next_original_index.value(view, 0); }

    // ---- Merge groups ---------------------------------------------------------------------
    // Each group lives in one item of its group list, whose data roles are the truth and
    // whose text and tooltip are derived from them. Refusals are notices; every change of a
    // group goes through its item roles and ends with update_group_item_display.

    // A new group item at the end of `list_widget`. Without a kind the list decides; an
    // empty or missing identifier draws a new one.
    QListWidgetItem *add_merge_item(QListWidget *list_widget, const QStringList &members,
                                    const QString &name = QString(), const std::optional<QString> &kind = std::nullopt,
                                    const std::optional<QString> &group_id = std::nullopt);
    // The members as stored, or the quoted runs of the item's text for an item without them.
    static QStringList merge_item_members(const QListWidgetItem *item);
    static QString group_item_name(const QListWidgetItem *item);
    // "text" or "speaker": the stored kind, else the list's.
    QString group_item_kind(const QListWidgetItem *item) const;
    // The name with its count, or the member preview made unique (case-folded) among the
    // other items of the kind's list.
    QString merge_item_text(const QStringList &members, const QString &name = QString(),
                            const QString &kind = QStringLiteral("text"), const QListWidgetItem *item = nullptr) const;
    static QString compact_group_preview(const QStringList &members);
    static QString group_count_text(const QString &kind, int count);
    void update_group_item_display(QListWidgetItem *item);
    // Raises std::invalid_argument for a kind other than "text" or "speaker".
    bool create_group_from_selection(const QString &kind);
    // The first group of `list_widget` other than `exclude` with exactly these members, in
    // any order; null for none.
    QListWidgetItem *find_group_by_members(QListWidget *list_widget, const QStringList &members,
                                           const QListWidgetItem *exclude = nullptr) const;
    // Why a name cannot be used (over 80 code points, or a name of either list equal after
    // full case folding), or none; the empty name always can.
    std::optional<QString> validate_group_name(const QString &name, const QListWidgetItem *exclude = nullptr) const;
    // The Create Group action: a group of the showing sidebar tab's kind.
    void MERGE();
    void rename_group_item(QListWidgetItem *item);
    void edit_group_item(QListWidgetItem *item);
    // One question for all of `items`; the note follows the kind of the first.
    void delete_group_items(QListWidget *list, const QList<QListWidgetItem *> &items);
    void delete_merged_items();
    // Keeps members still in `available`, in their order; a group left empty goes.
    void retain_available_merge_members(QListWidget *list, const QStringList &available);
    // The group lists' wording, menus and double-click, and the Create Group action.
    void configure_group_controls();
    void refresh_create_group_action();

    // ---- The text file and speaker lists -----------------------------------------------

    // Renaming a text in place, and the two lists' context menus.
    // After one question, every text goes; an empty list asks nothing.
    void delete_all_texts();
    void configure_file_renaming();
    void configure_file_context_menu();
    void configure_speaker_code_controls();

    // ---- Files dragged onto the window ------------------------------------------------
    // A project anywhere opens it, transcripts on the text lists are imported, one
    // transcript on the Import editor is loaded there for review.

    // The classifications read the data alone: local, non-empty paths in their order
    // (repeats kept); transcripts and projects by their case-folded name suffix.
    static QStringList dropped_local_files(const QMimeData *mime_data);
    static QStringList dropped_supported_files(const QMimeData *mime_data);
    static QStringList dropped_project_files(const QMimeData *mime_data);
    // Registers the drop targets, their tooltips and the three overlays, replacing an
    // earlier registration.
    void configure_file_drop();
    void show_project_drop_overlay();
    void hide_project_drop_overlay();
    void show_corpus_drop_overlay(const QString &message = QStringLiteral("Drop to add to corpus"));
    void hide_corpus_drop_overlay();
    void show_import_editor_drop_overlay();
    void hide_import_editor_drop_overlay();
    // The drop rows of the window's event filter, in chain order, after the overlays'
    // geometry follow-ups: true when the event was consumed.
    bool filter_navigator_card_event(QObject *watched, QEvent *event);
    bool filter_import_editor_drop_event(QObject *watched, QEvent *event);
    bool filter_project_corpus_drop_event(QObject *watched, QEvent *event);
    // Delete or Backspace on the texts list while the texts page is up deletes the
    // selected texts, as the list's menu does.
    bool filter_text_file_delete(QObject *watched, QEvent *event);
    // Opens the one project of a drop; anything else dropped with it refuses the drop.
    bool open_dropped_project_files(const QStringList &local_paths);
    // A dropped transcript's text name and text, or the message that refuses it.
    struct EditorDropText {
        QString name;
        QString text;
        std::optional<QString> error;
    };
    // Files larger than this are refused before they are read.
    static constexpr qint64 IMPORT_EDITOR_DROP_SIZE_LIMIT = qint64(256) * 1024 * 1024;
    static EditorDropText prepare_import_editor_drop(const QString &path);
    bool populate_import_editor_from_file(const QString &path);
    // The overlays configure_file_drop made; each null without its card.
    struct DropOverlays {
        QPointer<QWidget> project_drop_overlay;
        QPointer<QWidget> corpus_drop_overlay;
        QPointer<QWidget> import_editor_drop_overlay;
    };
    const DropOverlays &drop_overlays() const { return _drop_overlays; }

private:
    veldran::sidebar::SidebarList sidebar_list_kind(const QListWidget *view) const;
    // Hides the rows of `target` whose text does not hold the field's query; nothing else.
    // Rows first to last only, when given (last < 0: to the end).
    void apply_sidebar_filter(QLineEdit *editor, QListWidget *target, int first = 0, int last = -1);
    // Numbers the items that have no original-order number yet; false without a list.
    // Rows first to last are those just added, when given.
    bool capture_sidebar_original_positions(QListWidget *view, int first = 0, int last = -1);
    // After the list was cleared: numbering restarts at 0, the mode stays.
    void reset_sidebar_order_tracking(QListWidget *view);
    // New items are numbered and, outside "original", take their place a turn later.
    void sidebar_rows_inserted(QListWidget *view, int first = 0, int last = -1);
    // The next mode of the list's cycle.
    void cycle_sidebar_sort_mode(QListWidget *view);
    // "Order: " and the name of the list's mode in its order row.
    void update_sidebar_sort_button(QListWidget *view);
    // The list's rows now in `mode`: its order row says so and its filter applies again.
    void settle_sidebar_sort_mode(QListWidget *view, const QString &mode);
    // The list's items back in `positions` order (of the items taken out), selection and
    // current item restored by text.
    // Whether the word list's sidebar already holds these rows, as a refill would make them.
    static bool sidebar_shows(const QListWidget *view,
                              const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries);
    void restore_sidebar_items(QListWidget *view, const std::vector<QListWidgetItem *> &items,
                               const QSet<QString> &selected_texts, const std::optional<QString> &current_text);

    void show_file_context_menu(const QPoint &position);
    void show_speaker_code_context_menu(const QPoint &position);
    void show_group_context_menu(QListWidget *list, const QPoint &position);
    // The source list (texts or speakers) or the group list of the showing sidebar tab;
    // null on any other tab.
    QListWidget *showing_sidebar_list(bool groups) const;
    // The search scope field and the active selection follow a renamed or edited group.
    void refresh_scope_after_group_change();
    // The members one per line, as written: a list that would read as markup is escaped.
    static QString group_tooltip(const QStringList &members);
    static void add_file_drop_target(QList<QPointer<QWidget>> &targets, QWidget *widget);

    WindowContext &_context;
    CorpusHost &_host;
    Ui_MainWindow &_form;

    // The "Change order" buttons, also found by these names.
    QPointer<QPushButton> sidebar_file_sort_button;
    QPointer<QPushButton> sidebar_speaker_sort_button;
    QPointer<QPushButton> sidebar_word_sort_button;
    QList<QPointer<ScopeLineEdit>> _sidebar_filter_edits;
    QHash<QListWidget *, QPointer<ScopeLineEdit>> _sidebar_filter_for_view;
    QList<QPointer<QFrame>> _sidebar_sort_rows;
    // Each a Tab stop of its own.
    QList<QPointer<QAbstractButton>> _sidebar_sort_buttons;
    QHash<QListWidget *, QPointer<QPushButton>> _sidebar_sort_button_for_view;
    QHash<QListWidget *, QPointer<QLabel>> _sidebar_sort_label_for_view;
    QHash<QListWidget *, QString> _sidebar_sort_state;
    QHash<QListWidget *, std::vector<std::pair<QString, QString>>> _sidebar_sort_cycle;
    QHash<QListWidget *, std::int64_t> _sidebar_next_original_index;
    // How many rows, from the top, had a number at the last numbering.
    QHash<QListWidget *, int> _sidebar_numbered_rows;
    QSet<QListWidget *> _sidebar_sorting_views;
    // The lists whose rows came while a project was restored: the reorder those rows wait
    // for is part of the restore, not a change of the project.
    QSet<QListWidget *> _sidebar_quiet_reorders;
    // The lists inside fill_sidebar_list, each with whether rows came meanwhile.
    QHash<QListWidget *, bool> _sidebar_filling_views;
    QList<QPointer<QWidget>> _import_editor_drop_targets;
    QList<QPointer<QWidget>> _project_drop_targets;
    QList<QPointer<QWidget>> _file_drop_targets;
    QPointer<QGraphicsEffect> _corpus_drop_blur_effect;
    DropOverlays _drop_overlays;
    // The context of every connection the area makes. The area goes before the window's
    // children do, and this with it, so the notices the lists' models send while they are
    // destroyed reach no handler.
    QObject _signal_scope;
};
