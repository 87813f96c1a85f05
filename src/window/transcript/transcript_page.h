#pragma once

// The Transcript workspace's controls that only the workspace reads: the find bar, the zoom
// and speaker groups of the toolbar, and the inspector with its figures and speaker chips.
// The workspace fills them in as it builds itself; every pointer is null before.

#include <QPointer>

class CalmFlowLayout;
class CalmTranscriptWorkspaceFrame;
class ClickableLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;
class QWidget;

struct TranscriptPage {
    QPointer<QFrame> file_view_find_bar;
    QPointer<QCheckBox> file_view_find_case_sensitive;
    QPointer<QCheckBox> file_view_find_whole_word;
    QPointer<QFrame> file_view_match_group;
    QPointer<QLabel> file_view_find_count;
    QPointer<QFrame> file_view_zoom_group;
    QPointer<QLabel> file_view_speaker_count;
    QPointer<ClickableLabel> btn_file_view_speakers;
    QShortcut *file_view_ctrl_find_shortcut = nullptr;
    QPointer<CalmTranscriptWorkspaceFrame> calm_transcript_workspace;
    QPointer<QFrame> calm_transcript_document_card;
    QPointer<QFrame> calm_transcript_divider;
    QPointer<QFrame> calm_transcript_inspector;
    QPointer<QLabel> calm_transcript_information_label;
    QPointer<QLabel> calm_transcript_statistics_heading;
    QPointer<QLabel> calm_transcript_lines_value;
    QPointer<QLabel> calm_transcript_words_value;
    QPointer<QLabel> calm_transcript_unique_value;
    QPointer<QScrollArea> calm_transcript_speaker_scroll;
    QPointer<QWidget> calm_transcript_speaker_chip_host;
    CalmFlowLayout *calm_transcript_speaker_flow = nullptr;
    // The right-click panel over the editor, made once.
    QPointer<QFrame> file_view_context_popover;
    QPointer<QPushButton> file_view_context_copy;
    QPointer<QPushButton> file_view_context_copy_line;
    QPointer<QFrame> file_view_context_separator;
    QPointer<QPushButton> file_view_context_edit;
};
