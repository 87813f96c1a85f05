// The Sequences page's own parts that follow the table and the run: the empty text over the
// table, the progress strip on the card's rules and the progress the run reports.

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
