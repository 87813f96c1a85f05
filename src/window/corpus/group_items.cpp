// Merge groups of texts and of speakers: each group lives in one list item, whose data
// roles are the truth and whose text and tooltip are derived from them.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_display_forms.h"

#include "base/code_point_text.h"
#include "base/item_roles_and_limits.h"
#include "base/unicode.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace {

using veldran::window_forms::casefolded;

}  // namespace

// Keeps each merge group in the data roles of one list item and derives what the user sees from
// them. add_merge_item fills the roles and the label before the list takes ownership of the item.
// Later changes write the roles first and then call update_group_item_display, which reads them
// back and rebuilds text and tooltip. The readers tolerate missing or differently typed roles by
// falling back to the item's text, its list or an empty name. Unnamed groups get a numbered
// preview when another label in their list is the same.
QListWidgetItem *CorpusArea::add_merge_item(QListWidget *list_widget, const QStringList &members, const QString &name,
                                            const std::optional<QString> &kind, const std::optional<QString> &group_id)
{
    // Without a given kind, every list other than the one for text groups counts as speakers.
    const QString item_kind = kind.value_or(
        list_widget == _form.listview_files_conc_merged ? QStringLiteral("text") : QStringLiteral("speaker"));
    auto *item = new QListWidgetItem();
    item->setData(GROUP_MEMBERS_ROLE, members);
    item->setData(GROUP_NAME_ROLE, name);
    // An id passed in is kept; a missing or empty one is replaced by a new UUID, written as 32 hex
    // digits without braces or hyphens.
    item->setData(GROUP_ID_ROLE,
                  group_id && !group_id->isEmpty() ? *group_id : QUuid::createUuid().toString(QUuid::Id128));
    item->setData(GROUP_KIND_ROLE, item_kind);
    // Labelled before it joins the list, so every item already there takes part in the
    // uniqueness check of an unnamed group's text.
    item->setText(merge_item_text(members, name, item_kind, item));
    item->setToolTip(group_tooltip(members));
    list_widget->addItem(item);
    return item;
}

// Accepts the members as a string list or as a list of variants, converted one by one. Without
// either, they are read from the label, so 'a.txt', 'b.txt' yields a.txt and b.txt, and a label
// without quotes yields an empty list.
QStringList CorpusArea::merge_item_members(const QListWidgetItem *item)
{
    const QVariant stored = item->data(GROUP_MEMBERS_ROLE);
    if (stored.userType() == QMetaType::QStringList) {
        return stored.toStringList();
    }
    if (stored.userType() == QMetaType::QVariantList) {
        QStringList members;
        for (const QVariant &member : stored.toList()) {
            members.append(member.toString());
        }
        return members;
    }
    // Items made before the members had a role of their own name them in quotes.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList members;
    auto matches = quoted.globalMatch(item->text());
    while (matches.hasNext()) {
        members.append(matches.next().captured(1));
    }
    return members;
}

// A missing name, or one that is not a string, reads as empty, which the rest of the code treats
// as unnamed.
QString CorpusArea::group_item_name(const QListWidgetItem *item)
{
    const QVariant stored = item->data(GROUP_NAME_ROLE);
    return stored.userType() == QMetaType::QString ? stored.toString() : QString();
}

// Only the exact values text and speaker are accepted from the role. Otherwise the list holding
// the item decides, and an item in no list counts as a speaker group.
QString CorpusArea::group_item_kind(const QListWidgetItem *item) const
{
    const QVariant stored = item->data(GROUP_KIND_ROLE);
    if (stored.userType() == QMetaType::QString) {
        const QString kind = stored.toString();
        if (kind == QLatin1String("text") || kind == QLatin1String("speaker")) {
            return kind;
        }
    }
    return item->listWidget() != nullptr && item->listWidget() == _form.listview_files_conc_merged
               ? QStringLiteral("text")
               : QStringLiteral("speaker");
}

// A named group shows its name and member count and is not checked for uniqueness here, as
// validate_group_name does that. The item passed in is left out of the comparison, so relabelling
// a group does not number it against its own old text.
QString CorpusArea::merge_item_text(const QStringList &members, const QString &name, const QString &kind,
                                    const QListWidgetItem *item) const
{
    if (!name.isEmpty()) {
        return name + QStringLiteral(" (") + group_count_text(kind, static_cast<int>(members.size())) +
               QLatin1Char(')');
    }
    const QString base = compact_group_preview(members);
    QListWidget *list =
        kind == QLatin1String("text") ? _form.listview_files_conc_merged : _form.listview_speaker_code_merged;
    // Previews can collide although the members differ: a, b, c and a, b, d both give "a, b + 1
    // more". Labels are compared without regard to case.
    QSet<QString> taken;
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        const QListWidgetItem *other = list->item(row);
        if (other != item) {
            taken.insert(casefolded(other->text()));
        }
    }
    QString candidate = base;
    // Numbering starts at 2: if "a, b + 1 more" is taken, the next is "a, b + 1 more (2)", then
    // (3), until one is free.
    for (int counter = 2; taken.contains(casefolded(candidate)); ++counter) {
        candidate = base + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    }
    return candidate;
}

QString CorpusArea::compact_group_preview(const QStringList &members)
{
    if (members.isEmpty()) {
        return QStringLiteral("Empty group");
    }
    // Up to two members are written out; five become "a, b + 3 more".
    if (members.size() <= 2) {
        return members.join(QStringLiteral(", "));
    }
    return members[0] + QStringLiteral(", ") + members[1] + QStringLiteral(" + ") +
           QString::number(members.size() - 2) + QStringLiteral(" more");
}

// Gives "1 text", "3 texts" or "0 speakers"; a kind other than text is counted as speakers.
QString CorpusArea::group_count_text(const QString &kind, int count)
{
    const QString noun = kind == QLatin1String("text") ? QStringLiteral("text") : QStringLiteral("speaker");
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// Writes only the text and the tooltip, so new members or a new name must be in the roles before
// this is called.
void CorpusArea::update_group_item_display(QListWidgetItem *item)
{
    const QStringList members = merge_item_members(item);
    item->setText(merge_item_text(members, group_item_name(item), group_item_kind(item), item));
    item->setToolTip(group_tooltip(members));
}
