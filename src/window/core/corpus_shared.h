#pragma once

// What the corpus/ folder shares with the window's other areas: the state they read and
// the operations they call. The code lives in that folder and reaches the rest of the
// window through `_window`; other areas include this header, never the folder's own.

#include "window/core/main_window.h"
#include "window/core/window_part.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class ScopeLineEdit;

class Main::CorpusShared : public WindowPart {
public:
    using WindowPart::WindowPart;

    static QStringList merge_item_members(const QListWidgetItem *item);
    static QString group_item_name(const QListWidgetItem *item);
    QString group_item_kind(const QListWidgetItem *item) const;
    void update_group_item_display(QListWidgetItem *item);
    void retain_available_merge_members(QListWidget *list, const QStringList &available);
    void fill_sidebar_list(QListWidget *view, const std::function<void()> &fill);
    std::optional<bool> set_sidebar_sort_mode(QListWidget *view, const QString &mode);
    bool show_new_words_in_order(QListWidget *view, const QString &mode);
    const QList<QPointer<ScopeLineEdit>> &sidebar_filter_edits() const;
    const QList<QPointer<QFrame>> &sidebar_sort_rows() const;
    const QList<QPointer<QAbstractButton>> &sidebar_sort_buttons() const;
    ScopeLineEdit *sidebar_filter_for(QListWidget *view) const;
    QPushButton *sidebar_sort_button_for(QListWidget *view) const;
    QLabel *sidebar_sort_label_for(QListWidget *view) const;
    QString sidebar_sort_mode(QListWidget *view, const QString &fallback) const;
    bool sidebar_list_sorting(QListWidget *view) const;
    bool sidebar_list_filling(QListWidget *view) const;
    // The first WORD_LIST_SIDEBAR_LIMIT words the word list table shows, in the mode's
    // order of the whole result; none while no word list result stands behind the table.
    std::optional<std::vector<SidebarWordEntry>> word_list_sidebar_entries_for_mode(const QString &mode) const;
    // Forgets the scopes and the last search request that may name texts no longer in
    // the corpus, and disables the context buttons that would rerun that search.
    void forget_corpus_selections();
};
