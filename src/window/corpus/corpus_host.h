#pragma once

// What the corpus area needs of the rest of the window beyond the shared context: the form
// whose lists and layouts the sidebar shows, and the word list's result, which the words
// list shows a slice of.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class Ui_MainWindow;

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
};
