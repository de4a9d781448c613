// The rights a program asks Windows for when it starts: the level of the
// requestedExecutionLevel element in its manifest (resource type 24, id 1).
// The runtime and the built-in uninstaller ask for administrator rights; a
// package installed for the user who runs it must run without them, so
// kestrel-pack gives both programs the invoker's level, in place: the
// attribute keeps its length (blanks after it, which XML allows between
// attributes), so no resource and no section moves.
#pragma once
#include <optional>
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

// The level that runs a program with the rights of whoever starts it, and
// the one that runs it only with an administrator's.
constexpr char kInvokerLevel[] = "asInvoker";
constexpr char kAdministratorLevel[] = "requireAdministrator";

// The level the program's manifest asks for ("requireAdministrator",
// "asInvoker", ...), or nullopt when the program has no manifest or its
// manifest names no level. Throws std::invalid_argument for a damaged
// program.
std::optional<std::string> RequestedExecutionLevel(const Bytes& program);

// `program` with the level of its manifest made "asInvoker", nothing else
// changed but the checksum. Throws std::invalid_argument, saying why, for a
// program without a manifest or whose manifest names no level (Windows would
// guess from its name whether it needs administrator rights), and for a
// signed program (its signature would no longer match).
Bytes WithInvokerLevel(const Bytes& program);

}  // namespace kpack
