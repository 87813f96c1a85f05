// The corpus area's making and unmaking.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/corpus/corpus_host.h"

// Holds all three by reference, and the form comes from the host, so context and host must outlive
// the area.
CorpusArea::CorpusArea(WindowContext &context, CorpusHost &host)
    : _context(context), _host(host), _form(host.corpus_form())
{
}

CorpusArea::~CorpusArea() = default;

CorpusHost::~CorpusHost() = default;
