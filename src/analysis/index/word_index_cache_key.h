#pragma once

// The key a word index is valid for: the corpus revision, then the token policy. An index
// answers only for its exact key; its cache file stores the policy (the key without the
// revision), which outlives the revision.

#include <cstdint>
#include <vector>

namespace veldran::analysis_index {

// One element: a truth value or an integer. Elements compare by value, so true equals 1,
// as the stored policy and the caller's key are compared.
struct CacheKeyValue {
    enum class Kind { boolean, integer };

    Kind kind = Kind::integer;
    std::int64_t value = 0;

    static CacheKeyValue boolean(bool flag) { return {Kind::boolean, flag ? 1 : 0}; }
    static CacheKeyValue integer(std::int64_t number) { return {Kind::integer, number}; }
    bool truth() const { return value != 0; }

    friend bool operator==(const CacheKeyValue &a, const CacheKeyValue &b) { return a.value == b.value; }
    friend bool operator!=(const CacheKeyValue &a, const CacheKeyValue &b) { return !(a == b); }
};

using CacheKey = std::vector<CacheKeyValue>;

// The word list baseline key: revision, keep_apostrophe_forms, case sensitivity,
// include_numbers, include_alphanumeric, include_one_character, ngram_size.
inline CacheKey word_list_baseline_key(std::int64_t revision, bool keep_apostrophe_forms, bool case_sensitive,
                                       bool include_numbers, bool include_alphanumeric, bool include_one_character,
                                       std::int64_t ngram_size)
{
    return {CacheKeyValue::integer(revision),
            CacheKeyValue::boolean(keep_apostrophe_forms),
            CacheKeyValue::boolean(case_sensitive),
            CacheKeyValue::boolean(include_numbers),
            CacheKeyValue::boolean(include_alphanumeric),
            CacheKeyValue::boolean(include_one_character),
            CacheKeyValue::integer(ngram_size)};
}

// The key without its first element (empty for a key of fewer than two).
inline CacheKey policy_of(const CacheKey &key)
{
    return key.size() < 2 ? CacheKey() : CacheKey(key.begin() + 1, key.end());
}

}  // namespace veldran::analysis_index
