/*
 * Builds the header's widgets once, in the constructor, and afterwards only changes their text,
 * visibility, checked state and style. Clicks leave as signals and change no workspace here; the
 * owner answers by calling set_workspace, which marks the matching button. Styling works by object
 * name: the constructor gives each widget a name, and theme_style_sheet writes rules that select
 * those names. The two sides must therefore change together.
 */
#include "shell/calm_project_header.h"

#include "shell/shell_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using veldran::shell::_mix;
using veldran::shell::_name;

CalmProjectHeader::CalmProjectHeader(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("calmProjectHeader"));
    setFixedHeight(60);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 9, 18, 9);
    layout->setSpacing(8);

    workspace_label = new QLabel(QStringLiteral("Dududividur"), this);
    workspace_label->setObjectName(QStringLiteral("calmWorkspaceName"));
    // Gives the title normal weight even before apply_theme has set a sheet, and even where the
    // inherited font is bold.
    QFont font = workspace_label->font();
    font.setBold(false);
    font.setWeight(QFont::Normal);
    workspace_label->setFont(font);
    layout->addWidget(workspace_label);
    layout->addSpacing(10);

    const QStringList local_texts = {QStringLiteral("Search"), QStringLiteral("Word lists"),
                                     QStringLiteral("Transcript")};
    // The position in this list is the index that localRequested reports and set_workspace
    // compares with: 0 is Search, 1 Word lists, 2 Transcript. The lambda takes i by value because
    // the loop variable is gone by the time of a click.
    for (int i = 0; i < local_texts.size(); ++i) {
        auto *button = new QPushButton(local_texts.at(i), this);
        button->setObjectName(QStringLiteral("calmLocalNav"));
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, i]() { emit localRequested(i); });
        // The header owns the button as its parent, but the button joins no layout, so showing it
        // would also mean placing it.
        button->hide();
        local_buttons.append(button);
    }
    // The stretch takes the spare width and so pushes the performance label to the right edge.
    layout->addStretch(1);

    performance_label = new QLabel(this);
    performance_label->setObjectName(QStringLiteral("calmPerformanceTime"));
    performance_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    performance_label->hide();
    layout->addWidget(performance_label);

    check_button = new QPushButton(QStringLiteral("Check formatting"), this);
    check_button->setObjectName(QStringLiteral("calmHeaderAction"));
    connect(check_button, &QPushButton::clicked, this, &CalmProjectHeader::checkFormattingRequested);
    check_button->hide();
    share_button = new QPushButton(QStringLiteral("Share"), this);
    share_button->setObjectName(QStringLiteral("calmHeaderAction"));
    connect(share_button, &QPushButton::clicked, this, &CalmProjectHeader::shareRequested);
    share_button->hide();

    // Runs after the loop because it needs local_buttons filled; it leaves Search, at index 0,
    // checked.
    set_workspace(QStringLiteral("Dududividur"), 0);
}

void CalmProjectHeader::set_workspace(const QString &name, std::optional<int> index)
{
    workspace_label->setText(name.isEmpty() ? QStringLiteral("Dududividur") : name);
    // Without an index the checked states stay as they are; an index outside the list unchecks
    // every button. setChecked does not emit clicked, so this cannot loop back into
    // localRequested.
    if (index) {
        for (int position = 0; position < local_buttons.size(); ++position) {
            local_buttons.at(position)->setChecked(position == *index);
        }
    }
}

void CalmProjectHeader::set_performance(const QString &text, const QString &tooltip)
{
    performance_label->setText(text);
    performance_label->setToolTip(tooltip);
    performance_label->setVisible(!text.isEmpty());
}

void CalmProjectHeader::set_project(const QString & /*name*/, bool /*dirty*/) {}

void CalmProjectHeader::apply_theme(bool light, const QColor &accent, const QString &visual_style)
{
    setStyleSheet(theme_style_sheet(light, accent, visual_style));
}

// Depends on its arguments alone, so the sheet can be built without a widget. Only the exact name
// "aurora" selects the first palette; "calm", "clarity" and unknown names share the second.
QString CalmProjectHeader::theme_style_sheet(bool light, const QColor &accent, const QString &visual_style)
{
    const QString a = _name(accent);
    const bool aurora = visual_style == QLatin1String("aurora");
    QString surface;
    QString ink;
    QString muted;
    QString action_ink;
    QString border;
    QString hover;
    // The colour the checked button's tint is mixed from. It is kept apart from surface because it
    // must be a plain colour name that QColor can parse, while surface goes into the sheet as
    // text.
    QString tint_base;
    if (aurora) {
        surface = veldran::shell::aurora_header_gradient_css(light);
        ink = light ? QStringLiteral("#20263A") : QStringLiteral("#F4F6FF");
        muted = light ? QStringLiteral("#545C71") : QStringLiteral("#A2ACC6");
        action_ink = light ? QStringLiteral("#4D5B78") : QStringLiteral("#E2E6F5");
        border = light ? QStringLiteral("#C5D0EE") : QStringLiteral("#4A587D");
        hover = light ? QStringLiteral("rgba(222,229,250,190)") : QStringLiteral("rgba(64,75,111,180)");
        tint_base = light ? QStringLiteral("#F2F6FF") : QStringLiteral("#202942");
    } else {
        surface = light ? QStringLiteral("#FFFFFF") : QStringLiteral("#171B20");
        ink = light ? QStringLiteral("#20242C") : QStringLiteral("#F3F5F8");
        muted = light ? QStringLiteral("#67707C") : QStringLiteral("#87919E");
        action_ink = light ? QStringLiteral("#46505E") : QStringLiteral("#D8DEE7");
        border = light ? QStringLiteral("#DCE1E8") : QStringLiteral("#333B45");
        hover = light ? QStringLiteral("#F0F2F5") : QStringLiteral("#252B32");
        tint_base = surface;
    }
    const QString tint = _mix(QColor(tint_base), QColor(a), light ? 0.12 : 0.23);
    // The arguments fill %1 to %8 in order, and %2 to %5 each appear twice, so a new colour
    // belongs at the end of the list. The :checked rule follows the :hover rule on purpose: both
    // are equally specific, so the later one wins and a checked button keeps its accent under the
    // mouse.
    return QStringLiteral("QFrame#calmProjectHeader { background:%1; border:none; border-bottom:1px solid %2; }\n"
                          "QLabel#calmWorkspaceName { color:%3; background:transparent; font-size:20px; "
                          "font-weight:normal; }\n"
                          "QLabel#calmPerformanceTime { color:%4; background:transparent; font-size:12px; "
                          "font-weight:normal; padding:0 4px; }\n"
                          "QPushButton { min-height:34px; max-height:34px; border-radius:9px; padding:0 13px; "
                          "font-size:12px; }\n"
                          "QPushButton#calmLocalNav { color:%4; background:transparent; border:none; }\n"
                          "QPushButton#calmLocalNav:hover { color:%3; background:%5; }\n"
                          "QPushButton#calmLocalNav:checked { color:%6; background:%7; font-weight:700; }\n"
                          "QPushButton#calmHeaderAction { color:%8; background:transparent; border:1px solid %2; "
                          "font-weight:400; }\n"
                          "QPushButton#calmHeaderAction:hover { background:%5; }")
        .arg(surface, border, ink, muted, hover, a, tint, action_ink);
}
