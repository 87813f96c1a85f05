// The Sequences page's own parts that follow the table and the run: the empty text over the
// table, the progress strip on the card's rules, the progress the run reports and what the
// page shows when a run begins or stops.

#include "window/sequences/sequences_area.h"

#include "window/sequences/sequences_host.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableView>

#include <algorithm>

bool SequencesArea::table_has_visible_rows() const
{
    QTableView *table = _host.sequence_table();
    return table != nullptr && table->model() != nullptr && table->model()->rowCount() > 0;
}

void SequencesArea::position_empty_label()
{
    QTableView *table = _host.sequence_table();
    if (_page.sequence_empty_label.isNull() || table == nullptr) {
        return;
    }
    _page.sequence_empty_label->setGeometry(QRect(QPoint(0, 0), table->viewport()->size()));
    _page.sequence_empty_label->raise();
}

void SequencesArea::position_progress()
{
    QWidget *rules = _host.sequence_rules();
    if (_page.sequence_progress.isNull() || rules == nullptr) {
        return;
    }
    const int height = _page.sequence_progress->height();
    _page.sequence_progress->setGeometry(0, std::max(0, rules->height() - height), rules->width(), height);
    _page.sequence_progress->raise();
}

void SequencesArea::show_progress(int value)
{
    const int percent = std::clamp(value, 0, 100);
    if (_page.sequence_progress) {
        _page.sequence_progress->setValue(percent);
    }
    if (_page.sequence_status_label) {
        _page.sequence_status_label->setText(QStringLiteral("Generating sequences\u2026 ") + QString::number(percent) +
                                             QStringLiteral("%"));
        _page.sequence_status_label->updateGeometry();
    }
}

void SequencesArea::begin_feedback()
{
    set_cancel_pending(false);
    set_failure_pending(false);
    begin_timing();
    set_had_visible_results(table_has_visible_rows());
    if (_page.sequence_status_label) {
        set_status_before_generation(_page.sequence_status_label->text());
    }
    if (_page.sequence_progress) {
        _page.sequence_progress->setValue(0);
        _page.sequence_progress->show();
    }
    show_progress(0);
    if (_page.sequence_empty_label) {
        if (had_visible_results()) {
            _page.sequence_empty_label->hide();
        } else {
            _page.sequence_empty_label->setText(QStringLiteral("Generating sequences\u2026"));
            _page.sequence_empty_label->show();
            position_empty_label();
        }
    }
}

void SequencesArea::show_stopped(const QString &status, const QString &empty_text)
{
    if (_page.sequence_progress) {
        _page.sequence_progress->hide();
    }
    if (_page.sequence_status_label) {
        _page.sequence_status_label->setText(status);
    }
    // Rows that were on show before the run stay; an empty table says why it is empty.
    if (_page.sequence_empty_label) {
        if (had_visible_results()) {
            _page.sequence_empty_label->hide();
        } else {
            _page.sequence_empty_label->setText(empty_text);
            _page.sequence_empty_label->show();
        }
    }
    position_empty_label();
}
