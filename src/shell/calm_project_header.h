#pragma once

// The 60 px band above the workspaces: the current workspace's name at the left and its
// latest performance text at the right. Its three local navigation buttons and two header
// actions exist, wired and styled, but stay hidden. Its look is the style sheet that
// apply_theme sets.

#include "base/veldran_brand.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

class CalmProjectHeader : public QFrame {
    Q_OBJECT

public:
    explicit CalmProjectHeader(QWidget *parent = nullptr);

    QLabel *workspace_label = nullptr;
    QList<QPushButton *> local_buttons;
    QLabel *performance_label = nullptr;
    QPushButton *check_button = nullptr;
    QPushButton *share_button = nullptr;

    // The title ("Dududividur" when empty); with an index, the local button at that
    // position is checked and the others unchecked.
    void set_workspace(const QString &name, std::optional<int> index = std::nullopt);
    // The label is shown exactly while the text is not empty; the tooltip is kept either way.
    void set_performance(const QString &text, const QString &tooltip = QString());
    // The header shows neither: the rail's project card does.
    void set_project(const QString &name, bool dirty = false);
    // The style sheet for a mode, accent and visual style ("calm", "aurora" or "clarity").
    void apply_theme(bool light, const QColor &accent = QColor(QString::fromLatin1(VELDRAN_ACCENT_COLOR)),
                     const QString &visual_style = QStringLiteral("calm"));
    // The sheet apply_theme sets.
    static QString theme_style_sheet(bool light, const QColor &accent, const QString &visual_style);

signals:
    void localRequested(int index);
    void checkFormattingRequested();
    void shareRequested();
};
