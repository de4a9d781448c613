/*
 * Scans the size table once. An exact screen match is returned at once; otherwise the best
 * candidate seen so far is kept.
 */
#include "package/picture_choice.h"

#include "base/byte_order.h"

int32_t ChooseBackgroundPicture(const uint8_t* table, uint32_t length, int32_t screenWidth,
                                int32_t screenHeight) {
    if (length < 4) return -1;
    uint32_t count = ReadU32(table);
    // The count is bounded by what the bytes can hold. For example, a length of 20 allows at most
    // two pairs.
    if (count == 0 || count > (length - 4) / 8) return -1;
    int32_t chosen = -1, chosenW = 0, chosenH = 0;
    bool chosenLarge = false;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t w = ReadI32(table + 4 + 8 * i);
        int32_t h = ReadI32(table + 8 + 8 * i);
        if (w == screenWidth && h == screenHeight) return static_cast<int32_t>(i);
        // A large picture always displaces a small one. A small picture displaces only a smaller
        // small one, and only if it is strictly bigger in both dimensions. A large one displaces
        // another large one only if it is strictly smaller in both. Ties keep the earlier entry.
        bool large = w >= screenWidth || h >= screenHeight;
        bool take;
        if (chosen < 0)
            take = true;
        else if (!large)
            take = !chosenLarge && w > chosenW && h > chosenH;
        else
            take = !chosenLarge || (w < chosenW && h < chosenH);
        if (take) {
            chosen = static_cast<int32_t>(i);
            chosenW = w;
            chosenH = h;
            chosenLarge = large;
        }
    }
    return chosen;
}
