#pragma once

// The compiler-specific spellings the runtime needs, kept in one place so that
// another compiler means one file changed.
#if defined(__GNUC__) || defined(__clang__)
// Keeps a function out of line, so that the address it returns to names its caller.
#define RUNTIME_NOINLINE [[gnu::noinline]]
// Puts a function into each caller, so that few calls stand between a
// system call and the code that waits on it. Performance-critical:
// bench_read_integers measures it (bench/README.md tells why).
#define RUNTIME_ALWAYS_INLINE [[gnu::always_inline]] inline
// The address that the current function returns to; none in WebAssembly,
// whose return addresses the code cannot see (a report's location is then 0).
#if defined(__EMSCRIPTEN__)
#define RUNTIME_RETURN_ADDRESS() nullptr
#else
#define RUNTIME_RETURN_ADDRESS() __builtin_return_address(0)
#endif
#else
#error "the console runtime needs the GNU attributes and builtins of g++ or clang++"
#endif
