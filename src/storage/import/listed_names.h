#pragma once

// The names of the texts carrying a speaker code, as far as the corpus listed them when
// they were taken. An import of thousands of texts sharing codes asks about each code with
// every earlier text named, and each text's metadata keeps that list: held as copies, the
// lists were copied and freed name by name for every text, so the import's cost grew with
// the square of its texts. A list that only grows at its end is taken instead as a view of
// its first names, which the names added later never reach.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace veldran::corpus_import {

class ListedNames {
public:
    ListedNames() = default;
    // A list of its own (implicit, so that a list of names reads as one).
    ListedNames(const QStringList &names);  // NOLINT(google-explicit-constructor)
    ListedNames(std::initializer_list<QString> names);

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    const QString &operator[](int index) const;
    const QString *begin() const;
    const QString *end() const { return begin() + count_; }
    QStringList to_list() const;
    // Whether these names begin with all of `earlier`: at once for a view of the same
    // list taken before, name by name otherwise.
    bool begins_with(const ListedNames &earlier) const;

    friend bool operator==(const ListedNames &a, const ListedNames &b)
    {
        return a.count_ == b.count_ && a.begins_with(b);
    }

private:
    friend class GrowingNames;
    // The names in place: a block is filled at its end and never moved, so a view on
    // another thread reads only names that were there before it was taken. A full list
    // moves on to a larger block and leaves the old one to the views of it.
    struct Block {
        Block(int room, std::uint64_t of_list);
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
        ~Block();
        QString *names;
        int size = 0;
        int capacity;
        // Which list the block holds names of; never used twice.
        std::uint64_t list;
    };
    static std::uint64_t new_list();

    std::shared_ptr<const Block> block_;
    int count_ = 0;
};

// The one list a code's views are taken of. Added to and viewed on one thread.
class GrowingNames {
public:
    GrowingNames();
    void append(const QString &name);
    // The names so far.
    ListedNames names() const;

private:
    std::shared_ptr<ListedNames::Block> block_;
};

}  // namespace veldran::corpus_import
