#pragma once

#include "base/cancel_event.h"
#include "base/error.h"

namespace veldran::text_processing {

// Raised when a cooperative text operation sees its cancel event set. It has no message,
// and callers that also handle general errors test for it first.
VELDRAN_DECLARE_ERROR(TextProcessingCancelled, ::veldran::Error);

// Fails with TextProcessingCancelled when an event is given and set.
inline void _check_cancelled(const CancelEvent *cancel_event)
{
    if (cancel_event != nullptr && cancel_event->is_set()) {
        throw TextProcessingCancelled();
    }
}

}  // namespace veldran::text_processing
