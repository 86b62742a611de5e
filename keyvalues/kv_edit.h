// Edits and lookups on a KvTree that the material update rests on: set, add
// and remove entries of a block so the rewriter can write only those back.
#pragma once

#include <string>
#include <string_view>

#include "keyvalues/kv_tree.h"

namespace tesk {

// The first node of a sibling list whose key equals `key` (equalNoCase) and
// whose condition, if any, holds on a Windows PC (entryApplies), or null.
KvNode* findKey(KvNode* first, std::string_view key);
const KvNode* findKey(const KvNode* first, std::string_view key);

// The first child of `block` with that key gets the string value `text`;
// without one, a new child (state 1) goes to the front of the child list.
// When the first child with that key holds a block, nothing is changed and
// the result is false: a value in its place would lose the block's entries.
bool setKeyString(KvNode& block, std::string_view key, std::string_view text);

// The first child with that key loses its string value and gets `number`
// with numberSet 1; without one, a new child (state 1, the number) goes to
// the front of the child list. A block entry is left as it is and the
// result is false, as for setKeyString.
bool setKeyNumber(KvNode& block, std::string_view key, double number);

// Marks the first child with that key removed (state -1), a block with all
// its entries too; one an edit added is taken out of the list; nothing
// otherwise.
void removeKey(KvNode& block, std::string_view key);

// Lookups on a sibling list; the first match wins.
bool hasKey(const KvNode* first, std::string_view key);
// The node's number, or false and 0.
bool getKeyNumber(const KvNode* first, std::string_view key, double& out);
// The node's string value (empty when it holds none), or false and `out` untouched.
bool getKeyString(const KvNode* first, std::string_view key, std::string& out);

}  // namespace tesk
