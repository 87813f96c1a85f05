#pragma once

// A plain-text editor's text exactly as it holds it. The document's own plain text turns
// every no-break space into a space and every line separator into a line feed, so a text
// read back that way differs from the one shown in lines the user never touched.

#include <QString>

class QMimeData;
class QTextCursor;
class QTextDocument;

QString exact_plain_text(const QTextDocument &document);

// A selection's text exactly as it stands, each break between lines a line feed.
QString exact_selected_text(const QTextCursor &cursor);

// What a copy, cut or drag of a plain-text editor's selection hands on: its exact text.
// The stock copy's plain text loses the characters above, so a line cut and pasted back
// was stored changed; and its rich forms, which carry nothing a plain transcript has,
// took seconds to build for a whole long text.
QMimeData *exact_selection_mime_data(const QTextCursor &cursor);
