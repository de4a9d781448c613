// One change list of the current variant, readable while this object lives.
#pragma once
#include <stdint.h>

#include "package/change_list.h"
#include "package/setup_package.h"

// Unscrambles the list for the time of its walk and puts it back into its
// stored form afterwards, so that the block is always in one known form
// between uses, whoever reads it next.
class UnscrambledList {
  public:
    UnscrambledList(Block* list, uint8_t scrambleStart);
    ~UnscrambledList();
    UnscrambledList(const UnscrambledList&) = delete;
    UnscrambledList& operator=(const UnscrambledList&) = delete;

    ChangeListWalk walk;

  private:
    Block* list_;
    uint8_t start_;
};

// The current variant's slot; null before a variant is selected.
VariantSlot* CurrentVariantSlot();
