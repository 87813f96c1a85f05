#pragma once

// The natural sort key of a text: letter case and compatibility forms ignored, runs of
// decimal digits compared by their value, so that "file2" sorts before "file10" and "S2"
// before "S10". Lists the user reads in alphabetical order (concordance columns, sidebar
// lists) sort by it.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldran {

// One run of the normalised text: a piece of text, or a run of decimal digits held as its
// value in ASCII digits without leading zeros (zero is the empty run), so numbers of any
// length compare exactly.
struct NaturalKeyPart {
    bool number = false;
    std::u32string value;

    friend bool operator==(const NaturalKeyPart &a, const NaturalKeyPart &b)
    {
        return a.number == b.number && a.value == b.value;
    }
    friend bool operator!=(const NaturalKeyPart &a, const NaturalKeyPart &b) { return !(a == b); }
};

// The runs of a text in order. Keys compare run by run: a text run before a number run at
// the same place, text runs by code point, numbers by value; a key that is the beginning
// of another sorts first, and the empty key sorts before every other.
class NaturalSortKey {
public:
    NaturalSortKey() = default;
    explicit NaturalSortKey(std::vector<NaturalKeyPart> parts) : parts_(std::move(parts)) {}

    const std::vector<NaturalKeyPart> &parts() const { return parts_; }
    bool empty() const { return parts_.empty(); }
    // <0, 0 or >0.
    static int compare(const NaturalSortKey &a, const NaturalSortKey &b);

    friend bool operator==(const NaturalSortKey &a, const NaturalSortKey &b) { return a.parts_ == b.parts_; }
    friend bool operator!=(const NaturalSortKey &a, const NaturalSortKey &b) { return !(a == b); }
    friend bool operator<(const NaturalSortKey &a, const NaturalSortKey &b) { return compare(a, b) < 0; }
    friend bool operator>(const NaturalSortKey &a, const NaturalSortKey &b) { return compare(a, b) > 0; }
    friend bool operator<=(const NaturalSortKey &a, const NaturalSortKey &b) { return compare(a, b) <= 0; }
    friend bool operator>=(const NaturalSortKey &a, const NaturalSortKey &b) { return compare(a, b) >= 0; }

private:
    std::vector<NaturalKeyPart> parts_;
};

// NFKC, then full case folding, then the text cut into digit runs (Unicode Nd, any script,
// each digit by its decimal value) and the pieces between them. A null or empty text gives
// the empty key.
NaturalSortKey natural_text_sort_key(std::u32string_view text);
NaturalSortKey natural_text_sort_key(const QString &text);

}  // namespace veldran
