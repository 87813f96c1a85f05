#pragma once

// What the corpus area needs of the rest of the window beyond the shared context: the form
// whose lists and layouts the sidebar shows, the word list's result, which the words list
// shows a slice of, the cards files are dropped on, the look of the drop overlays, the
// import and the open a drop starts, the window's prompts and menus, the search scope that
// follows the groups, and the commands the text and speaker lists' menus run.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;
class QWidget;
class VeldranPopupWindow;
class Ui_MainWindow;

// The shell's cards that take drops; each null while the shell has not made it.
struct CorpusDropCards {
    QWidget *navigator_card = nullptr;
    QWidget *import_editor_card = nullptr;
    QWidget *import_toolbar = nullptr;
    QWidget *import_footer = nullptr;
};

class CorpusHost {
public:
    using SidebarWordEntry = std::pair<QString, std::int64_t>;

    CorpusHost() = default;
    CorpusHost(const CorpusHost &) = delete;
    CorpusHost &operator=(const CorpusHost &) = delete;
    virtual ~CorpusHost();

    // The window's generated form: the sidebar's lists and the layouts they sit in.
    virtual Ui_MainWindow &corpus_form() = 0;
    // The first words of the word list result in the order of `mode`; none while no
    // result stands behind the word list table.
    virtual std::optional<std::vector<SidebarWordEntry>> word_list_sidebar_entries(const QString &mode) const = 0;
    // Refills the words list with `entries`, in their order.
    virtual void refresh_word_list_sidebar(
        const std::vector<std::pair<QString, std::optional<std::int64_t>>> &entries) = 0;

    virtual CorpusDropCards corpus_drop_cards() const = 0;
    // Whether the window shows its light look, and its accent, for the overlays.
    virtual bool corpus_drop_light_appearance() const = 0;
    virtual QColor corpus_drop_accent() const = 0;
    // Dropped transcripts take the path of "Add files", a dropped project that of "Open".
    virtual bool import_dropped_files(const QStringList &paths) = 0;
    virtual bool open_dropped_project(const QString &path) = 0;

    // The window's status notice.
    virtual void show_corpus_status(const QString &message) = 0;
    // A yes-or-no question, no by default: true for yes.
    virtual bool confirm_corpus_change(const QString &title, const QString &text) = 0;
    // The text the user entered, none when the prompt was cancelled.
    virtual std::optional<QString> ask_corpus_text(const QString &title, const QString &prompt,
                                                   const QString &text) = 0;
    // Runs the popup over the window; its answer.
    virtual QVariant run_corpus_popup(VeldranPopupWindow *popup) = 0;
    // A menu in the window's look, and the entry chosen of it at `position` (null for none).
    virtual QMenu *create_corpus_menu(QWidget *parent) = 0;
    virtual QAction *exec_corpus_menu(QMenu *menu, const QPoint &position) = 0;
    // The items of `list` become the active selection.
    virtual void set_active_selection_from_list(QListWidget *list) = 0;
    // The search scope field and the active selection follow the groups.
    virtual void refresh_search_scope() = 0;

    // The commands of the text list's menu that act on the selected text.
    enum class TextCommand {
        open_in_transcript,
        text_information,
        check_formatting,
        edit_transcript,
        replace_text,
        export_transcript,
        undo_last_change,
    };
    virtual void run_text_command(TextCommand command) = 0;
    // Whether the text has a change to undo.
    virtual bool has_transcript_undo(const QString &name) const = 0;
    // The item's edited name renames the text throughout the corpus.
    virtual void rename_corpus_file(QListWidgetItem *item) = 0;
    virtual void prompt_rename_speaker_code(QListWidgetItem *item) = 0;
    virtual void delete_selected_texts() = 0;
    // Every text goes: the workspace back to an empty project.
    virtual void clear_all_corpus_data() = 0;
    // Whether changes made now are a project being restored rather than the user's work, and
    // a way to make the changes that follow from such a restore later without marking the
    // project changed.
    virtual bool project_tracking_suspended() const = 0;
    virtual void set_project_tracking_suspended(bool suspended) = 0;
};
