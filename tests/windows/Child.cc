/*
 * Starts a program on three given standard handles and later waits for it up to a deadline. The
 * constructor keeps just the process handle; Await then gives the exit code, or ends a program
 * that overruns. Either way it sets ended_, which tells the destructor that nothing is left to
 * terminate.
 */
#include "Child.h"

#include <cstdio>
#include <string>

#include "Failure.h"

namespace e2e {

namespace {

constexpr int kStartAttempts = 3;

}  // namespace

Child::Child(const std::filesystem::path& program, const std::array<HANDLE, 3>& handles) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles[0];
  startup.hStdOutput = handles[1];
  startup.hStdError = handles[2];
  PROCESS_INFORMATION started = {};
  // No console: the program meets only the handles it is given. Wine now
  // and then fails a start under load with ERROR_INTERNAL_ERROR, which a
  // second try gets past.
  BOOL ok = FALSE;
  for (int attempt = 0; attempt < kStartAttempts && !ok; ++attempt) {
    // CreateProcessW may write into its command line, hence the mutable string. TRUE lets the
    // child inherit the handles in startup.
    ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        DETACHED_PROCESS, nullptr, nullptr, &startup, &started);
    if (!ok && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!ok) throw WindowsFailure("CreateProcess " + Utf8(program));
  CloseHandle(started.hThread);
  process_ = Handle(started.hProcess);
}

Child::~Child() {
  if (!ended_) TerminateProcess(process_.Get(), 1);
}

std::optional<DWORD> Child::Await(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  // A deadline already past gives 0, a mere poll; the unsigned subtraction would wrap round
  // instead.
  const DWORD left = deadline > now ? static_cast<DWORD>(deadline - now) : 0;
  if (WaitForSingleObject(process_.Get(), left) != WAIT_OBJECT_0) {
    std::printf("the program hung and was ended after %lu ms\n", kWatchdogMilliseconds);
    TerminateProcess(process_.Get(), 1);
    // TerminateProcess returns before the process is gone, so its end is awaited.
    WaitForSingleObject(process_.Get(), INFINITE);
    ended_ = true;
    return std::nullopt;
  }
  ended_ = true;
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.Get(), &code)) throw WindowsFailure("GetExitCodeProcess");
  return code;
}

}  // namespace e2e
