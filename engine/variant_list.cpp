/*
 * UnscrambledList unscrambles a variant's list in place for as long as the object lives and starts
 * a change-list walk over it. The destructor runs the same routine over the list again.
 */
#include "engine/variant_list.h"

#include "base/run_state.h"
#include "package/list_scramble.h"

UnscrambledList::UnscrambledList(Block* list, uint8_t scrambleStart)
    : list_(list), start_(scrambleStart) {
    UnscrambleList(list_->data, list_->length, start_);
    StartChangeList(&walk, list_->data, list_->length);
}

UnscrambledList::~UnscrambledList() { UnscrambleList(list_->data, list_->length, start_); }

VariantSlot* CurrentVariantSlot() {
    const int current = g_runState.currentVariant;
    // Null when no variant is chosen (a negative index) or when the index lies past the package's
    // variants.
    return current >= 0 && current < g_package.variantCount ? &g_package.variants[current]
                                                            : nullptr;
}
