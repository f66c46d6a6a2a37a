#include "exchange/TextPool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lantrevo {
namespace {

// Blocks of this size hold a few thousand short texts each; a longer text
// gets a block of its own.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kFirstSlots = 64;

std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

TextPool::TextPool() : slots_(kFirstSlots, kEmpty) { texts_.emplace_back(); }

std::string_view TextPool::copy(std::string_view text) {
    if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
        blockSize_ = std::max(kBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, text.data(), text.size());
    blockUsed_ += text.size();
    return {at, text.size()};
}

// The slot that holds text's number, or the free slot where it belongs.
std::size_t TextPool::slotOf(std::string_view text) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashOf(text) & mask;
    while (slots_[slot] != kEmpty && texts_[slots_[slot]] != text) slot = (slot + 1) & mask;
    return slot;
}

void TextPool::growSlots() {
    std::vector<TextId> old(slots_.size() * 2, kEmpty);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const TextId id : old) {
        if (id == kEmpty) continue;
        std::size_t slot = hashOf(texts_[id]) & mask;
        while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
        slots_[slot] = id;
    }
}

TextId TextPool::add(std::string_view text) {
    if (text.empty()) return kEmpty;
    std::size_t slot = slotOf(text);
    if (slots_[slot] != kEmpty) return slots_[slot];
    if (texts_.size() == std::numeric_limits<TextId>::max())
        throw std::length_error("TextPool: too many texts");
    // At most half full, so that a probe meets a free slot soon.
    if (2 * texts_.size() >= slots_.size()) {
        growSlots();
        slot = slotOf(text);
    }
    const auto id = static_cast<TextId>(texts_.size());
    texts_.push_back(copy(text));
    slots_[slot] = id;
    return id;
}

}  // namespace lantrevo
