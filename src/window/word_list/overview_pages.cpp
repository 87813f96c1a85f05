// The overview card's two pages: the single list's four groups and the comparison of two
// scopes. The builders name every widget for the workspace theme and register the ones that
// later receive figures in the page under the metric's key.

#include "window/word_list/word_list_area.h"

#include "widgets/size_watch.h"
#include "widgets/word_list_overview_card.h"
#include "window/core/window_display_forms.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QWidget>

namespace {

using veldran::window_forms::DASH;

// The comparison sections' side margins and their grids' spacing, and what they give way to.
constexpr int COMPARISON_MARGIN = 20;
// The value marks a state as well as a size: fit_overview_comparison takes a left margin equal to
// it as the sign that the sections are already narrowed. It must therefore differ from
// COMPARISON_MARGIN, or the wide state could not be told from the narrow one.
constexpr int NARROW_COMPARISON_MARGIN = 10;
// Both grid builders start from this spacing and fit_overview_comparison counts on it when it
// works out how much narrowing gains, so a grid built with a literal of its own would upset that
// sum.
constexpr int COMPARISON_SPACING = 12;
constexpr int NARROW_COMPARISON_SPACING = 8;

// Gives a label the look shared by all comparison cells and hands the same pointer back, so that a
// call can wrap the constructor. Height is left to the two callers: comparison_cell fixes it,
// wrapping_cell sets a lower limit. Ownership stays with the parent the label was built with.
QLabel *dressed_cell(QLabel *cell, const QString &object_name)
{
    cell->setObjectName(object_name);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Cells hold figures and fixed captions only; the scope labels stay out of them.
    cell->setTextFormat(Qt::PlainText);
    return cell;
}

// A comparison caption or difference that breaks onto further lines when its column is
// narrow: the cell grows from its one-line height to what its lines need. Held to two
// lines, the captions kept the comparison wider than the workspace with the rail open on a
// laptop screen, and were cut.
QLabel *wrapping_cell(const QString &text, QWidget *parent, const QString &object_name, int height)
{
    auto *cell = dressed_cell(new QLabel(text, parent), object_name);
    cell->setWordWrap(true);
    cell->setMinimumHeight(height);
    return cell;
}

}  // namespace

// Builds both pages once the stack exists and stores their widgets in _page. The order matters:
// the lookup tables are emptied before the builders fill them, the comparison page is created
// before any section is made for it, and the size watch comes last because its callback walks the
// finished page layout.
void WordListArea::build_overview_pages(QWidget *summary)
{
    // Stage 18 and 19: the stack and its single page, four groups side by side.
    _page.word_list_overview_stack = new QStackedWidget(summary);
    _page.word_list_overview_stack->setObjectName(QStringLiteral("wordListOverviewStack"));
    _page.word_list_overview_single = new QWidget(_page.word_list_overview_stack);
    _page.word_list_overview_single->setObjectName(QStringLiteral("wordListOverviewSingle"));
    auto *single_page_layout = new QHBoxLayout(_page.word_list_overview_single);
    single_page_layout->setContentsMargins(0, 0, 0, 0);
    single_page_layout->setSpacing(0);
    _page.word_list_overview_single_content = new QWidget(_page.word_list_overview_single);
    _page.word_list_overview_single_content->setObjectName(QStringLiteral("wordListOverviewSingleContent"));
    _page.word_list_overview_single_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    single_page_layout->addWidget(_page.word_list_overview_single_content);
    auto *single_layout = new QHBoxLayout(_page.word_list_overview_single_content);
    single_layout->setContentsMargins(0, 0, 0, 0);
    single_layout->setSpacing(0);
    // These tables hold plain pointers to labels and bars. Emptying them first keeps pointers from
    // an earlier build from staying beside the new ones.
    _page.word_list_overview_values.clear();
    _page.word_list_share_rows.clear();
    // Makes a titled frame, places it in the single page's row with its share of the width, and
    // returns the frame together with its layout. The metric builders need both: the frame as the
    // parent of their widgets, the layout to place them in.
    const auto add_overview_group = [this, single_layout](const QString &title, int stretch) {
        auto *group = new QFrame(_page.word_list_overview_single_content);
        group->setObjectName(QStringLiteral("wordListOverviewGroup"));
        group->setAttribute(Qt::WA_StyledBackground, true);
        auto *group_layout = new QVBoxLayout(group);
        group_layout->setContentsMargins(20, 13, 20, 10);
        group_layout->setSpacing(3);
        group_layout->setAlignment(Qt::AlignTop);
        auto *heading = new QLabel(title.toUpper(), group);
        heading->setObjectName(QStringLiteral("wordListOverviewGroupTitle"));
        heading->setFixedHeight(14);
        group_layout->addWidget(heading);
        single_layout->addWidget(group, stretch);
        return std::pair<QFrame *, QVBoxLayout *>(group, group_layout);
    };
    // The last argument is a relative width, not pixels. The four groups use 115, 103, 127 and
    // 145, which add up to 490, so a row 980 pixels wide gives them about 230, 206, 254 and 290 as
    // long as none needs more than its share.
    const auto [corpus_group, corpus_layout] = add_overview_group(QStringLiteral("Corpus"), 115);
    add_overview_hero(corpus_layout, corpus_group, QStringLiteral("words"), QStringLiteral("Words"));
    add_overview_ruled_metric(corpus_layout, corpus_group, QStringLiteral("files"), QStringLiteral("Text files"));
    add_overview_ruled_metric(corpus_layout, corpus_group, QStringLiteral("speakers"), QStringLiteral("Speakers"));
    const auto [vocabulary_group, vocabulary_layout] = add_overview_group(QStringLiteral("Vocabulary"), 103);
    add_overview_ruled_metric(vocabulary_layout, vocabulary_group, QStringLiteral("unique"),
                              QStringLiteral("Unique words"));
    add_overview_ruled_metric(vocabulary_layout, vocabulary_group, QStringLiteral("hapax_count"),
                              QStringLiteral("Hapax legomena"));
    add_overview_ruled_metric(vocabulary_layout, vocabulary_group, QStringLiteral("average_length"),
                              QStringLiteral("Average word length"));
    const auto [relative_group, relative_layout] = add_overview_group(QStringLiteral("Relative to corpus"), 127);
    relative_layout->addSpacing(8);
    add_overview_progress(relative_layout, relative_group, QStringLiteral("corpus_share_overview"),
                          QStringLiteral("Share of all words"));
    // The subscript finds the entry that add_overview_progress has just filled under this key. The
    // call has to come first and the two keys have to match, since a subscript with an unknown key
    // would create an entry whose label was not built here.
    _page.word_list_share_rows[QStringLiteral("corpus_share_overview")].label->setToolTip(
        QStringLiteral("Percentage of all corpus words contained in this selection"));
    add_overview_progress(relative_layout, relative_group, QStringLiteral("vocabulary_coverage_overview"),
                          QStringLiteral("Share of all unique words"));
    _page.word_list_share_rows[QStringLiteral("vocabulary_coverage_overview")].label->setToolTip(
        QStringLiteral("Percentage of the corpus vocabulary contained in this selection"));
    const auto [within_group, within_layout] = add_overview_group(QStringLiteral("Within selection"), 145);
    // Replaces the object name that add_overview_group set, so a style rule or a search for
    // wordListOverviewGroup no longer matches this frame. Whatever the other groups get through
    // that name has to be given to this one under its own.
    within_group->setObjectName(QStringLiteral("wordListOverviewDetails"));
    within_layout->addSpacing(8);
    add_overview_progress(within_layout, within_group, QStringLiteral("hapax_overview"), QStringLiteral("Hapax share"));
    add_overview_progress(within_layout, within_group, QStringLiteral("diversity_overview"),
                          QStringLiteral("Lexical diversity"));
    auto *averages = new QFrame(within_group);
    averages->setObjectName(QStringLiteral("wordListOverviewAveragesRow"));
    auto *averages_layout = new QHBoxLayout(averages);
    averages_layout->setContentsMargins(0, 3, 0, 0);
    averages_layout->setSpacing(18);
    // The averages go into the same table as the hero and the ruled metrics, so their keys must
    // not repeat one used there, such as words or speakers. A repeated key would leave the earlier
    // label out of reach and stuck on its dash.
    const auto add_average = [this, averages, averages_layout](const QString &key, const QString &title) {
        auto *item = new QWidget(averages);
        item->setObjectName(QStringLiteral("wordListOverviewAverageItem"));
        auto *item_layout = new QVBoxLayout(item);
        item_layout->setContentsMargins(0, 0, 0, 0);
        item_layout->setSpacing(0);
        auto *value = new QLabel(DASH, item);
        value->setObjectName(QStringLiteral("wordListOverviewAverageValue"));
        auto *caption = new QLabel(title, item);
        caption->setObjectName(QStringLiteral("wordListOverviewAverageLabel"));
        item_layout->addWidget(value);
        item_layout->addWidget(caption);
        averages_layout->addWidget(item, 1);
        _page.word_list_overview_values.insert(key, value);
    };
    add_average(QStringLiteral("words_per_text"), QStringLiteral("words / text"));
    add_average(QStringLiteral("words_per_speaker"), QStringLiteral("words / speaker"));
    within_layout->addWidget(averages);
    // The first page added to a QStackedWidget becomes its current one, so the card starts on the
    // single list. The comparison page is added later and gets index 1.
    _page.word_list_overview_stack->addWidget(_page.word_list_overview_single);

    // Stage 20: the comparison page, the core figures of A and B beside two metric sections.
    _page.word_list_overview_comparison = new QWidget(_page.word_list_overview_stack);
    _page.word_list_overview_comparison->setObjectName(QStringLiteral("wordListOverviewComparison"));
    auto *comparison_layout = new QHBoxLayout(_page.word_list_overview_comparison);
    comparison_layout->setContentsMargins(0, 0, 0, 0);
    comparison_layout->setSpacing(0);
    _page.word_list_overview_comparison_labels.clear();
    // Seeds both scopes with empty tables and discards what an earlier build left. The scope keys
    // are lower case here, while the object names of the cells end in the capital letter.
    _page.word_list_overview_comparison_stats = {{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}};
    // comparison_section makes the page created above the parent of the section, so it cannot be
    // called any earlier. The section gets its place in the page's layout further down, together
    // with the other two.
    const auto [core, core_layout] =
        comparison_section(QStringLiteral("CORE COMPARISON"), QStringLiteral("wordListOverviewCoreComparison"));
    // The grid is created without a parent because the section already has its vertical layout,
    // and a widget can hold only one. It is adopted when addLayout places it in that layout.
    auto *core_grid = new QGridLayout;
    core_grid->setContentsMargins(0, 0, 0, 0);
    core_grid->setHorizontalSpacing(COMPARISON_SPACING);
    core_grid->setVerticalSpacing(0);
    const QString column_heading = QStringLiteral("wordListOverviewComparisonColumnHeading");
    // An empty cell stands above the captions, so the heading row has the same 23 pixel height in
    // this column as in the others.
    core_grid->addWidget(comparison_cell(QString(), core, column_heading, 23), 0, 0);
    for (const auto &[letter, column] : {std::pair<QString, int>{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}}) {
        QLabel *marker = comparison_cell(QStringLiteral("\u25cf  ") + letter, core,
                                         QStringLiteral("wordListOverviewDistribution") + letter, 23);
        core_grid->addWidget(marker, 0, column);
        // The core section's markers are kept, A first and then B, so that their text can be
        // reached later by position. The markers in the two metric sections are not stored.
        _page.word_list_overview_comparison_labels.append(marker);
    }
    core_grid->addWidget(comparison_cell(QStringLiteral("DIFFERENCE"), core, column_heading, 23), 0, 3);
    // Each entry names the row's key and caption and gives the address of the page member that
    // will hold its difference label. The loop below creates the label and writes it through that
    // address. The words row's difference goes to word_list_overview_comparison_note, so that
    // member belongs to this table as much as the two named after a delta.
    const std::vector<std::tuple<QString, QString, QLabel **>> core_rows{
        {QStringLiteral("words"), QStringLiteral("Words"), &_page.word_list_overview_comparison_note},
        {QStringLiteral("unique"), QStringLiteral("Unique words"), &_page.word_list_overview_comparison_unique_delta},
        {QStringLiteral("average_length"), QStringLiteral("Average word length"),
         &_page.word_list_overview_comparison_length_delta}};
    int core_row = 1;
    // For the first entry this fills grid row 1: the caption Words in column 0, dashes for A and B
    // in columns 1 and 2, and the difference in column 3. The two dashes can then be found as
    // stats a/words and b/words.
    for (const auto &[key, caption, delta] : core_rows) {
        core_grid->addWidget(wrapping_cell(caption, core, QStringLiteral("wordListOverviewComparisonMetric"), 30),
                             core_row, 0);
        for (const auto &[scope, column] :
             {std::pair<QString, int>{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}) {
            // The upper-cased scope turns a into wordListOverviewDistributionA, the same name the
            // marker above the column has, so one style rule can dress a column's heading and its
            // figures alike.
            QLabel *value =
                comparison_cell(DASH, core, QStringLiteral("wordListOverviewDistribution") + scope.toUpper(), 30);
            core_grid->addWidget(value, core_row, column);
            _page.word_list_overview_comparison_stats[scope][key] = value;
        }
        *delta =
            wrapping_cell(DASH + QStringLiteral(" in A"), core, QStringLiteral("wordListOverviewComparisonDelta"), 30);
        core_grid->addWidget(*delta, core_row, 3);
        ++core_row;
    }
    core_grid->setColumnStretch(0, 115);
    core_grid->setColumnStretch(1, 90);
    core_grid->setColumnStretch(2, 90);
    core_grid->setColumnStretch(3, 100);
    // The grid must be a direct item of the section's layout, because fit_overview_comparison
    // looks no deeper for it. Wrapped in a further widget it would not be found, and its spacing
    // would stay as built.
    core_layout->addLayout(core_grid);
    core_layout->addStretch(1);
    // These keys have no place in the grid, but code that looks them up in the stats table still
    // finds a real label for either scope. The labels belong to the section and sit in no layout,
    // so without hide() they would appear in its top left corner when the section is shown.
    for (const QString &scope : {QStringLiteral("a"), QStringLiteral("b")}) {
        for (const QString &key : {QStringLiteral("files"), QStringLiteral("speakers"), QStringLiteral("footer")}) {
            auto *hidden = new QLabel(core);
            hidden->hide();
            _page.word_list_overview_comparison_stats[scope][key] = hidden;
        }
    }
    // Has to come before the two add_metric_section calls, which fill this table; emptied after
    // them, it would lose the labels they registered.
    _page.word_list_overview_comparison_distribution.clear();
    QFrame *relative =
        add_metric_section(QStringLiteral("RELATIVE TO CORPUS"), QStringLiteral("wordListOverviewRelativeComparison"),
                           {{QStringLiteral("corpus_share"), QStringLiteral("Share of all words"),
                             QStringLiteral("Percentage of all corpus words contained in this selection")},
                            {QStringLiteral("vocabulary_coverage"), QStringLiteral("Share of all unique words"),
                             QStringLiteral("Percentage of the corpus vocabulary contained in this selection")}});
    QFrame *within =
        add_metric_section(QStringLiteral("WITHIN SELECTION"), QStringLiteral("wordListOverviewWithinComparison"),
                           {{QStringLiteral("hapax"), QStringLiteral("Hapax share"),
                             QStringLiteral("Percentage of unique words occurring once")},
                            {QStringLiteral("diversity"), QStringLiteral("Lexical diversity"),
                             QStringLiteral("Unique words as a percentage of all words in the selection.")}});
    // The core section has one column more than the others and gets the larger share. With 155,
    // 100 and 100, a page 1065 pixels wide splits into about 465, 300 and 300.
    comparison_layout->addWidget(core, 155);
    comparison_layout->addWidget(relative, 100);
    comparison_layout->addWidget(within, 100);
    _page.word_list_overview_stack->addWidget(_page.word_list_overview_comparison);
    // The pages also work in a summary widget that is not a WordListOverviewCard; the cast then
    // gives null and the columns are not handed over. Each list leaves out the frame that stands
    // first in its row, the corpus group and the core section.
    if (auto *card = qobject_cast<WordListOverviewCard *>(summary)) {
        card->set_columns({vocabulary_group, relative_group, within_group}, {relative, within});
    }
    // The callback captures this and reads _page each time it runs, so it works on whichever
    // comparison page is current. It is installed once all three sections are in the layout, as an
    // earlier run would measure an incomplete page.
    _comparison_watch = veldran::widgets::watch_size(
        _page.word_list_overview_comparison, [this] { fit_overview_comparison(); }, true);
}

// Switches the comparison between two states, full margins and spacing or the narrow ones. It
// works out the width the page needs in the full state, whichever state it is in, and compares
// that with the width it has. It can be called at any time, also before the page is built, and
// repeated calls at one width change nothing further.
void WordListArea::fit_overview_comparison()
{
    QWidget *comparison = _page.word_list_overview_comparison;
    if (comparison == nullptr || comparison->layout() == nullptr) {
        return;
    }
    // Each section's margins and its grid's spacing, as built and as narrowed.
    struct Section {
        QLayout *layout;
        QGridLayout *grid;
    };
    std::vector<Section> sections;
    // Sections are found through the page's layout rather than by name, so one added there later
    // takes part without a change here. Spacers and widgets without a layout are passed over.
    for (int index = 0; index < comparison->layout()->count(); ++index) {
        QWidget *section = comparison->layout()->itemAt(index)->widget();
        if (section == nullptr || section->layout() == nullptr) {
            continue;
        }
        QGridLayout *grid = nullptr;
        // The heading is a widget item, whose layout() is null, and the cast passes the null on,
        // so the search moves to the next item. It ends at the first grid, before the closing
        // stretch.
        for (int item = 0; item < section->layout()->count() && grid == nullptr; ++item) {
            grid = qobject_cast<QGridLayout *>(section->layout()->itemAt(item)->layout());
        }
        sections.push_back({section->layout(), grid});
    }
    if (sections.empty()) {
        return;
    }
    // Adds up the pixels gained by narrowing. Each section gives 2 * (20 - 10) = 20 from its
    // margins and 4 for every gap between columns. The core grid has four columns and saves 20 +
    // 12 = 32, the two metric grids have three and save 20 + 8 = 28 each, 88 in all. A section
    // without a grid counts its margins alone.
    int saved = 0;
    for (const Section &section : sections) {
        saved += 2 * (COMPARISON_MARGIN - NARROW_COMPARISON_MARGIN) +
                 (section.grid != nullptr
                      ? (section.grid->columnCount() - 1) * (COMPARISON_SPACING - NARROW_COMPARISON_SPACING)
                      : 0);
    }
    // The state is kept in no separate flag but read back from the first section. That holds
    // because the loop at the end sets all sections together.
    const bool narrowed = sections.front().layout->contentsMargins().left() == NARROW_COMPARISON_MARGIN;
    // Asks the layout rather than the widget, whose own minimum is set a few lines below and would
    // feed back into the sum.
    const int least = comparison->layout()->minimumSize().width();
    // The layout reports what it needs in its present state, so the saving is added back when it
    // is already narrowed. If the full state needs 700, the narrowed one reports 612, and 612 + 88
    // gives 700 again. Both states thus share one threshold and the page does not flip back and
    // forth at a fixed width. The minimum set on the page is 612 in either state, which is what
    // lets the card make it narrower than 700 at all.
    const int wide = narrowed ? least + saved : least;
    // With the rail open on a laptop screen the three sections did not fit their margins
    // and the figures beside their captions: they give up half their margins and a third
    // of their spacing first, and ask the card for no more than that.
    comparison->setMinimumWidth(wide - saved);
    // Fitted where it is shown, at the width its card gives it.
    const bool narrow = comparison->isVisible() ? comparison->width() < wide : narrowed;
    // With a need of 700, a shown page narrows at 699 and returns to full margins at 700. A hidden
    // page takes over its present state and so leaves here, with its minimum width brought up to
    // date.
    if (narrow == narrowed) {
        return;
    }
    const int margin = narrow ? NARROW_COMPARISON_MARGIN : COMPARISON_MARGIN;
    // The side margins must be set to exactly one of the two constants, since the next call reads
    // the state from them. The top and bottom margins are carried over as they are.
    for (const Section &section : sections) {
        const QMargins margins = section.layout->contentsMargins();
        section.layout->setContentsMargins(margin, margins.top(), margin, margins.bottom());
        if (section.grid != nullptr) {
            section.grid->setHorizontalSpacing(narrow ? NARROW_COMPARISON_SPACING : COMPARISON_SPACING);
        }
    }
    if (QWidget *card = comparison->parentWidget()) {
        card->update();
    }
}

// The box height is the sum of its two lines, 29 for the figure and 14 for the caption, with no
// spacing between them. A change to one of the three heights has to be matched in the others.
void WordListArea::add_overview_hero(QBoxLayout *parent_layout, QWidget *parent, const QString &key,
                                     const QString &title)
{
    auto *metric = new QWidget(parent);
    metric->setObjectName(QStringLiteral("wordListOverviewHeroMetric"));
    metric->setFixedHeight(43);
    auto *metric_layout = new QVBoxLayout(metric);
    metric_layout->setContentsMargins(0, 0, 0, 0);
    metric_layout->setSpacing(0);
    metric_layout->setAlignment(Qt::AlignTop);
    // The figure stands on the bottom of its box and the caption hangs from the top of its
    // own, so the two lines meet.
    auto *value = new QLabel(DASH, metric);
    value->setObjectName(QStringLiteral("wordListOverviewPrimaryValue"));
    value->setFixedHeight(29);
    value->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto *caption = new QLabel(title, metric);
    caption->setObjectName(QStringLiteral("wordListOverviewLabel"));
    caption->setFixedHeight(14);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    metric_layout->addWidget(value);
    metric_layout->addWidget(caption);
    parent_layout->addWidget(metric);
    _page.word_list_overview_values.insert(key, value);
}

void WordListArea::add_overview_ruled_metric(QBoxLayout *parent_layout, QWidget *parent, const QString &key,
                                             const QString &title)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("wordListOverviewRuledRow"));
    row->setFixedHeight(30);
    auto *row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(8);
    auto *caption = new QLabel(title, row);
    caption->setObjectName(QStringLiteral("wordListOverviewLabel"));
    auto *value = new QLabel(DASH, row);
    value->setObjectName(QStringLiteral("wordListOverviewValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption takes all the spare width, which pushes the figure to the right edge at its own
    // size. A longer figure therefore takes room from the caption.
    row_layout->addWidget(caption, 1);
    row_layout->addWidget(value);
    parent_layout->addWidget(row);
    // The rule is part of the metric and goes into the group's layout right after the row, so the
    // last metric of a group ends with a line too.
    add_overview_rule(parent_layout, parent);
    _page.word_list_overview_values.insert(key, value);
}

QFrame *WordListArea::add_overview_rule(QBoxLayout *parent_layout, QWidget *parent)
{
    // A real one-pixel widget rather than a border of the row above: a translucent visual
    // style cannot wash it out.
    auto *divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("wordListOverviewRowDivider"));
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setFixedHeight(1);
    parent_layout->addWidget(divider);
    return divider;
}

// Puts caption and figure on one line with a thin bar below, and registers all three under the key
// in the share rows, not in the table of plain figures. The row starts with a dash and an empty
// bar until figures are set.
void WordListArea::add_overview_progress(QBoxLayout *parent_layout, QWidget *parent, const QString &key,
                                         const QString &title)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("wordListOverviewProgressRow"));
    auto *row_layout = new QGridLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setHorizontalSpacing(8);
    row_layout->setVerticalSpacing(2);
    auto *caption = new QLabel(title, row);
    caption->setObjectName(QStringLiteral("wordListOverviewProgressLabel"));
    auto *value = new QLabel(DASH, row);
    value->setObjectName(QStringLiteral("wordListOverviewProgressValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *bar = new QProgressBar(row);
    bar->setObjectName(QStringLiteral("wordListOverviewProgress"));
    // The bar is full at 1000, so one step is a tenth of a percent: a share of 12.3 percent has to
    // be set as 123. Setting the percentage itself would draw the bar ten times too short.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    row_layout->addWidget(caption, 0, 0);
    row_layout->addWidget(value, 0, 1);
    row_layout->addWidget(bar, 1, 0, 1, 2, Qt::AlignVCenter);
    // The bar's 4 pixels and the spacing of 2 leave at most 23 for the line with the caption and
    // the figure.
    row->setFixedHeight(29);
    row_layout->setColumnStretch(0, 1);
    parent_layout->addWidget(row);
    // The subscript creates the entry on first use. Building a second row under the same key would
    // redirect the entry to the new widgets and leave the first row without updates.
    WordListPage::OverviewShareRow &shared = _page.word_list_share_rows[key];
    shared.bar = bar;
    shared.value = value;
    shared.label = caption;
}

// Starts a section with its heading and returns the frame and its layout for the caller to fill.
// The comparison page must exist already, as it becomes the parent. The caller also has to add the
// section to the page's layout, where its share of the width is decided.
std::pair<QFrame *, QVBoxLayout *> WordListArea::comparison_section(const QString &title, const QString &object_name)
{
    auto *section = new QFrame(_page.word_list_overview_comparison);
    section->setObjectName(object_name);
    auto *layout = new QVBoxLayout(section);
    // The full side margins are the state fit_overview_comparison expects at first: it reads 20 on
    // the left and takes the section as not yet narrowed.
    layout->setContentsMargins(COMPARISON_MARGIN, 13, COMPARISON_MARGIN, 10);
    layout->setSpacing(3);
    // The caller ends the layout with a stretch that keeps the rows at the top: an aligned
    // layout would place them at their one-line height and cut off a wrapped caption.
    auto *heading = new QLabel(title, section);
    heading->setObjectName(QStringLiteral("wordListOverviewComparisonSectionTitle"));
    heading->setFixedHeight(14);
    layout->addWidget(heading);
    return {section, layout};
}

// For headings and figures that stay on one line. The fixed height keeps the cells of a row level,
// but it would cut off wrapped text, so captions and differences go through wrapping_cell.
QLabel *WordListArea::comparison_cell(const QString &text, QWidget *parent, const QString &object_name, int height)
{
    QLabel *cell = dressed_cell(new QLabel(text, parent), object_name);
    cell->setFixedHeight(height);
    return cell;
}

// Builds a section with one row per metric, in the order given, each entry being key, caption and
// tooltip. For the corpus section this puts corpus_share in row 1 and vocabulary_coverage in row
// 2, below the markers in row 0. The section is returned without a place in the page's layout.
QFrame *WordListArea::add_metric_section(const QString &title, const QString &object_name,
                                         const std::vector<std::tuple<QString, QString, QString>> &metrics)
{
    const std::pair<QFrame *, QVBoxLayout *> built = comparison_section(title, object_name);
    QFrame *section = built.first;
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(COMPARISON_SPACING);
    grid->setVerticalSpacing(0);
    grid->addWidget(comparison_cell(QString(), section, QStringLiteral("wordListOverviewComparisonColumnHeading"), 23),
                    0, 0);
    const std::vector<std::pair<QString, int>> scopes{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}};
    for (const auto &[prefix, column] : scopes) {
        grid->addWidget(comparison_cell(QStringLiteral("\u25cf  ") + prefix, section,
                                        QStringLiteral("wordListOverviewDistribution") + prefix, 23),
                        0, column);
    }
    int row = 1;
    for (const auto &[key, caption, tooltip] : metrics) {
        QLabel *caption_label = wrapping_cell(caption, section, QStringLiteral("wordListOverviewComparisonMetric"), 34);
        caption_label->setToolTip(tooltip);
        grid->addWidget(caption_label, row, 0);
        // The position in this list stands for the scope: index 0 is A and index 1 is B, following
        // the order of scopes. Reordering that list would swap the figures for anyone reading by
        // index.
        QList<QLabel *> values;
        for (const auto &[prefix, column] : scopes) {
            QLabel *value = comparison_cell(DASH, section, QStringLiteral("wordListOverviewDistribution") + prefix, 34);
            grid->addWidget(value, row, column);
            values.append(value);
        }
        // The finished list replaces whatever the key held, so an entry has exactly two labels,
        // even if the section is built again.
        _page.word_list_overview_comparison_distribution[key] = values;
        ++row;
    }
    grid->setColumnStretch(0, 110);
    grid->setColumnStretch(1, 82);
    grid->setColumnStretch(2, 82);
    // Keeps the figure columns from being squeezed when the page is tight, so that the captions
    // give way and wrap instead. These widths are part of the minimum that fit_overview_comparison
    // measures, so raising them makes the page narrow its margins earlier.
    grid->setColumnMinimumWidth(1, 68);
    grid->setColumnMinimumWidth(2, 68);
    built.second->addLayout(grid);
    built.second->addStretch(1);
    return section;
}
