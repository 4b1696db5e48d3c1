#pragma once

#include <cstdint>
#include <string_view>

// What the POSIX backend needs to know of the running executable that POSIX
// itself does not tell; each system gives it in a source of its own.
namespace runtime {

// The executable's file name without its directory, as the system spells
// it; found without asking for memory, or empty where it cannot be found.
std::string_view ExecutableFileName();

// The address the executable was loaded at, or 0 where the system does not
// tell it, so that a code location is reported as its absolute address.
std::uintptr_t LoadAddress();

}  // namespace runtime
