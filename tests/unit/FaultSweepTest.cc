// Every read and write of a whole dialogue, each in turn refused or cut
// short, against the run that nothing disturbed: a refusal ends the program
// with its report and leaves on the output an exact prefix of the undisturbed
// output, with nothing written after it; a short read changes nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/Console.h"
#include "runtime/Errors.h"
#include "runtime/Platform.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/ShowBytes.h"
#include "tests/support/WatchedDevices.h"
#include "tests/unit/SweptPrograms.h"

namespace {

using runtime::IoError;
using testing_support::CallFault;
using testing_support::MemorySink;
using testing_support::MemorySource;
using testing_support::ShowBytes;
using testing_support::WatchedSink;
using testing_support::WatchedSource;

struct Program {
  const char* name;
  void (*dialogue)();
  std::string input;
  // What the input ends with: none, or the refusal that fails a run at its end.
  IoError errorAtEnd;
};

// Which device a fault is put on.
enum class Device { kInput, kOutput, kError };

// What one run left on every channel.
struct Outcome {
  int exitCode = 0;
  std::string output;
  std::string error;
  std::size_t reads = 0;
  std::size_t writes = 0;
  std::size_t errorWrites = 0;
  std::size_t taken = 0;
  std::size_t callsAfterRefusal = 0;
  // The output written before each read; one entry a read.
  std::vector<std::size_t> outputBeforeRead;
  // The output written before each write; one entry a write.
  std::vector<std::size_t> outputBeforeWrite;
};

// One-byte reads make a read of every input byte, a window for each fault.
const std::vector<std::size_t> kByteReads = {1};

// Runs `program` as its main would over reads of the sizes `chunks`, with
// `fault` on `device` and its output a console or a file.
Outcome RunDisturbed(const Program& program, bool console, Device device, CallFault fault,
                     const std::vector<std::size_t>& chunks = kByteReads) {
  MemorySource source(program.input, chunks, program.errorAtEnd);
  MemorySink out(console);
  MemorySink err(false);
  if (device == Device::kInput) source.Disturb(fault);
  if (device == Device::kOutput) out.Disturb(fault);
  if (device == Device::kError) err.Disturb(fault);
  WatchedSource input(source, out);
  WatchedSink output(out, source);
  runtime::AttachConsole(input, output, err);
  Outcome outcome;
  outcome.exitCode = runtime::RunProgram(program.dialogue);
  EXPECT_FALSE(runtime::TakeIoError()) << "an error left pending";
  outcome.output = out.Bytes();
  outcome.error = err.Bytes();
  outcome.reads = source.ReadCount();
  outcome.writes = out.WriteCount();
  outcome.errorWrites = err.WriteCount();
  outcome.taken = source.Taken();
  outcome.callsAfterRefusal =
      source.ReadsAfterRefusal() + out.WritesAfterRefusal() + err.WritesAfterRefusal();
  outcome.outputBeforeRead = input.OutputBefore();
  outcome.outputBeforeWrite = output.OutputBefore();
  return outcome;
}

// The report of an I/O error with `message`, from this executable.
void ExpectReport(const std::string& report, const std::string& message,
                  const std::string& context) {
  const std::string head =
      "Exception EInOutError in module " + std::string(runtime::ModuleName()) + " at ";
  const std::string tail = ".\r\n" + message + "\r\n\r\n";
  ASSERT_EQ(report.size(), head.size() + 8 + tail.size()) << ShowBytes(report) << ", " << context;
  EXPECT_EQ(report.substr(0, head.size()), head) << context;
  EXPECT_EQ(report.substr(head.size() + 8), tail) << context;
}

// The refusals swept, each with the message its report must carry: a system
// number is told as the number, whatever the table says of it.
struct Refusal {
  IoError error;
  std::string message;
};

std::vector<Refusal> Refusals() {
  return {
      {IoError::System(5), "I/O error 5."},
      {IoError::System(106), "I/O error 106."},
      {IoError(runtime::io_code::kDiskFull), "Disk full."},
  };
}

// Every declared program over its sweep input.
std::vector<Program> Programs() {
  std::vector<Program> programs;
  for (const unit_support::SweptProgram& swept : unit_support::SweptPrograms()) {
    programs.push_back({swept.name, swept.dialogue, std::string(swept.input), {}});
  }
  return programs;
}

// Every declared program over the input that makes it fail; a folder's read
// is refused as EISDIR.
std::vector<Program> FailingPrograms() {
  std::vector<Program> programs;
  for (const unit_support::SweptProgram& swept : unit_support::SweptPrograms()) {
    programs.push_back({swept.name, swept.dialogue, std::string(swept.failing),
                        swept.failingIsFolder ? IoError::System(21) : IoError()});
  }
  return programs;
}

class FaultSweep : public ::testing::TestWithParam<bool> {
 protected:
  bool Console() const { return GetParam(); }
  std::string Where(const Program& program, const char* what, std::size_t call) const {
    return std::string(program.name) + ", output " + (Console() ? "a console" : "a file") + ", " +
           what + " " + std::to_string(call);
  }
};

TEST_P(FaultSweep, RefusedReadEndsWithWhatWasWrittenBeforeIt) {
  for (const Program& program : Programs()) {
    const Outcome clean = RunDisturbed(program, Console(), Device::kInput, {});
    ASSERT_EQ(clean.exitCode, 0) << program.name;
    // A console shows what the dialogue had written before each read; a file
    // gets the same once the report writes out what is buffered.
    const Outcome shown = RunDisturbed(program, true, Device::kInput, {});
    for (std::size_t call = 1; call <= clean.reads; ++call) {
      for (const Refusal& refusal : Refusals()) {
        const std::string context = Where(program, "read", call) + ", " + refusal.message;
        const Outcome run =
            RunDisturbed(program, Console(), Device::kInput, {call, refusal.error, 0});
        EXPECT_EQ(run.exitCode, 1) << context;
        ExpectReport(run.error, refusal.message, context);
        EXPECT_EQ(ShowBytes(run.output),
                  ShowBytes(clean.output.substr(0, shown.outputBeforeRead[call - 1])))
            << context;
        EXPECT_EQ(run.reads, call) << context;
        EXPECT_EQ(run.callsAfterRefusal, 0u) << context;
      }
    }
  }
}

TEST_P(FaultSweep, RefusedWriteLeavesAnExactPrefix) {
  for (const Program& program : Programs()) {
    const Outcome clean = RunDisturbed(program, Console(), Device::kOutput, {});
    for (std::size_t call = 1; call <= clean.writes; ++call) {
      const std::size_t size =
          (call < clean.writes ? clean.outputBeforeWrite[call] : clean.output.size()) -
          clean.outputBeforeWrite[call - 1];
      for (const Refusal& refusal : Refusals()) {
        // Nothing of the write goes through, or its first half does.
        for (const std::size_t moved : {std::size_t{0}, size / 2}) {
          const std::string context = Where(program, "write", call) + ", " + refusal.message +
                                      ", " + std::to_string(moved) + " bytes moved";
          const Outcome run =
              RunDisturbed(program, Console(), Device::kOutput, {call, refusal.error, moved});
          EXPECT_EQ(run.exitCode, 1) << context;
          ExpectReport(run.error, refusal.message, context);
          EXPECT_EQ(ShowBytes(run.output),
                    ShowBytes(clean.output.substr(0, clean.outputBeforeWrite[call - 1] + moved)))
              << context;
          EXPECT_EQ(run.writes, call) << context;
          EXPECT_EQ(run.callsAfterRefusal, 0u) << context;
        }
      }
    }
  }
}

TEST_P(FaultSweep, ShortReadChangesNothing) {
  for (const Program& program : Programs()) {
    // Reads of a whole buffer, so that each one can be cut short.
    const Outcome clean = RunDisturbed(program, Console(), Device::kInput, {}, {});
    for (std::size_t call = 1; call <= clean.reads; ++call) {
      const std::string context = Where(program, "short read", call);
      const Outcome run = RunDisturbed(program, Console(), Device::kInput, {call, {}, 1}, {});
      EXPECT_EQ(run.exitCode, clean.exitCode) << context;
      EXPECT_EQ(ShowBytes(run.output), ShowBytes(clean.output)) << context;
      EXPECT_EQ(ShowBytes(run.error), ShowBytes(clean.error)) << context;
      EXPECT_EQ(run.taken, clean.taken) << context;
    }
  }
}

TEST_P(FaultSweep, RefusedReportLeavesTheOutputAndTheExitCode) {
  for (const Program& program : FailingPrograms()) {
    const Outcome clean = RunDisturbed(program, Console(), Device::kError, {});
    ASSERT_EQ(clean.exitCode, 1) << program.name;
    ASSERT_EQ(clean.errorWrites, 1u) << program.name;
    for (const std::size_t moved : {std::size_t{0}, clean.error.size() / 2}) {
      const std::string context = Where(program, "report write moving", moved);
      const Outcome run =
          RunDisturbed(program, Console(), Device::kError, {1, IoError::System(5), moved});
      EXPECT_EQ(run.exitCode, 1) << context;
      EXPECT_EQ(ShowBytes(run.output), ShowBytes(clean.output)) << context;
      EXPECT_EQ(ShowBytes(run.error), ShowBytes(clean.error.substr(0, moved))) << context;
      EXPECT_EQ(run.callsAfterRefusal, 0u) << context;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OutputDevices, FaultSweep, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Console" : "File";
                         });

}  // namespace
