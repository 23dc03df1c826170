#include <gtest/gtest.h>
#include "quorvex/memory.hpp"
TEST(Memory, Placeholder) { void* p = quorvex::mem::allocate(10, 8); EXPECT_NE(p, nullptr); quorvex::mem::deallocate(p); }
