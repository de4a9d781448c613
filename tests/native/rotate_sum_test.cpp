/*
 * Checks RotateSum, which for each byte rotates the running 32-bit value left by one bit and then
 * adds the byte, starting from the given seed, so a sum can be carried on across pieces.
 */
#include <gtest/gtest.h>

#include "package/rotate_sum.h"

TEST(RotateSum, RotatesBeforeAddingEachByte) {
    const uint8_t ab[] = {'a', 'b'};
    // Worked through: 0 rotated plus 97 gives 97; 97 rotated gives 194, plus 98.
    EXPECT_EQ(RotateSum(ab, 2, 0), (97u << 1) + 98u);
    const uint8_t zero[] = {0};
    // 0x80000001 rotated left gives 0x00000003, because the top bit comes round to bit 0; adding
    // the byte 0 leaves it unchanged.
    EXPECT_EQ(RotateSum(zero, 1, 0x80000001u), 0x00000003u);  // the top bit wraps around
    EXPECT_EQ(RotateSum(ab, 0, 1234), 1234u);
    EXPECT_EQ(RotateSumString("ab", 0), RotateSum(ab, 2, 0));
}

TEST(RotateSum, ContinuesAcrossPieces) {
    const uint8_t data[] = {1, 2, 3, 250, 251, 252, 0, 7};
    uint32_t whole = RotateSum(data, sizeof data, 0);
    uint32_t split = RotateSum(data + 3, 5, RotateSum(data, 3, 0));
    EXPECT_EQ(whole, split);
}
