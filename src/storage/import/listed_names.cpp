/*
 * Keeps names in shared blocks, so that a view is no more than a block pointer and a count.
 * GrowingNames constructs strings at the block's end, and names() hands out the block with its
 * size at that moment; ListedNames then reads up to its own count. The list number passes from a
 * full block to its larger successor, which lets begins_with recognise two views of one list
 * without comparing strings.
 */
#include "storage/import/listed_names.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

namespace veldran::corpus_import {

namespace {

constexpr int FIRST_CAPACITY = 16;

}  // namespace

ListedNames::Block::Block(int room, std::uint64_t of_list)
    : names(std::allocator<QString>().allocate(static_cast<std::size_t>(room))), capacity(room), list(of_list)
{
}

ListedNames::Block::~Block()
{
    // Slots from size up to capacity hold raw memory, so the strings are destroyed by size but the
    // memory is returned by capacity, as it was allocated.
    std::destroy_n(names, size);
    std::allocator<QString>().deallocate(names, static_cast<std::size_t>(capacity));
}

std::uint64_t ListedNames::new_list()
{
    static std::atomic<std::uint64_t> lists{0};
    return ++lists;
}

ListedNames::ListedNames(const QStringList &names) : count_(names.size())
{
    if (names.isEmpty()) {
        return;
    }
    auto block = std::make_shared<Block>(count_, new_list());
    for (const QString &name : names) {
        new (block->names + block->size) QString(name);
        ++block->size;
    }
    block_ = std::move(block);
}

ListedNames::ListedNames(std::initializer_list<QString> names) : ListedNames(QStringList(names)) {}

const QString &ListedNames::operator[](int index) const
{
    Q_ASSERT(index >= 0 && index < count_);
    return block_->names[index];
}

const QString *ListedNames::begin() const { return block_ ? block_->names : nullptr; }

QStringList ListedNames::to_list() const
{
    QStringList names;
    names.reserve(count_);
    for (const QString &name : *this) {
        names << name;
    }
    return names;
}

bool ListedNames::begins_with(const ListedNames &earlier) const
{
    if (earlier.count_ > count_) {
        return false;
    }
    // The empty case must come first: an empty view has no block to ask. Past it both counts are
    // above 0, so both blocks exist.
    if (earlier.count_ == 0 || (block_->list == earlier.block_->list)) {
        return true;
    }
    return std::equal(earlier.begin(), earlier.end(), begin());
}

GrowingNames::GrowingNames() : block_(std::make_shared<ListedNames::Block>(FIRST_CAPACITY, ListedNames::new_list())) {}

void GrowingNames::append(const QString &name)
{
    // With 16 names held, the 17th brings a block of 32 under the same list number, so views of
    // the old block still match new ones at once.
    if (block_->size == block_->capacity) {
        // The views of the full block keep it; the names move on, each copy sharing its text.
        auto larger = std::make_shared<ListedNames::Block>(block_->capacity * 2, block_->list);
        for (int index = 0; index < block_->size; ++index) {
            new (larger->names + index) QString(block_->names[index]);
            ++larger->size;
        }
        block_ = std::move(larger);
    }
    new (block_->names + block_->size) QString(name);
    ++block_->size;
}

ListedNames GrowingNames::names() const
{
    ListedNames view;
    if (block_->size > 0) {
        view.block_ = block_;
        view.count_ = block_->size;
    }
    return view;
}

}  // namespace veldran::corpus_import
