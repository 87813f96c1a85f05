#pragma once

// What the corpus area needs of the rest of the window beyond the shared context: the form
// whose lists and layouts the sidebar shows, the word list's result, which the words list
// shows a slice of, the cards files are dropped on, the look of the drop overlays, and the
// import and the open a drop starts.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QWidget;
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
};
