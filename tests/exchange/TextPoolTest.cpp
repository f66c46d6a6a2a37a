// The pool of texts: one number per text, the text back by its number, and
// every text left where it was as the pool grows.
#include "exchange/TextPool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {
namespace {

TEST(TextPool, OneNumberPerTextAndTheTextBackByIt) {
    const std::string longText(100 * 1024, 'x');  // longer than a block of the pool
    const std::string texts[] = {
        "ASIGT",        "asigt",  "ASIGT ",       "A", std::string("a\0b", 3), std::string("a\0c", 3),
        "\x80\x81\xe9", longText, longText + "y",
    };
    TextPool pool;
    std::vector<TextId> ids;
    for (const std::string& text : texts) ids.push_back(pool.add(text));
    EXPECT_EQ(pool.size(), std::size(texts) + 1);  // and the empty text
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(ids[i], TextPool::kEmpty);
        EXPECT_EQ(pool[ids[i]], texts[i]);
        // Added again, from a copy of its own, it is found, not added.
        EXPECT_EQ(pool.add(std::string(texts[i])), ids[i]);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << j;
    }
    EXPECT_EQ(pool.size(), std::size(texts) + 1);
    EXPECT_EQ(pool.add(""), TextPool::kEmpty);
    EXPECT_EQ(pool[TextPool::kEmpty], "");
}

// Enough texts for many blocks and several larger tables of numbers: the
// views given early still read their texts, and every text keeps its number.
TEST(TextPool, TextsStayWhereTheyWereAsThePoolGrows) {
    TextPool pool;
    const TextId first = pool.add("PROFT");
    const std::string_view firstView = pool[first];
    std::vector<TextId> ids;
    for (int i = 0; i < 200000; ++i) ids.push_back(pool.add("MAT" + std::to_string(i)));
    EXPECT_EQ(pool.size(), 200002u);
    EXPECT_EQ(firstView, "PROFT");
    EXPECT_EQ(firstView.data(), pool[first].data());
    EXPECT_EQ(pool.add("PROFT"), first);
    for (int i = 0; i < 200000; i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pool[ids[i]], "MAT" + std::to_string(i));
        EXPECT_EQ(pool.add("MAT" + std::to_string(i)), ids[i]);
    }
}

}  // namespace
}  // namespace lantrevo
