#pragma once

// The text-processing module in one include: words and their normal form, annotation
// masking, the searches (fast literal paths, token scan, phrases, passages between
// markers), context fragments, transcript diagnostics, line wrapping and DOCX reading.

#include "analysis/text_processing_cancel.h"
#include "analysis/text_tokens.h"
#include "analysis/text_masking.h"
#include "analysis/packed_token_spans.h"
#include "analysis/literal_spans.h"
#include "analysis/single_character_spans.h"
#include "analysis/edge_literal_spans.h"
#include "analysis/between_markers.h"
#include "analysis/phrase_search.h"
#include "analysis/token_search.h"
#include "analysis/context_fragments.h"
#include "analysis/transcript_validation.h"
#include "analysis/line_wrapping.h"
#include "analysis/docx_extraction.h"
