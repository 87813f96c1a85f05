#pragma once

// Item-data roles, limits and shared texts that the window's features read by name.
// They live at global scope so that window code reads them by their bare names, the way
// every feature refers to them.
//
// The two column lists and the style text are built during static initialisation: read
// them from functions, not from the initialisers of other globals.

#include <QString>
#include <QStringList>
#include <Qt>

#include <cstdint>

// --- Item-data roles -------------------------------------------------------------------
// Merge-group items use offsets 0 to 3; result rows and sidebar items 100 to 106. Offsets
// 4 to 99 are left free so that items using the plain first user roles for data of their
// own never meet a named role of another kind of item above them.

inline constexpr int GROUP_MEMBERS_ROLE = Qt::UserRole + 0;
inline constexpr int GROUP_NAME_ROLE = Qt::UserRole + 1;
inline constexpr int GROUP_ID_ROLE = Qt::UserRole + 2;
inline constexpr int GROUP_KIND_ROLE = Qt::UserRole + 3;
inline constexpr int CONCORDANCE_ORIGINAL_ORDER_ROLE = Qt::UserRole + 100;
inline constexpr int SIDEBAR_ORIGINAL_ORDER_ROLE = Qt::UserRole + 101;
inline constexpr int FULL_TOKEN_TEXT_ROLE = Qt::UserRole + 102;
inline constexpr int OPEN_ENDED_MATCH_ROLE = Qt::UserRole + 103;
inline constexpr int CSV_VALUE_ROLE = Qt::UserRole + 104;
inline constexpr int WORD_LIST_FREQUENCY_ROLE = Qt::UserRole + 105;
inline constexpr int SPEAKER_SCOPE_VALUE_ROLE = Qt::UserRole + 106;

// --- Limits, batch sizes and time-outs ---------------------------------------------------
// Every "at least" / "at most" below is inclusive.

// A between-markers match longer than this many words is previewed as its first and last
// half of them around "…".
inline constexpr int BETWEEN_MARKERS_PREVIEW_WORDS = 14;
// Most words the word list sidebar shows.
inline constexpr int WORD_LIST_SIDEBAR_LIMIT = 2000;
// A word list run keeps its per-text source records, and its exact match spans, only for a
// corpus table of at most this many rows: they bound the memory kept for later concordances.
inline constexpr int WORD_LIST_SOURCE_CACHE_ROW_LIMIT = 200000;
inline constexpr int WORD_LIST_EXACT_SPAN_ROW_LIMIT = 200000;
// A typed sequence in the word list ends this long after its last key.
inline constexpr int WORD_LIST_TYPEAHEAD_TIMEOUT_MS = 1200;
inline constexpr int CONCORDANCE_PAGE_SIZE = 1000;
// Exports of at least this many rows are sliced and show progress.
inline constexpr int CSV_PROGRESS_EXPORT_THRESHOLD = 5000;
inline constexpr int CSV_EXPORT_BATCH_ROWS = 10000;
// One slice of an export or clipboard add job stops taking rows after this many seconds, so
// that it never holds the event loop for long.
inline constexpr double CSV_EXPORT_EVENT_SLICE_SECONDS = 0.04;
// The clipboard is over capacity from this many rows, or from this estimated size, on.
inline constexpr int CLIPBOARD_WARNING_ROW_LIMIT = 100000;
inline constexpr std::int64_t CLIPBOARD_WARNING_BYTES = 262144000;  // 250 MiB
// Fixed part of a clipboard row's size estimate; each character of its texts adds 2 bytes.
inline constexpr int CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES = 768;
inline constexpr int CLIPBOARD_PROGRESS_CLEAR_THRESHOLD = 5000;
// Rows removed per slice of the clear job, always from the end of the table.
inline constexpr int CLIPBOARD_CLEAR_BATCH_ROWS = 2000;
inline constexpr int CLIPBOARD_PAGE_SIZE = 1000;
inline constexpr int CLIPBOARD_PROGRESS_ADD_THRESHOLD = 5000;
// Adding at least this many rows at once asks the user first.
inline constexpr int CLIPBOARD_PREFLIGHT_ADD_THRESHOLD = 100000;
// Rows per slice of the add job, and per bulk insert when clipboard rows are copied or restored.
inline constexpr int CLIPBOARD_ADD_BATCH_ROWS = 2000;
// Engines emit a progress value only once it has grown by at least this many points.
inline constexpr int ANALYSIS_PROGRESS_STEP = 4;
// Only the newest minimum-frequency value is applied, this long after the last change.
inline constexpr int WORD_LIST_MINIMUM_FILTER_DELAY_MS = 50;

// --- Shared texts --------------------------------------------------------------------------

// Dark style of compact neutral push buttons (the context update button, the sidebar sort
// buttons).
inline const QString COMPACT_NEUTRAL_BUTTON_DARK_STYLE =
    QStringLiteral("QPushButton { background-color: rgb(39, 44, 54); color: white; border: 1px solid rgb(52, 59, 72); "
                   "border-radius: 2px; padding: 0px 8px; } "
                   "QPushButton:hover { background-color: rgb(52, 59, 72); } "
                   "QPushButton:pressed { background-color: rgb(30, 34, 42); }");

// The clipboard's visible columns, in the order rows are shown and stored.
inline const QStringList CLIPBOARD_COLUMNS = {
    QStringLiteral("Speaker"),       QStringLiteral("Left Context"), QStringLiteral("Token"),
    QStringLiteral("Right Context"), QStringLiteral("Source"),       QStringLiteral("Line"),
};

// The order older versions stored clipboard rows in; "Code" holds what "Speaker" holds now.
inline const QStringList LEGACY_CLIPBOARD_COLUMNS = {
    QStringLiteral("Code"),  QStringLiteral("Line"),          QStringLiteral("Left Context"),
    QStringLiteral("Token"), QStringLiteral("Right Context"), QStringLiteral("Source"),
};
