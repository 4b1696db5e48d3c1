/*
 * Checks the layer that converts between the terminal's character set and CP866, in both
 * directions, and the conversion of a module name for a report. Input tests put a recoding source
 * over an in-memory terminal and drain it, varying how the typed bytes are cut into reads and how
 * much room the caller offers, since a character may be split at any of those points. Output tests
 * write CP866 through a recoding sink and compare what the in-memory screen received. Recode,
 * which the tests treat as iconv's own answer, serves as the outside reference for whole character
 * sets. Bytes are compared through ShowBytes in most places, so that a failure prints readably.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "runtime/posix/Recoding.h"
#include "tests/support/MemoryDevices.h"
#include "tests/support/Recode.h"
#include "tests/support/ShowBytes.h"

namespace {

using testing_support::Cp866;
using testing_support::MemorySink;
using testing_support::MemorySource;
using testing_support::Recode;
using testing_support::ShowBytes;

// What the recoded input delivered until its end or refusal.
struct Drained {
  std::string bytes;
  // Zero at a plain end of input, otherwise the code of the refusal that stopped the reading.
  runtime::IoError error;
};

// Reads `source` to its end, cycling through the `capacities` asked, and
// fails where a read hands over more than it was asked for.
Drained ReadAll(runtime::ByteSource& source, const std::vector<std::size_t>& capacities,
                const std::string& context) {
  // The buffer is longer than the capacity told to the source, and the extra bytes keep this
  // filler unless the source overruns. With a capacity of 3 it has 19 bytes, and bytes 3 to 18
  // must still hold the filler.
  constexpr char kUntouched = '\x5A';
  constexpr std::size_t kGuard = 16;
  Drained drained;
  // The limit turns a source that never ends into a test failure instead of a hang.
  for (std::size_t call = 0; call < 100000; ++call) {
    // The list must not be empty, or the remainder divides by zero.
    const std::size_t capacity = capacities[call % capacities.size()];
    std::string buffer(capacity + kGuard, kUntouched);
    const runtime::ReadResult got = source.ReadSome(buffer.data(), capacity);
    EXPECT_LE(got.count, capacity) << context;
    EXPECT_EQ(buffer.substr(capacity), std::string(kGuard, kUntouched))
        << "written beyond the capacity " << capacity << ", " << context;
    // Bytes that come together with an error are not collected. A test that expects both text and
    // a refusal therefore requires the text in an earlier read that reports no error.
    if (got.count == 0 || got.error) {
      drained.error = got.error;
      return drained;
    }
    drained.bytes.append(buffer.data(), got.count);
  }
  ADD_FAILURE() << "no end of input, " << context;
  return drained;
}

// A line of Cyrillic far longer than one read of the terminal.
std::string LongCyrillicLine() {
  // One sentence is 58 characters in 104 bytes of UTF-8, so the line has 417 bytes typed and 233
  // in CP866. Both exceed the 128-byte block, so neither side fits in one.
  std::string line;
  for (int i = 0; i < 4; ++i) line += "Съешь же ещё этих мягких французских булок, да выпей чаю. ";
  return line + "\n";
}

// The typed side may also hold malformed UTF-8, so treat it as plain bytes and not as valid text.
struct TextRow {
  std::string typed;     // in UTF-8
  std::string expected;  // in CP866
};

std::vector<TextRow> TypedRows() {
  const std::vector<std::string> complete = {
      "",           "abc 123\n",        "п р\n", "а Б в г Д ёж П р\n", "Ёё№¤°∙·√■\n",
      "╔═╗║░▒▓█\n", LongCyrillicLine(),
  };
  std::vector<TextRow> rows;
  for (const std::string& text : complete) rows.push_back({text, Cp866(text)});
  // Characters that CP866 lacks, each one `?`, whatever its length.
  rows.push_back({"€ ✓ 中\n", "? ? ?\n"});
  // With no line end after it, the four-byte character is the last thing before the end of input,
  // and the cuts of this row fall only inside it.
  rows.push_back({"😀", "?"});
  rows.push_back({"a€b中c😀d", "a?b?c?d"});
  rows.push_back({"п€р\n", "\xaf?\xe0\n"});
  return rows;
}

// The reads of the terminal: every first cut, single bytes, whole reads.
std::vector<std::vector<std::size_t>> Cuts(std::size_t size) {
  // The empty list stands for uncut reads. For a size of 4 the loop adds {1, 4}, {2, 4} and {3,
  // 4}, which splits a four-byte character at each inner boundary. Sizes 0 and 1 add nothing.
  std::vector<std::vector<std::size_t>> cuts = {{}, {1}, {2}, {3}};
  for (std::size_t cut = 1; cut < size; ++cut) cuts.push_back({cut, size});
  return cuts;
}

constexpr std::size_t kBuffer = runtime::kBlockSize;
// Small capacities make the source keep converted bytes back for later calls: "п р\n" is four
// bytes in CP866, so a capacity of 1 needs four reads to deliver it. The last list changes the
// room between calls.
const std::vector<std::vector<std::size_t>> kCapacities = {
    {kBuffer}, {1}, {2}, {3}, {kBuffer, 1, 3}};

std::string Describe(const std::string& input, const std::vector<std::size_t>& cuts,
                     const std::vector<std::size_t>& capacities) {
  // The cuts and capacities go into the text because one row runs under many combinations, and a
  // failure is of little use without the one that caused it.
  std::string text = "input " + ShowBytes(input) + ", terminal reads";
  if (cuts.empty()) text += " whole";
  for (const std::size_t cut : cuts) text.append(" ").append(std::to_string(cut));
  text += ", capacities";
  for (const std::size_t capacity : capacities) {
    text.append(" ").append(std::to_string(capacity));
  }
  return text;
}

// Feeds `input` through the recoding from `charset` at every cut and
// capacity, expecting `expected` each time.
void ExpectRecodedInput(const std::string& input, const std::string& expected,
                        const char* charset) {
  for (const std::vector<std::size_t>& cuts : Cuts(input.size())) {
    for (const std::vector<std::size_t>& capacities : kCapacities) {
      const std::string context = Describe(input, cuts, capacities);
      // A new terminal and source for each combination, so no half character or pending output
      // carries over. The terminal is declared first and so outlives the source that refers to it.
      MemorySource terminal(input, cuts);
      const std::unique_ptr<runtime::ByteSource> source =
          runtime::OpenRecodingSource(terminal, charset);
      ASSERT_NE(source, nullptr) << charset;
      const Drained drained = ReadAll(*source, capacities, context);
      EXPECT_EQ(ShowBytes(drained.bytes), ShowBytes(expected)) << context;
      EXPECT_EQ(drained.error, 0) << context;
    }
  }
}

TEST(RecodingSource, TypedTextArrivesAsCp866AtEveryCut) {
  // Without this check, a missing iconv conversion would show up as a long list of mismatched
  // rows.
  ASSERT_TRUE(Recode("п", "UTF-8", "CP866")) << "iconv has no UTF-8 to CP866 conversion";
  for (const TextRow& row : TypedRows()) ExpectRecodedInput(row.typed, row.expected, "UTF-8");
}

TEST(RecodingSource, EachByteThatStartsNoCharacterIsOneQuestionMark) {
  const std::vector<TextRow> rows = {
      {"\xff", "?"},
      {"a\x80"
       "b",
       "a?b"},
      {"\xc3(", "?("},
      {"\xe2\x82"
       "a",
       "??a"},
      {"\xc0\xaf", "??"},
      {"\xed\xa0\x80", "???"},
      {"\xd0\xbf\xbf\xd0\xbf", "\xaf?\xaf"},
      // A character cut short by the end of input is one `?`, then the end.
      {"\xd0", "?"},
      {"\xf0\x9f\x98", "?"},
      {"\xd0\xbf\xd0", "\xaf?"},
      {"\xe2\x82\n\xd0", "??\n?"},
  };
  for (const TextRow& row : rows) ExpectRecodedInput(row.typed, row.expected, "UTF-8");
}

TEST(RecodingSource, AnotherTerminalSetArrivesAsCp866) {
  // This must come first: the expected text falls back to "?" where a conversion fails, so a
  // missing KOI8-R table would turn the whole expectation into question marks.
  ASSERT_TRUE(Recode("a", "KOI8-R", "CP866")) << "iconv has no KOI8-R to CP866 conversion";
  std::string typed;
  std::string expected;
  // The counter is an int, since a char could not pass 0xFF to end the loop.
  for (int value = 0x20; value <= 0xFF; ++value) {
    const char byte = static_cast<char>(value);
    typed += byte;
    // The outside check: what iconv itself makes of the byte, `?` where CP866 lacks it.
    expected += Recode({&byte, 1}, "KOI8-R", "CP866").value_or("?");
  }
  ExpectRecodedInput(typed, expected, "KOI8-R");
}

TEST(RecodingSource, TheEndFollowsACutCharacterBeforeTheTerminalIsReadAgain) {
  MemorySource terminal("\xd0");
  const std::unique_ptr<runtime::ByteSource> source =
      runtime::OpenRecodingSource(terminal, "UTF-8");
  ASSERT_NE(source, nullptr);
  char buffer[kBuffer];
  // One byte of a two-byte character settles nothing, so the source has to read the terminal again
  // and meet the end before it can answer "?".
  runtime::ReadResult got = source->ReadSome(buffer, sizeof buffer);
  ASSERT_EQ(got.count, 1u);
  EXPECT_EQ(buffer[0], '?');
  got = source->ReadSome(buffer, sizeof buffer);
  EXPECT_EQ(got.count, 0u);
  EXPECT_EQ(got.error, 0);
  // The two reads are the one that gave the byte and the one that met the end. The source must
  // remember that end, because on a real terminal another read would wait for more typing.
  EXPECT_EQ(terminal.ReadCount(), 2u);
}

TEST(RecodingSource, ARefusedReadPassesThrough) {
  // In the last row the lone D0 gives no "?". A refusal, unlike the end of input, does not turn an
  // unfinished character into output.
  const std::vector<TextRow> rows = {{"", ""}, {"п р\n", "\xaf \xe0\n"}, {"п\xd0", "\xaf"}};
  // One code is a system errno and the other the runtime's own; either must come out with its
  // number unchanged.
  for (const std::int32_t code : {EIO, runtime::io_code::kNotOpenForInput}) {
    for (const TextRow& row : rows) {
      MemorySource terminal(row.typed, {}, code);
      const std::unique_ptr<runtime::ByteSource> source =
          runtime::OpenRecodingSource(terminal, "UTF-8");
      ASSERT_NE(source, nullptr);
      const std::string context =
          "input " + ShowBytes(row.typed) + ", code " + std::to_string(code);
      const Drained drained = ReadAll(*source, {kBuffer}, context);
      EXPECT_EQ(ShowBytes(drained.bytes), ShowBytes(row.expected)) << context;
      EXPECT_EQ(drained.error, code) << context;
    }
  }
}

TEST(Recoding, TheConsolesOwnSetsAndUnknownSetsPassRawBytes) {
  // A null result means that no recoding object is made for that set. The text is empty because
  // only the opening is tested here.
  MemorySource terminal("");
  MemorySink screen(true);
  for (const char* charset : {"ANSI_X3.4-1968", "IBM866", "CP866", "NO-SUCH-CHARSET"}) {
    EXPECT_EQ(runtime::OpenRecodingSource(terminal, charset), nullptr) << charset;
    EXPECT_EQ(runtime::OpenRecodingSink(screen, charset), nullptr) << charset;
  }
  for (const char* charset : {"UTF-8", "KOI8-R", "ISO-8859-5"}) {
    EXPECT_NE(runtime::OpenRecodingSource(terminal, charset), nullptr) << charset;
    EXPECT_NE(runtime::OpenRecodingSink(screen, charset), nullptr) << charset;
  }
}

std::string EveryByte() {
  std::string bytes;
  // Appending byte by byte keeps the leading zero byte, which building from a C string would lose.
  for (int value = 0; value <= 0xFF; ++value) bytes += static_cast<char>(value);
  return bytes;
}

// Writes `cp866` to a terminal showing `charset`, `piece` bytes a call.
std::string Shown(const std::string& cp866, const char* charset, std::size_t piece) {
  // The piece must be above zero, or the loop does not advance. The last piece may be shorter: 256
  // bytes in threes end with a write of one byte.
  MemorySink screen(true);
  const std::unique_ptr<runtime::ByteSink> sink = runtime::OpenRecodingSink(screen, charset);
  EXPECT_NE(sink, nullptr) << charset;
  // ASSERT macros cannot be used in a function that returns a value, so the null case is reported
  // above and left here.
  if (sink == nullptr) return {};
  for (std::size_t at = 0; at < cp866.size(); at += piece) {
    const std::string part = cp866.substr(at, piece);
    EXPECT_EQ(sink->WriteAll(part.data(), part.size()), 0) << charset;
  }
  return screen.Bytes();
}

TEST(RecodingSink, EveryCp866ByteShowsAsIconvShowsIt) {
  const std::string all = EveryByte();
  for (const char* charset : {"UTF-8", "KOI8-R", "ISO-8859-5"}) {
    std::string expected;
    for (const char byte : all) expected += Recode({&byte, 1}, "CP866", charset).value_or("?");
    // The result must not depend on how the caller divides its writes, from single bytes to all
    // 256 at once.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, kBuffer, all.size()}) {
      EXPECT_EQ(ShowBytes(Shown(all, charset, piece)), ShowBytes(expected))
          << charset << ", " << piece << " bytes a write";
    }
  }
}

TEST(RecodingSink, ControlBytesAndLackingCharactersShowAsTheyShould) {
  struct Row {
    std::string cp866;
    const char* charset;
    std::string shown;
  };
  std::string controls;
  for (int value = 0; value < 0x20; ++value) controls += static_cast<char>(value);
  controls += '\x7f';
  // Control bytes, zero included, must reach the screen as they are and not as pictures or "?". In
  // the last row FC is № and 80 is А, which ISO-8859-5 holds at F0 and B0.
  const std::vector<Row> rows = {
      {controls, "UTF-8", controls},
      {"\x8f \xe0\r\n", "UTF-8", "П р\r\n"},
      {"\xb0\xc9\xcd\xbb\r\n", "UTF-8", "░╔═╗\r\n"},
      // KOI8-R has the box drawing but not Є, Ї or №; ISO-8859-5 the reverse.
      {"\xf2\xf4\xfc\xc9", "KOI8-R", "???\xa5"},
      {"\xb0\xc9\xfc\x80", "ISO-8859-5", "??\xf0\xb0"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ShowBytes(Shown(row.cp866, row.charset, row.cp866.size())), ShowBytes(row.shown))
        << "input " << ShowBytes(row.cp866) << " to " << row.charset;
  }
}

TEST(RecodingSink, AWriteLongerThanItsBufferArrivesWhole) {
  // The report's whole room, each byte three bytes long on the screen.
  const std::string boxes(1024, '\xc9');
  std::string expected;
  for (std::size_t i = 0; i < boxes.size(); ++i) expected += "╔";
  MemorySink screen(true);
  const std::unique_ptr<runtime::ByteSink> sink = runtime::OpenRecodingSink(screen, "UTF-8");
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->WriteAll(boxes.data(), boxes.size()), 0);
  EXPECT_EQ(screen.Bytes(), expected);
  // The 1024 bytes become 3072 on the screen. More than one write shows that the text really went
  // out in parts, so the equality above covers the joins between them.
  EXPECT_GT(screen.Writes().size(), 1u);
}

TEST(RecodingSink, ARefusalPassesThrough) {
  for (const std::int32_t code : {EPIPE, runtime::io_code::kNotOpenForOutput}) {
    // The letter E0 takes two bytes in UTF-8, so the text is 2048 bytes on the screen. Accepting 5
    // stops in the middle of the third letter, and 600 stops after 300 whole ones.
    for (const std::size_t accepted : {std::size_t{0}, std::size_t{5}, std::size_t{600}}) {
      MemorySink screen(true);
      screen.FailAfter(accepted, code);
      const std::unique_ptr<runtime::ByteSink> sink = runtime::OpenRecodingSink(screen, "UTF-8");
      ASSERT_NE(sink, nullptr);
      const std::string text(1024, '\xe0');
      EXPECT_EQ(sink->WriteAll(text.data(), text.size()), code) << "after " << accepted << " bytes";
      // The screen holds exactly the accepted prefix, so nothing is written after the refusal and
      // nothing is repeated.
      EXPECT_EQ(screen.Bytes(), Recode(text, "CP866", "UTF-8").value_or("").substr(0, accepted))
          << "after " << accepted << " bytes";
    }
  }
}

TEST(RecodingSink, TellsAConsoleAsTheTerminalDoes) {
  // The output stream sends a statement at once only to a console. A sink that lost this answer
  // would leave prompts waiting in the buffer.
  for (const bool console : {true, false}) {
    MemorySink screen(console);
    const std::unique_ptr<runtime::ByteSink> sink = runtime::OpenRecodingSink(screen, "UTF-8");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->IsConsole(), console);
  }
}

// The module name of a report, in the locale's set, as CP866 in a room of `room` bytes.
std::string ConsoleName(const std::string& name, const char* charset, std::size_t room = 4096) {
  std::vector<char> buffer(room);
  // The result may point into the buffer, so it is copied into a string before the buffer is
  // destroyed.
  return std::string(runtime::ToConsoleCharset(name, charset, buffer.data(), buffer.size()));
}

TEST(ToConsoleCharset, EachCharacterCp866LacksIsOneQuestionMark) {
  struct Row {
    std::string name;
    const char* charset;
    std::string expected;
  };
  // The same rules as for typed text, applied to a name that is complete from the start. In the
  // ASCII row, E9 is no ASCII byte and still passes unchanged.
  const std::vector<Row> rows = {
      {"rootmax", "UTF-8", "rootmax"},
      {"тест", "UTF-8", Cp866("тест")},
      {"tést€", "UTF-8", "t?st?"},
      // Four bytes, one character outside the BMP.
      {"a\xf0\x9f\x98\x80"
       "b",
       "UTF-8", "a?b"},
      // Each byte that starts no character is one `?`, as typed text has it;
      // a character cut short by the end of the name is one.
      {"a\xff\xc3(b", "UTF-8",
       "a?"
       "?(b"},
      {"\xe2\x82"
       "a",
       "UTF-8", "??a"},
      {"ab\xf0\x9f\x98", "UTF-8", "ab?"},
      {"\xd4\xc5\xd3\xd4", "KOI8-R", Cp866("тест")},
      {"\xbf\xd7\xdf", "KOI8-R", "?\xa2\xea"},
      // The locale's ASCII and CP866 itself pass as they are.
      {"t\xe9st", "ANSI_X3.4-1968", "t\xe9st"},
      {"\xe2\xa5\xe1\xe2", "IBM866", "\xe2\xa5\xe1\xe2"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ShowBytes(ConsoleName(row.name, row.charset)), ShowBytes(row.expected))
        << "name " << ShowBytes(row.name) << " in " << row.charset;
  }
}

TEST(ToConsoleCharset, ANameLongerThanTheRoomIsCutThere) {
  std::string name;
  std::string expected;
  for (int i = 0; i < 400; ++i) {
    // Three characters of two, three and two bytes become three bytes, so the full result is 1200
    // bytes, exactly the largest room below.
    name += "é€п";
    expected += "??\xaf";
  }
  // Rooms 1, 2 and 3 end at each place within a group, and 256 and 257 end one and two bytes into
  // the 86th. The result must be the plain prefix, filling the room with no byte kept for a
  // terminator.
  for (const std::size_t room : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{256},
                                 std::size_t{257}, std::size_t{1000}, std::size_t{1200}}) {
    EXPECT_EQ(ShowBytes(ConsoleName(name, "UTF-8", room)), ShowBytes(expected.substr(0, room)))
        << "room " << room;
  }
}

}  // namespace
