#pragma once

class QStandardItemModel;

// The designer file cannot declare a model, so the form's placeholder model for the
// clipboard table is made here. It has six columns headed with the older clipboard
// column order ("Code" first, "Source" last), no rows and no parent: the caller owns
// it. The form never sets it on `table_results_to_export`; the window swaps in its
// own clipboard model right after building the form.
QStandardItemModel *create_legacy_clipboard_model();
