// The entity text of a compiled map: `{ "key" "value" ... }` blocks, one per
// entity. The reader is tolerant, as the engine's own is: what it can't pair
// it drops rather than refusing the map.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesk {

// One entity: its key/value pairs in file order (keys may repeat, as the
// outputs of an entity do).
using BspEntity = std::vector<std::pair<std::string, std::string>>;

// Splits entity text into entities. Quoted and bare tokens are taken; a
// quote left open runs to the end of the text; a '{' inside an entity ends it
// and starts the next; a key without a value, an entity without pairs, text
// outside braces and "//" comments are dropped; a zero byte ends the text.
std::vector<BspEntity> splitEntities(std::string_view text);

// The value of the first `key` (compared without case) of `entity`, or
// nothing.
const std::string* entityValue(const BspEntity& entity, std::string_view key);

}  // namespace tesk
