#include "window/core/import_metadata_record.h"

#include "base/utf8.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

struct ImportMetadataRecord::Pending {
    // The tree, until its text is written (and for good when that fails).
    std::optional<ordered_json> tree;
    QByteArray text;
    std::atomic<bool> begun{false};
    std::mutex mutex;
    std::condition_variable written;
    bool done = false;

    // Writes the text unless someone else began it; then waits until it is written.
    void settle()
    {
        if (!begun.exchange(true)) {
            QByteArray made = held_text_of(*tree);
            const std::lock_guard<std::mutex> lock(mutex);
            text = std::move(made);
            if (!text.isNull()) {
                tree.reset();
            }
            done = true;
            written.notify_all();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        written.wait(lock, [this] { return done; });
    }
};

ImportMetadataRecord::ImportMetadataRecord() : fields_(ordered_json::object()) {}

bool ImportMetadataRecord::holds_as_text(const ordered_json &value)
{
    // What held_text_of takes and writes without failing: strings it can encode, and no
    // numbers. The walk is cheap beside writing and compressing the text.
    if (!value.is_array() || value.empty()) {
        return false;
    }
    struct Walk {
        static bool holdable(const ordered_json &item)
        {
            switch (item.type()) {
            case ordered_json::value_t::object:
                for (auto member = item.begin(); member != item.end(); ++member) {
                    if (!utf8::valid(member.key()) || !holdable(*member)) {
                        return false;
                    }
                }
                return true;
            case ordered_json::value_t::array:
                for (const ordered_json &inner : item) {
                    if (!holdable(inner)) {
                        return false;
                    }
                }
                return true;
            case ordered_json::value_t::string:
                return utf8::valid(item.get_ref<const std::string &>());
            case ordered_json::value_t::boolean:
            case ordered_json::value_t::null:
                return true;
            default:
                return false;
            }
        }
    };
    return Walk::holdable(value);
}

namespace {

// Records whose texts are still to be written, handed to a pool thread in batches: an
// import makes one record per text, and waking a thread for each cost the window about as
// much as the writing it saved. A record read before its batch goes writes its own text.
class PendingBatch {
public:
    static constexpr std::size_t BATCH = 16;

    void add(std::function<void()> settle)
    {
        std::vector<std::function<void()>> settles;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_.push_back(std::move(settle));
            if (held_.size() < BATCH) {
                return;
            }
            settles.swap(held_);
        }
        QThreadPool::globalInstance()->start([settles = std::move(settles)] {
            for (const std::function<void()> &each : settles) {
                each();
            }
        });
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> held_;
};

PendingBatch &pending_batch()
{
    static PendingBatch batch;
    return batch;
}

}  // namespace

void ImportMetadataRecord::hold_later(ordered_json value, std::size_t position)
{
    pending_ = std::make_shared<Pending>();
    pending_->tree = std::move(value);
    held_position_ = position;
    pending_batch().add([pending = pending_] { pending->settle(); });
}

QByteArray ImportMetadataRecord::held_text(const ordered_json **kept) const
{
    *kept = nullptr;
    if (!pending_) {
        return held_text_;
    }
    pending_->settle();
    if (pending_->text.isNull()) {
        *kept = &*pending_->tree;
    }
    return pending_->text;
}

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
    return compressed(text);
}

QByteArray ImportMetadataRecord::compressed(const std::string &text)
{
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
    if (holds_as_text(*found)) {
        const auto position = static_cast<std::size_t>(std::distance(fields_.begin(), found));
        ordered_json value = std::move(*found);
        fields_.erase(found);
        hold_later(std::move(value), position);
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
    const bool later = found != record.end() && holds_as_text(*found);
    QByteArray held = found != record.end() && !later ? held_text_of(*found) : QByteArray();
    if (later) {
        // A copy of the tree for the writing, which costs far less than writing it here.
        fields_ = ordered_json::object();
        for (auto member = record.begin(); member != record.end(); ++member) {
            if (member != found) {
                fields_[member.key()] = *member;
            }
        }
        hold_later(*found, static_cast<std::size_t>(std::distance(record.begin(), found)));
        return;
    }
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
    const ordered_json *kept = nullptr;
    const QByteArray held = resolutions_.empty() ? held_text(&kept) : QByteArray();
    if (held.isNull() && kept == nullptr && resolutions_.empty()) {
        return fields_;
    }
    ordered_json whole = ordered_json::object();
    std::size_t index = 0;
    for (auto member = fields_.begin();; ++member, ++index) {
        if (index == held_position_) {
            if (!resolutions_.empty()) {
                whole[HELD_KEY] = corpus_import::speaker_code_resolutions_json(resolutions_);
            } else if (kept != nullptr) {
                whole[HELD_KEY] = *kept;
            } else {
                const QByteArray text = qUncompress(held);
                whole[HELD_KEY] = py::loads(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
            }
        }
        if (member == fields_.end()) {
            break;
        }
        whole[member.key()] = *member;
    }
    return whole;
}

void ImportMetadataRecord::hold_resolutions(std::vector<corpus_import::SpeakerCodeResolution> resolutions)
{
    if (resolutions.empty()) {
        return;
    }
    if (!fields_.is_object() || pending_ || !held_text_.isNull() || !resolutions_.empty() ||
        fields_.contains(HELD_KEY)) {
        set(HELD_KEY, corpus_import::speaker_code_resolutions_json(resolutions));
        return;
    }
    resolutions_ = std::move(resolutions);
    // A new member, after all the others.
    held_position_ = fields_.size();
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
