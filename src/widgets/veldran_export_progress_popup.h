#pragma once

// The rounded progress surface of the long jobs (CSV and workbook exports, the clipboard
// jobs, the imports): a status row "Verb 1,234 of 5,678 rows…" with the percentage at the
// right, a thin bar and, for jobs that can stop, a Cancel button. It only shows progress
// and reports a wish to cancel; the job that owns it decides what cancelling means,
// updates it and finally takes it down. Counts always group digits with commas.

#include "widgets/middle_elided_label.h"
#include "widgets/veldran_popup_window.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The options callers name; the defaults are the CSV export's.
struct ExportProgressOptions {
    QString title = QStringLiteral("Exporting CSV");
    QString verb = QStringLiteral("Exporting");
    bool cancellable = true;
    QString unit = QStringLiteral("rows");
};

class VeldranExportProgressPopup : public VeldranPopupWindow {
    Q_OBJECT

public:
    using Options = ExportProgressOptions;

    static constexpr int MINIMUM_WIDTH = 430;

    // `maximum` is cut to its integer part; below 0 it counts as 0 (the bar's range is
    // then 0 to 1).
    explicit VeldranExportProgressPopup(double maximum, QWidget *parent = nullptr, const Options &options = Options());

    // Its size is fixed when the popup shows, so a longer status (a long file name) gives
    // way in the middle; the whole status is its tooltip.
    MiddleElidedLabel *status_label = nullptr;
    QLabel *completed_count_label = nullptr;
    QLabel *total_count_label = nullptr;
    QLabel *percentage_label = nullptr;
    QProgressBar *progress_bar = nullptr;
    QPushButton *cancel_button = nullptr;

    QList<QPushButton *> action_buttons() const override;
    // The base styling plus the bar (accent chunk) and percentage rules; repeated calls
    // leave one copy of them.
    void apply_appearance(ShellOwner *owner, DialogButtonStyler *dialog_styler) override;

    void setLabelText(const QString &text);
    // "Verb 1,234 of 5,678 rows…".
    QString labelText() const;
    // Moves the bar; a value outside its range leaves it where it is.
    void setValue(int value);
    // Shows the value limited to 0.0–100.0 with one decimal and "%".
    void setPercentage(double percentage);
    // A new total (below 0 counts as 0) rewrites the total text; the count is limited to
    // 0..total; the bar's range never changes; a total of 0 reads "100.0%".
    void setProgress(qint64 processed, std::optional<qint64> total = std::nullopt);
    // The percentage last set, shown now or at the next update (see set_update_interval).
    QString percentageText() const;
    int value() const;
    int maximum() const;

    // A job that reports faster than a screen can show has its status, counts and
    // percentage put up at most once in `milliseconds` while the popup is shown, the latest
    // of each winning: each new text laid the popup out and painted it again, hundreds of
    // times a second in an import of small files. 0 (the default) puts each up at once.
    void set_update_interval(int milliseconds);
    // Puts up at once what waits for the next update: a question asked beside the job's
    // progress finds it naming the file asked about. Put up within the interval of the
    // last, it is drawn at the interval's end: the questions of an import of small files,
    // answered as fast, would have it drawn again for every file.
    void show_pending();

    qint64 total() const { return total_; }
    qint64 processed() const { return processed_; }
    bool cancellable() const { return cancellable_; }

signals:
    // The user asks to cancel: the Cancel button, or Escape on a cancellable popup. The
    // popup stays as it is.
    void canceled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString total_text() const;
    // Puts up what waits, unless the interval holds it until the update timer's end.
    void show_unless_held();
    void put_up_status(const QString &text);
    void put_up_counts(bool with_total);

    qint64 total_ = 0;
    qint64 processed_ = 0;
    QString percentage_text_;
    int update_interval_ = 0;
    QElapsedTimer last_update_;
    QTimer *update_timer_ = nullptr;
    // Ends the hold on drawing that an early show_pending set.
    QTimer *draw_timer_ = nullptr;
    std::optional<QString> pending_status_;
    bool pending_counts_ = false;
    bool pending_total_ = false;
    bool pending_percentage_ = false;
    QString verb_;
    QString unit_;
    bool cancellable_ = true;
};
