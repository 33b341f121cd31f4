#pragma once
// Sorting and duplicate removal of the line list by key fields (see
// KeyFields) instead of whole lines. Only spans move; text stays.
#include <cstdint>
#include <functional>

#include "workspace/KeyFields.h"
#include "workspace/LineList.h"
#include "workspace/Reorder.h"

namespace varnopel {

// Stable: lines whose keys compare equal keep their order, descending too
// (descending exchanges the operands of the key comparison).
void SortLinesByKey(LineList& list, const KeyFields& key, SortOrder order, bool descending);

// Keeps the first line of every distinct key (key fields equal byte for
// byte), in input order. poll(i, repeated) is called after each line of the
// scan and returns true to cancel; a cancelled removal leaves the list as it
// was.
DedupResult RemoveDuplicatesByKey(LineList& list, const KeyFields& key,
                                  const std::function<bool(int64_t, bool)>& poll = {});

}  // namespace varnopel
