#pragma once

// An imported text's metadata record as the window holds it, per text, in undo snapshots
// and wherever a copy goes. Most members are a few flags and strings and stay a JSON tree.
// The speaker-code resolutions name, for each code the text shares with the corpus, every
// text that already held it: on a corpus whose texts share codes they grow with the square
// of its texts, and as a tree of nodes they came to more than the corpus itself. Those an
// import settles are held as they were settled, each list of names a view of the corpus's
// own; those read from a project as their JSON text, compressed (the names repeat from one
// text to the next) and shared between copies. Either becomes the same tree again only when
// the whole record is asked for; the record reads and saves exactly as the tree it was
// made from.

#include "base/python_json.h"
#include "storage/import/import_pipeline.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace veldran::window {

class ImportMetadataRecord {
public:
    // An empty record.
    ImportMetadataRecord();
    explicit ImportMetadataRecord(ordered_json &&record);
    // As made from a copy of `record`, without copying the resolutions' tree only to write
    // it as text.
    explicit ImportMetadataRecord(const ordered_json &record);

    // The whole record, member for member as it was made and set since.
    ordered_json json() const;
    // The record without the members held as text, for reading its flags and strings.
    const ordered_json &fields() const { return fields_; }
    bool is_object() const { return fields_.is_object(); }
    // As json()[key] = value would: a member set keeps its place, a new one comes last.
    void set(const std::string &key, ordered_json value);
    // As set("speaker_code_resolutions", corpus_import::speaker_code_resolutions_json(
    // resolutions)) would, their tree made only when the whole record is asked for if the
    // record holds no resolutions yet. None changes nothing.
    void hold_resolutions(std::vector<corpus_import::SpeakerCodeResolution> resolutions);

    friend bool operator==(const ImportMetadataRecord &a, const ImportMetadataRecord &b)
    {
        return a.json() == b.json();
    }
    friend bool operator!=(const ImportMetadataRecord &a, const ImportMetadataRecord &b) { return !(a == b); }

private:
    // The held member's text being written and compressed on a pool thread, for a record
    // made from a tree: thousands of records made at once would otherwise wait on it. Shared
    // by the record's copies; whoever needs the text first while nobody has begun it writes it.
    struct Pending;

    // The held member's compressed text, or null when it stays in the tree.
    static QByteArray held_text_of(const ordered_json &value);
    // The held member's JSON text compressed; null when it is too long to compress.
    static QByteArray compressed(const std::string &text);
    // Whether the held member's text can be written, so that its tree can leave the record.
    static bool holds_as_text(const ordered_json &value);
    // Takes `value`, which holds_as_text, from the tree at `position`, its text written later.
    void hold_later(ordered_json value, std::size_t position);
    // The held text, waiting for it while it is written; null when the record holds none
    // apart, or its writing failed after all, and then `kept` holds the tree.
    QByteArray held_text(const ordered_json **kept) const;

    ordered_json fields_;
    // The resolutions' JSON text compressed, and their place among the whole record's
    // members; null when the record holds none apart.
    QByteArray held_text_;
    // The resolutions an import handed over, held instead of a text until the whole record
    // is asked for.
    std::vector<corpus_import::SpeakerCodeResolution> resolutions_;
    std::size_t held_position_ = 0;
    std::shared_ptr<Pending> pending_;
};

}  // namespace veldran::window
