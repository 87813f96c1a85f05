/*
 * Sets up the shared decision prompt for a duplicate corpus text with three answers, and keeps a
 * direct pointer to the button of each.
 */
#include "widgets/veldran_duplicate_text_prompt.h"

namespace {

const QString INFORMATION =
    QStringLiteral("You can replace the existing corpus text, import this one with a different name, or cancel.");

}  // namespace

VeldranDuplicateTextPrompt::VeldranDuplicateTextPrompt(const QString &reason, QWidget *parent)
    : VeldranDecisionPrompt(QStringLiteral("Duplicate Text"), reason, INFORMATION,
                            {{QStringLiteral("Replace Existing"), REPLACE},
                             {QStringLiteral("Cancel"), CANCEL},
                             {QStringLiteral("Import with Different Name"), RENAME}},
                            RENAME, CANCEL, QStringLiteral("warning"), parent)
{
    // The base has filled the map by now; at() throws for an absent key, so these three results
    // must stay among the actions passed above.
    replace_button = buttons_by_result.at(REPLACE);
    cancel_button = buttons_by_result.at(CANCEL);
    rename_button = buttons_by_result.at(RENAME);
}

void VeldranDuplicateTextPrompt::set_reason(const QString &reason) { set_texts(reason, INFORMATION); }
