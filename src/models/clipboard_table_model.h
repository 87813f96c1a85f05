#pragma once

// The clipboard of collected concordance lines. Its rows live in a private SQLite file in
// the temporary folder (created exclusively, mode 0600, write-ahead log) and the model
// holds one page of them; a 4096-row window serves reads by global row. A clipboard saved
// in a project file is paged straight from that file until the first change copies it in.
// Saves read a point-in-time snapshot through a second connection.

#include "models/clipboard_record.h"
#include "storage/project_clipboard_rows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStandardItem>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace veldran::models {

class ClipboardTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static const QStringList HEADERS;
    static constexpr int EXPORT_BLOCK_ROWS = 4096;
    static constexpr int PROJECT_SIZE_SAMPLE_ROWS = 1000;

    // Deletes one file; 0 on success, else the errno value.
    using FileRemover = std::function<int(const QString &path)>;

    explicit ClipboardTableModel(int page_size = 0, QObject *parent = nullptr);
    ~ClipboardTableModel() override;

    // ---- the plain Qt surface
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setHorizontalHeaderLabels(const QStringList &labels);
    void set_appearance(const QColor &text_colour, const QColor &token_colour);

    std::int64_t total_row_count() const { return total_; }
    std::int64_t estimated_bytes() const { return estimated_bytes_; }
    const QString &database_path() const { return database_path_; }
    bool is_paging_project_rows() const { return project_rows_ != nullptr; }
    // The project file the rows are paged from; empty when they are the store's own.
    QString paged_project_path() const { return project_rows_ ? project_rows_->path() : QString(); }
    // Whether the file the rows are paged from is still where it was, unchanged.
    bool paged_project_in_place() const { return !project_rows_ || project_rows_->in_place(); }
    bool bulk_active() const { return bulk_active_; }

    // ---- pages and rows by global position
    int page_size() const { return page_size_; }
    int page_index() const { return page_index_; }
    int page_count() const;
    std::pair<std::int64_t, std::int64_t> page_bounds() const;
    std::int64_t global_row_for_view(int view_row) const;
    bool set_page_index(std::int64_t page_index);
    const StoredClipboardRow *_record_at(std::int64_t global_row);
    QVariant result_data(std::int64_t global_row, int column, int role = Qt::DisplayRole);
    QStringList result_csv_values(std::int64_t global_row, int column_count);
    std::unique_ptr<QStandardItem> item(int view_row, int column) const;
    // How many times the window was filled (each fill is one query).
    int window_fill_count() const { return window_fills_; }

    // ---- whole-store changes
    void refresh();
    void reset_storage();
    void release_storage();
    bool use_project_rows(const std::shared_ptr<storage::ClipboardRows> &rows);
    // After a save of the paged rows to `saved_path` (`written` being iter_project_rows'
    // handle or the list read from the paged rows), the paging follows the new file, so the
    // opened one may go.
    bool follow_saved_project(const storage::ClipboardRows &written, const QString &saved_path);
    std::shared_ptr<storage::ClipboardRows> iter_project_rows() const;

    // ---- editing
    void begin_bulk_add();
    std::int64_t append_records(const std::vector<ClipboardInput> &records, bool commit = true);
    void finish_bulk_add(bool commit = true);
    std::int64_t remove_matching_text(int column, const QString &value, bool casefold = false);
    std::int64_t bulk_replace_text(int column, const QString &old_value, const QString &new_value,
                                   bool casefold = false);
    std::int64_t remove_view_rows(const std::vector<int> &rows);
    bool removeRow(int row, const QModelIndex &parent = QModelIndex());
    // One row of item-model items; the items stay the caller's.
    std::int64_t appendRow(const QList<QStandardItem *> &items);
    void clear();

    // ---- saved rows of a project file
    static std::vector<std::pair<std::int64_t, std::string>> _iter_project_json_rows(
        const storage::ProjectClipboardRows &rows, std::int64_t start = 0,
        std::optional<std::int64_t> limit = std::nullopt);
    static ordered_json _project_row_values(const ordered_json &row);
    static bool _project_rows_use_current_columns(const storage::ProjectClipboardRows &rows);
    void _materialize_project_rows();
    // The two copies behind it, for callers that choose one: inside SQLite (current form
    // only) and row by row (every form). Neither refreshes the model.
    void _materialize_current_project_rows(const storage::ProjectClipboardRows &rows);
    void _materialize_project_rows_one_by_one(const storage::ProjectClipboardRows &rows);
    std::vector<StoredClipboardRow> _project_page(std::int64_t start, std::int64_t limit) const;

    // ---- files of replaced stores
    const QStringList &obsolete_paths() const { return obsolete_paths_; }
    void _cleanup_obsolete_paths();
    void set_file_remover(FileRemover remover) { file_remover_ = std::move(remover); }
    // Where later stores are made; empty means this user's private folder in the system's
    // temporary folder.
    void set_store_folder(const QString &folder) { store_folder_ = folder; }

signals:
    void pageStateChanged();
    void contentChanged();

private:
    struct Store;
    class ResetGuard;

    std::unique_ptr<Store> _open_new_storage() const;
    std::unique_ptr<Store> _open_store_in(const QString &folder) const;
    void _load_page();
    std::vector<StoredClipboardRow> store_rows(std::int64_t offset, std::int64_t limit) const;
    // The rows from `offset` on, from the saved project's file while paging it, else from
    // the store.
    std::vector<StoredClipboardRow> rows_at(std::int64_t offset, std::int64_t limit) const;
    void insert_records(const std::vector<ClipboardRecord> &records);
    void delete_ids(const std::vector<std::int64_t> &ids);
    void begin_if_idle();
    void commit();
    void rollback_quietly() noexcept;
    void drop_window();
    void queue_obsolete(const QString &path);
    void remove_queued_paths(bool release);

    int page_size_;
    int page_index_ = 0;
    std::vector<StoredClipboardRow> page_rows_;
    std::int64_t total_ = 0;
    std::int64_t estimated_bytes_ = 0;
    QColor text_colour_;
    QColor token_colour_;
    QFont token_font_;
    std::int64_t export_cache_start_ = -1;
    std::vector<StoredClipboardRow> export_cache_;
    QStringList obsolete_paths_;
    bool bulk_active_ = false;
    std::int64_t bulk_start_total_ = 0;
    std::shared_ptr<storage::ProjectClipboardRows> project_rows_;
    QString database_path_;
    std::unique_ptr<Database> connection_;
    FileRemover file_remover_;
    QString store_folder_;
    int window_fills_ = 0;
};

// A point-in-time view of a clipboard store for a save on another thread: its own
// connection inside one read transaction, so every pass yields the rows of the moment it
// was made, in the current saved form. While it is open its store file is not deleted.
class ClipboardProjectSnapshot : public storage::ClipboardRows {
public:
    explicit ClipboardProjectSnapshot(const QString &database_path);
    ~ClipboardProjectSnapshot() override;

    void for_each(const Visitor &visit) override;
    bool has_close() const override { return true; }
    void close() override;
    bool is_open() const;

private:
    QString path_;
    std::unique_ptr<Database> connection_;
};

// Whether a snapshot still reads the store file at `path`.
bool clipboard_store_in_use(const QString &path);

}  // namespace veldran::models
