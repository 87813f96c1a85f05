#pragma once

// The Import workspace's controls that only the import reads: the footer's labels and the
// toolbar's field label. The workspace fills them in as it builds itself; every pointer is
// null before.

#include <QPointer>

class QLabel;

struct ImportPage {
    QPointer<QLabel> calm_import_time_label;
    QPointer<QLabel> calm_import_word_count;
    QPointer<QLabel> calm_import_name_label;
    QPointer<QLabel> calm_import_transcript_label;
};
