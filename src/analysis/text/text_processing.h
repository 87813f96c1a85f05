#pragma once

// The text-processing module in one include: words and their normal form, annotation
// masking, the searches (fast literal paths, token scan, phrases, passages between
// markers), context fragments, transcript diagnostics, line wrapping and DOCX reading.

#include "analysis/text/between_markers.h"
#include "analysis/text/context_fragments.h"
#include "analysis/text/docx_extraction.h"
#include "analysis/text/line_wrapping.h"
#include "analysis/text/packed_token_spans.h"
#include "analysis/text/phrase_search.h"
#include "analysis/text/text_masking.h"
#include "analysis/text/text_processing_cancel.h"
#include "analysis/text/text_tokens.h"
#include "analysis/text/token_search.h"
#include "analysis/text/token_search/edge_literal_spans.h"
#include "analysis/text/token_search/literal_spans.h"
#include "analysis/text/token_search/single_character_spans.h"
#include "analysis/text/transcript_validation.h"
