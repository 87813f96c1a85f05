#include "window/core/import_metadata_record.h"

#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace veldran::window {

namespace {

constexpr const char *HELD_KEY = "speaker_code_resolutions";

// Whether the value reads back from its text as the very same tree. Numbers are left out:
// the tree keeps signed, unsigned and float apart in ways the text need not give back.
bool reads_back_exactly(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::object:
    case ordered_json::value_t::array:
        for (const ordered_json &item : value) {
            if (!reads_back_exactly(item)) {
                return false;
            }
        }
        return true;
    case ordered_json::value_t::string:
    case ordered_json::value_t::boolean:
    case ordered_json::value_t::null:
        return true;
    default:
        return false;
    }
}

py::DumpOptions held_text_options()
{
    py::DumpOptions options = py::DumpOptions::compact();
    options.ensure_ascii = false;
    return options;
}

}  // namespace

ImportMetadataRecord::ImportMetadataRecord() : fields_(ordered_json::object()) {}

QByteArray ImportMetadataRecord::held_text_of(const ordered_json &value)
{
    if (!value.is_array() || value.empty() || !reads_back_exactly(value)) {
        return QByteArray();
    }
    std::string text;
    try {
        text = py::dumps(value, held_text_options());
    } catch (const JsonError &) {
        // Text that is not UTF-8 has no JSON text to hold: the tree stays as it is.
        return QByteArray();
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return QByteArray();
    }
    return qCompress(reinterpret_cast<const uchar *>(text.data()), static_cast<int>(text.size()), 1);
}

ImportMetadataRecord::ImportMetadataRecord(ordered_json &&record) : fields_(std::move(record))
{
    if (!fields_.is_object()) {
        return;
    }
    const auto found = fields_.find(HELD_KEY);
    if (found == fields_.end()) {
        return;
    }
    QByteArray held = held_text_of(*found);
    if (held.isNull()) {
        return;
    }
    held_position_ = static_cast<std::size_t>(std::distance(fields_.begin(), found));
    held_text_ = std::move(held);
    fields_.erase(found);
}

ImportMetadataRecord::ImportMetadataRecord(const ordered_json &record)
{
    const auto found = record.is_object() ? record.find(HELD_KEY) : record.end();
    QByteArray held = found != record.end() ? held_text_of(*found) : QByteArray();
    if (held.isNull()) {
        fields_ = record;
        return;
    }
    fields_ = ordered_json::object();
    for (auto member = record.begin(); member != record.end(); ++member) {
        if (member != found) {
            fields_[member.key()] = *member;
        }
    }
    held_position_ = static_cast<std::size_t>(std::distance(record.begin(), found));
    held_text_ = std::move(held);
}

ordered_json ImportMetadataRecord::json() const
{
    if (held_text_.isNull()) {
        return fields_;
    }
    ordered_json whole = ordered_json::object();
    std::size_t index = 0;
    for (auto member = fields_.begin();; ++member, ++index) {
        if (index == held_position_) {
            const QByteArray text = qUncompress(held_text_);
            whole[HELD_KEY] = py::loads(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        }
        if (member == fields_.end()) {
            break;
        }
        whole[member.key()] = *member;
    }
    return whole;
}

void ImportMetadataRecord::set(const std::string &key, ordered_json value)
{
    if (key == HELD_KEY || !fields_.is_object()) {
        ordered_json whole = json();
        whole[key] = std::move(value);
        *this = ImportMetadataRecord(std::move(whole));
        return;
    }
    // A new member goes after all the others, the held one included.
    fields_[key] = std::move(value);
}

}  // namespace veldran::window
