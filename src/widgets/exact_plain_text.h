#pragma once

// A plain-text editor's text exactly as it holds it. The document's own plain text turns
// every no-break space into a space and every line separator into a line feed, so a text
// read back that way differs from the one shown in lines the user never touched.

#include <QString>

class QTextDocument;

QString exact_plain_text(const QTextDocument &document);
