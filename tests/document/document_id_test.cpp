// Document ids in a fresh process. This binary holds no other test, so the documents made here
// are the process's first.
#include <gtest/gtest.h>

#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"

TEST(DocumentIds, StartAtOneAndCountUp) {
  quorvex::Document first;
  quorvex::Document second;
  EXPECT_EQ(first.id(), 1u);
  EXPECT_EQ(second.id(), 2u);
  quorvex::Document moved(std::move(second));
  EXPECT_EQ(moved.id(), 2u);  // a move keeps the record and its id
  EXPECT_EQ(quorvex::detail::next_document_id(), 3u);
}
