// Texts kept once each and named by a small number. A district's report
// names the same few tables, columns and codes tens of thousands of times;
// each costs its bytes once, and every later mention four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace lantrevo {

using TextId = std::uint32_t;

class TextPool {
public:
    // The empty text, which every pool has without adding it.
    static constexpr TextId kEmpty = 0;

    TextPool();

    // The text's number: the one it had when it was added before, else a
    // new one. The text is copied.
    TextId add(std::string_view text);
    // The text of a number add gave, valid as long as the pool.
    std::string_view operator[](TextId id) const { return texts_[id]; }
    // How many different texts the pool holds, the empty one included.
    std::size_t size() const { return texts_.size(); }

private:
    std::string_view copy(std::string_view text);
    std::size_t slotOf(std::string_view text) const;
    void growSlots();

    // The texts' bytes, in blocks that never move what they hold.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    // By number; a deque grows without copying what it has.
    std::deque<std::string_view> texts_;
    // Numbers by their text's hash, open addressing with linear probing; 0,
    // the empty text, is never looked up here and marks a free slot.
    std::vector<TextId> slots_;
};

}  // namespace lantrevo
