/*
 * Brings clipboard records from JSON into one normal form and derives the two values a record may
 * lack: its duplicate key and its size estimate. normalized_record builds a ClipboardRecord of Qt
 * strings, while normalized_ascii_record appends the same texts to a shared byte buffer and
 * declines records it cannot copy byte for byte. Both have to agree on field order, key and
 * estimate, so a change to one path needs the same change in the other. The key is a SHA-256 over
 * compact JSON, and the hash is also offered to SQL as a function.
 */
#include "models/clipboard_record.h"

#include "base/sha256.h"

#include "base/item_roles_and_limits.h"
#include "base/python_number.h"
#include "models/model_values.h"

#include <cmath>

namespace veldran::models {
namespace {

QString qstring_of_utf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string utf8_of(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// repr() of a str: single quotes unless the text holds one and no double quote.
std::string python_repr_of_text(const std::string &text)
{
    // Three cases follow: cat becomes 'cat', it's becomes "it's" without an escape, and a text
    // holding both kinds of quote keeps single quotes and escapes the inner ones.
    const bool double_quoted = text.find('\'') != std::string::npos && text.find('"') == std::string::npos;
    const char quote = double_quoted ? '"' : '\'';
    std::string out(1, quote);
    for (const char c : text) {
        // The unsigned value is needed for the range test below: where char is signed, the bytes
        // of a UTF-8 sequence would be negative, pass as control characters and be torn into
        // escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

// Containers recurse, so a nested text is quoted although python_text_of returns a top-level text
// bare. The array [true, null, "a"] becomes [True, None, 'a'].
std::string python_repr(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return "None";
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? "True" : "False";
    case ordered_json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
        return py::repr(value.get<double>());
    case ordered_json::value_t::string:
        return python_repr_of_text(value.get<std::string>());
    case ordered_json::value_t::array: {
        std::string out = "[";
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ", ";
            first = false;
            out += python_repr(item);
        }
        return out + "]";
    }
    case ordered_json::value_t::object: {
        std::string out = "{";
        bool first = true;
        // ordered_json iterates in insertion order, so the text follows the order in which the
        // members arrived; two objects with equal members in another order give different texts.
        for (const auto &[key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += python_repr_of_text(key) + ": " + python_repr(item);
        }
        return out + "}";
    }
    default:
        return std::string();
    }
}

const ordered_json &member(const ordered_json &object, const char *key)
{
    // The shared null lets the function return a reference that outlives the call. Callers
    // therefore cannot tell an absent member from an explicit null, and a value that is no object
    // reads as having no members at all.
    static const ordered_json missing;
    if (!object.is_object())
        return missing;
    const auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

// int() of the estimate: numbers and integer text; "missing, no value, 0 or an empty text"
// count as 0.
std::int64_t estimate_of(const ordered_json &value)
{
    // This test comes first so that null and empty text become 0 instead of reaching the throw at
    // the end.
    if (!py::truth(value))
        return 0;
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            throw JsonError("cannot convert float to integer");
        // The fraction is dropped toward zero, so 12.9 gives 12 and 0.5 gives 0, which the callers
        // then replace with a computed estimate.
        return static_cast<std::int64_t>(std::trunc(real));
    }
    if (value.is_string()) {
        if (const auto parsed = py_int_of_text(qstring_of_utf8(value.get<std::string>())))
            return *parsed;
    }
    throw JsonError("invalid literal for int() with base 10");
}

}  // namespace

// The first six names are the entries of values and the other seven the remaining fields, in the
// order in which the comparison below takes them.
const std::array<const char *, 13> RECORD_COLUMNS = {
    "speaker",       "left_context", "token",           "right_context", "source",
    "line",          "token_start",  "token_end",       "token_full",    "token_open_ended",
    "token_tooltip", "dedupe_key",   "estimated_bytes",
};

bool operator==(const ClipboardRecord &a, const ClipboardRecord &b)
{
    // The variant fields compare by held type first, so the integer 1 and the real 1.0 make two
    // records unequal.
    return a.values == b.values && a.token_start == b.token_start && a.token_end == b.token_end &&
           a.token_full == b.token_full && a.token_open_ended == b.token_open_ended &&
           a.token_tooltip == b.token_tooltip && a.dedupe_key == b.dedupe_key && a.estimated_bytes == b.estimated_bytes;
}

QString python_text_of(const ordered_json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return qstring_of_utf8(value.get_ref<const std::string &>());
    // Values that are not texts take their Python spelling: true becomes "True" and 3 becomes "3".
    return qstring_of_utf8(python_repr(value));
}

ClipboardValue clipboard_value_of(const ordered_json &value)
{
    // Reduces JSON to the types a ClipboardValue holds. Booleans become 1 or 0, and arrays and
    // objects become their compact JSON text, so after this step true can no longer be told from
    // 1, nor an array from a string with the same characters.
    switch (value.type()) {
    case ordered_json::value_t::boolean:
        return std::int64_t(value.get<bool>() ? 1 : 0);
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
        return value.get<std::int64_t>();
    case ordered_json::value_t::number_float:
        return value.get<double>();
    case ordered_json::value_t::string:
        return value.get<std::string>();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
        return py::dumps(value, py::DumpOptions::compact());
    default:
        return nullptr;
    }
}

ordered_json json_of(const ClipboardValue &value)
{
    if (const auto *integer = std::get_if<std::int64_t>(&value))
        return *integer;
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    // Bytes become a JSON string, so a blob and a text with equal bytes give the same key.
    if (const auto *blob = std::get_if<QByteArray>(&value))
        return std::string(blob->constData(), static_cast<size_t>(blob->size()));
    return nullptr;
}

QString record_key(const std::array<QString, 6> &values, const ClipboardValue &token_start,
                   const ClipboardValue &token_end, const ClipboardValue &token_full)
{
    // Only repacks the array as a list, so both overloads hash through the same code.
    return record_key(QStringList(values.begin(), values.end()), token_start, token_end, token_full);
}

QString record_key(const QStringList &values, const ClipboardValue &token_start, const ClipboardValue &token_end,
                   const ClipboardValue &token_full)
{
    // The position in the array carries the meaning: the values come first, then start, end and
    // full token. Values A, empty, cat, empty, a.txt and 3 with start 0, end 3 and no full token
    // hash as ["A","","cat","","a.txt","3",0,3,null].
    ordered_json array = ordered_json::array();
    for (const QString &value : values)
        array.push_back(utf8_of(value));
    array.push_back(json_of(token_start));
    array.push_back(json_of(token_end));
    array.push_back(json_of(token_full));
    py::DumpOptions options = py::DumpOptions::compact();
    // Characters beyond ASCII go into the hash as UTF-8, not as escapes. Changing this or the
    // separators changes the digests, and rows would no longer match keys made before.
    options.ensure_ascii = false;
    const std::string text = py::dumps(array, options);
    return sha256_hex(QByteArray(text.data(), static_cast<int>(text.size())));
}

std::int64_t code_point_count(const QString &text)
{
    // Starts from the UTF-16 length and takes one off per surrogate pair: a letter followed by an
    // emoji has 3 units and counts 2. Skipping the low half keeps it from being examined again,
    // and an unpaired surrogate still counts as one.
    std::int64_t count = text.size();
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

std::int64_t estimated_record_bytes(const ClipboardRecord &record)
{
    std::int64_t characters = 0;
    for (const QString &value : record.values)
        characters += code_point_count(value);
    // Only a full token held as text adds characters; null or a number adds nothing. With 20
    // characters in the values, 5 in the full token and 5 in the tooltip, the result is the
    // overhead plus 60.
    if (const auto *full = std::get_if<std::string>(&record.token_full))
        characters += code_point_count(QString::fromUtf8(full->data(), static_cast<int>(full->size())));
    characters += code_point_count(record.token_tooltip);
    return CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES + 2 * characters;
}

ClipboardRecord normalized_record(const ordered_json &keyed)
{
    ClipboardRecord record;
    const ordered_json &values = member(keyed, "values");
    // Absent values are accepted and leave six empty texts, but any other type that is not an
    // array is an error.
    if (!values.is_null() && !values.is_array())
        throw JsonError("clipboard values must be a sequence");
    size_t position = 0;
    if (values.is_array()) {
        for (const auto &value : values) {
            // Entries after the sixth are ignored, and a shorter array leaves the remaining texts
            // empty.
            if (position == 6)
                break;
            record.values[position++] = python_text_of(value);
        }
    }
    record.token_start = clipboard_value_of(member(keyed, "token_start"));
    record.token_end = clipboard_value_of(member(keyed, "token_end"));
    const ordered_json &full = member(keyed, "token_full");
    record.token_full = full.is_null() ? ClipboardValue(nullptr) : ClipboardValue(utf8_of(python_text_of(full)));
    record.token_open_ended = py::truth(member(keyed, "token_open_ended")) ? 1 : 0;
    const ordered_json &tooltip = member(keyed, "token_tooltip");
    record.token_tooltip = py::truth(tooltip) ? python_text_of(tooltip) : QString();
    const ordered_json &key = member(keyed, "dedupe_key");
    // A key that came with the record is kept without being checked against the fields; it is
    // computed only when absent or empty.
    if (py::truth(key)) {
        record.dedupe_key = python_text_of(key);
    } else {
        // The key takes the full token as it came in, before its conversion to text.
        record.dedupe_key = record_key(record.values, record.token_start, record.token_end, clipboard_value_of(full));
    }
    record.estimated_bytes = estimate_of(member(keyed, "estimated_bytes"));
    // This has to follow the texts above, because the replacement estimate is measured from them.
    // Zero and negative estimates both count as absent.
    if (record.estimated_bytes <= 0)
        record.estimated_bytes = estimated_record_bytes(record);
    return record;
}

namespace {

bool is_ascii(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The text python_text_of gives a value, when it is the value's own ASCII bytes.
const std::string *ascii_text(const ordered_json &value)
{
    if (!value.is_string())
        return nullptr;
    const std::string &text = value.get_ref<const std::string &>();
    // The pointer refers into the JSON value, which must stay alive and unchanged while the
    // pointer is used.
    return is_ascii(text) ? &text : nullptr;
}

void append_dumped(std::string &out, const ClipboardValue &value)
{
    // The two direct spellings must equal what the JSON writer gives for null and integers, since
    // the bytes are hashed; other types go through the writer with the options record_key uses.
    if (std::holds_alternative<std::nullptr_t>(value)) {
        out += "null";
    } else if (const auto *integer = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*integer);
    } else {
        py::DumpOptions options = py::DumpOptions::compact();
        options.ensure_ascii = false;
        out += py::dumps(json_of(value), options);
    }
}

}  // namespace

// In normalized_record's order, so that a faulty record raises the same error; an ASCII
// text is the same bytes whether or not it went through a QString, so the texts, the key
// and the estimate are those normalized_record gives.
bool normalized_ascii_record(const ordered_json &keyed, std::string &texts, Utf8RecordFields &fields)
{
    // Each return of false happens before anything is appended, so texts is then unchanged, though
    // fields may already be partly filled and must not be used.
    const ordered_json &values = member(keyed, "values");
    if (!values.is_null() && !values.is_array())
        return false;
    std::array<const std::string *, 6> texts_of_values{};
    size_t position = 0;
    if (values.is_array()) {
        for (const auto &value : values) {
            if (position == 6)
                break;
            texts_of_values[position] = ascii_text(value);
            if (texts_of_values[position] == nullptr)
                return false;
            ++position;
        }
    }
    fields.token_start = clipboard_value_of(member(keyed, "token_start"));
    fields.token_end = clipboard_value_of(member(keyed, "token_end"));
    const ordered_json &full = member(keyed, "token_full");
    const std::string *full_text = nullptr;
    if (!full.is_null()) {
        // Only a text passes: a full token given as a number makes the function return false, as
        // its Python spelling would have to be built first.
        full_text = ascii_text(full);
        if (full_text == nullptr)
            return false;
    }
    fields.token_open_ended = py::truth(member(keyed, "token_open_ended")) ? 1 : 0;
    const ordered_json &tooltip = member(keyed, "token_tooltip");
    const std::string *tooltip_text = nullptr;
    if (py::truth(tooltip)) {
        tooltip_text = ascii_text(tooltip);
        if (tooltip_text == nullptr)
            return false;
    }
    const ordered_json &key = member(keyed, "dedupe_key");
    const std::string *key_text = nullptr;
    if (py::truth(key)) {
        key_text = ascii_text(key);
        if (key_text == nullptr)
            return false;
    }
    fields.token_full = full_text != nullptr ? ClipboardValue(*full_text) : ClipboardValue(nullptr);

    // The buffer may already hold other records, so the offsets written below are absolute and
    // this mark is the point to return to on an exception.
    const std::size_t mark = texts.size();
    try {
        std::int64_t characters = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            // Entries 0 to 5 mark the values, 6 the tooltip, 7 the key and 8 the end, so each text
            // runs to the next entry and an absent one is an empty span. From offset 100, lengths
            // 1, 0, 3, 0, 5 and 1 give 100, 101, 101, 104, 104, 109 and then 110; a tooltip of 4
            // puts the key at 114, and a computed key of 64 digits ends at 178.
            fields.starts[i] = texts.size();
            if (texts_of_values[i] != nullptr) {
                texts += *texts_of_values[i];
                // In ASCII a byte is a code point, so the size stands in for code_point_count.
                characters += static_cast<std::int64_t>(texts_of_values[i]->size());
            }
        }
        fields.starts[6] = texts.size();
        if (tooltip_text != nullptr) {
            texts += *tooltip_text;
            characters += static_cast<std::int64_t>(tooltip_text->size());
        }
        // The full token is counted here but not appended: it travels in fields.token_full,
        // outside the offsets.
        if (full_text != nullptr)
            characters += static_cast<std::int64_t>(full_text->size());
        fields.starts[7] = texts.size();
        if (key_text != nullptr) {
            texts += *key_text;
        } else {
            // The JSON record_key hashes, written straight from the texts. The full token
            // goes in as it came, before its conversion to text.
            std::string json = "[";
            for (std::size_t i = 0; i < 6; ++i) {
                const std::size_t begin = fields.starts[i];
                const std::size_t end = i < 5 ? fields.starts[i + 1] : fields.starts[6];
                // The view points into texts, which must not grow while the JSON is being built;
                // the digest is appended only after the last view has been used.
                py::append_dumped_text(json, std::string_view(texts).substr(begin, end - begin), false);
                json += ',';
            }
            append_dumped(json, fields.token_start);
            json += ',';
            append_dumped(json, fields.token_end);
            json += ',';
            append_dumped(json, clipboard_value_of(full));
            json += ']';
            append_sha256_hex(texts, json.data(), json.size());
        }
        fields.starts[8] = texts.size();
        // A faulty estimate can throw here, after the texts were appended, which is why the
        // handler below is needed.
        fields.estimated_bytes = estimate_of(member(keyed, "estimated_bytes"));
        if (fields.estimated_bytes <= 0)
            fields.estimated_bytes = CLIPBOARD_ESTIMATED_ROW_OVERHEAD_BYTES + 2 * characters;
    } catch (...) {
        // Cuts the buffer back to the records before this one and passes the error on, so a caller
        // that continues finds no half-written text.
        texts.resize(mark);
        throw;
    }
    return true;
}

ClipboardRecord normalized_record(const ClipboardInput &input)
{
    // A finished record is returned as it is: its key and estimate are neither recomputed nor
    // checked, so whoever built it must have filled them.
    if (const auto *record = std::get_if<ClipboardRecord>(&input))
        return *record;
    return normalized_record(std::get<ordered_json>(input));
}

QString sha256_hex(const QByteArray &bytes) { return veldran::sha256_hex_of(bytes); }

void register_veldran_sha256(Database &database)
{
    // Registers a function of one argument that goes through the same sha256_hex as record_key, so
    // equal bytes give equal digests in SQL and in C++.
    database.create_function("veldran_sha256", 1, [](const std::vector<SqlValue> &arguments) -> SqlValue {
        const SqlValue &value = arguments.at(0);
        // Stays empty for NULL, 0 and 0.0, which therefore share the digest of the empty text.
        // Other numbers are hashed as their decimal text, 5 as "5" and 2.5 as "2.5", while texts
        // and blobs are hashed byte for byte, so the text "0" differs from the integer 0.
        QByteArray text;
        if (const auto *integer = std::get_if<std::int64_t>(&value)) {
            if (*integer != 0)
                text = QByteArray::number(static_cast<qlonglong>(*integer));
        } else if (const auto *real = std::get_if<double>(&value)) {
            if (*real != 0.0)
                text = QByteArray::fromStdString(py::repr(*real));
        } else if (const auto *string = std::get_if<std::string>(&value)) {
            text = QByteArray(string->data(), static_cast<int>(string->size()));
        } else if (const auto *blob = std::get_if<QByteArray>(&value)) {
            text = *blob;
        }
        const QString digest = sha256_hex(text);
        return digest.toStdString();
    });
}

}  // namespace veldran::models
