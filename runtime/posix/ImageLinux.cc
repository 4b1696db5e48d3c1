// The running executable on Linux: its name from /proc/self/exe, falling
// back to glibc's program_invocation_short_name; its load address from
// dl_iterate_phdr (glibc and musl), whose first object is the executable.
#include <errno.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/posix/Image.h"

namespace runtime {
namespace {

int FindLoadAddress(struct dl_phdr_info* info, std::size_t, void* found) {
  *static_cast<std::uintptr_t*>(found) = info->dlpi_addr;
  return 1;
}

std::string_view InvocationName() {
#if defined(__GLIBC__)
  return program_invocation_short_name;
#else
  return {};
#endif
}

}  // namespace

std::string_view ExecutableFileName() {
  static char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return InvocationName();
  const std::string_view full(path, static_cast<std::size_t>(length));
  return full.substr(full.find_last_of('/') + 1);
}

std::uintptr_t LoadAddress() {
  std::uintptr_t base = 0;
  dl_iterate_phdr(FindLoadAddress, &base);
  return base;
}

}  // namespace runtime
