/*
 * Compiles an expression once, then walks it over a text and gathers the code point offsets of its
 * matches. The constructor either leaves a usable compiled code or throws, so match_spans never
 * meets a null one. Matching only reads that code, and whatever a search writes to belongs to the
 * call.
 */
#include "analysis/concordance/concordance_pattern_search.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <string>

namespace veldran::concordance {

struct ConcordancePattern::Compiled {
    pcre2_code *code = nullptr;
    // Also runs when the constructor throws with code still null, which pcre2_code_free accepts.
    ~Compiled() { pcre2_code_free(code); }
};

ConcordancePattern::ConcordancePattern(const QString &pattern) : compiled_(std::make_unique<Compiled>())
{
    const std::u32string units = code_points_of(pattern);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // PCRE2_MATCH_INVALID_UTF makes matching work around invalid code points in the text instead
    // of failing on them.
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(),
                                    PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error_code,
                                    &error_offset, nullptr);
    if (compiled_->code == nullptr) {
        PCRE2_UCHAR buffer[256];
        const int length = pcre2_get_error_message(error_code, buffer, 256);
        std::string message;
        for (int i = 0; i < length; ++i) {
            // Library messages come in 32-bit units, so each is narrowed to a plain char.
            message += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
        }
        throw PatternError(message + " at position " + std::to_string(error_offset));
    }
    // The result can be ignored: without JIT code pcre2_match falls back to interpreting.
    pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
}

ConcordancePattern::~ConcordancePattern() = default;

OffsetArray ConcordancePattern::match_spans(const CodePointText &text) const
{
    const std::u32string subject = text.to_utf32();
    const auto *data = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const PCRE2_SIZE length = subject.size();
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);

    OffsetArray spans;
    PCRE2_SIZE position = 0;
    uint32_t options = 0;
    // Position may equal length, so an empty match at the very end is still found.
    while (position <= length) {
        const int found = pcre2_match(compiled_->code, data, length, position, options, match.get(), nullptr);
        if (found == PCRE2_ERROR_NOMATCH) {
            if (options == 0) {
                break;
            }
            // No non-empty match here: step one character and search freely again.
            ++position;
            options = 0;
            continue;
        }
        if (found < 0) {
            throw PatternError("the expression could not be matched");
        }
        const PCRE2_SIZE *vector = pcre2_get_ovector_pointer(match.get());
        spans.push_back(static_cast<uint32_t>(vector[0]));
        spans.push_back(static_cast<uint32_t>(vector[1]));
        position = vector[1];
        // After an empty match the same position is tried again, anchored and non-empty. For a* on
        // "baa" the spans are 0-0, 1-3 and 3-3.
        options = vector[0] == vector[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    return spans;
}

}  // namespace veldran::concordance
