// Runs a cross-built program as a Windows program starts another: with
// CreateProcess and standard handles of its own making (anonymous pipes, a
// file, NUL, none), and compares every byte it writes and its exit code with
// the golden files of one case. Built with MinGW-w64, run under wine.
//
//   windows_runner MODE PROGRAM CASE
//
// CASE is the path of the case without an extension; the modes are told in
// Modes.h. E2E_PLATFORM=windows makes the golden files the Windows build's
// (see Golden.h).
//
// Exit code: 0 pass, 1 mismatch, 2 broken case.

#include <cstdio>
#include <filesystem>
#include <string>

#include "Failure.h"
#include "Modes.h"
#include "Verdict.h"

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc != 4) {
    std::printf("usage: windows_runner MODE PROGRAM CASE\n");
    return static_cast<int>(e2e::Verdict::kBrokenCase);
  }
  const std::string mode = e2e::Utf8(argv[1]);
  const std::string casePath = e2e::Utf8(argv[3]);
  e2e::Verdict verdict = e2e::Verdict::kBrokenCase;
  try {
    const e2e::WindowsMode* found = e2e::FindWindowsMode(mode);
    if (found == nullptr) throw e2e::BrokenCase("unknown mode " + mode);
    verdict = e2e::RunWindowsCase(*found, argv[2], casePath);
  } catch (const e2e::BrokenCase& broken) {
    std::printf("broken case: %s\n", broken.what());
  }
  std::printf("%s: %s %s\n", e2e::VerdictName(verdict), mode.c_str(), casePath.c_str());
  return static_cast<int>(verdict);
}
