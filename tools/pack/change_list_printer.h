// The inspector's view of a change-list chunk, read with the runtime's own
// record views so that what is printed is what the installer would apply.
#pragma once
#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>

namespace kpack {

using QuoteText = std::function<std::string(const std::string&)>;

// Prints the list held by a chunk body as stored (scrambled) and returns the
// damage found ("" for none): records the count announces that are not whole,
// or bytes after the last record.
std::string PrintChangeList(std::ostream& out, uint16_t id, const uint8_t* body, uint32_t length,
                            const QuoteText& quote);

}  // namespace kpack
