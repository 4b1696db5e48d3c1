#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pairmask/Masking.h"
#include "shared/UTypes.h"
#include "tests/support/ReferenceMask.h"
#include "tests/support/ShowBytes.h"

namespace {

using pairmask::MaskPairs;

using testing_support::ReferenceMask;
using testing_support::ShowBytes;

TEST(MaskPairs, Table) {
  struct Row {
    std::string sentence;
    std::string expected;
  };
  const Row rows[] = {
      {"", ""},
      {"word", "word"},
      {"a", "a"},
      {"a\tb\tc", "a\tb\tc"},
      {"a b", "* b"},
      {"a b c", "* * c"},
      {"b a", "b a"},
      {"ab  bc", "*** bc"},
      {"a   b", "*** b"},
      {"ab bc cd", "** ** cd"},
      {"b c a b", "* c * b"},
      // A tab belongs to the word: the next word start is after the blank.
      {"a\tb b", "*** b"},
      {"a\tb c", "a\tb c"},
      {"A B", "* B"},
      {"a B", "a B"},
      {"A b", "A b"},
      {"Z a", "Z a"},
      // п р, П р, а Б, А б.
      {"\xAF \xE0", "* \xE0"},
      {"\x8F \xE0", "\x8F \xE0"},
      {"\xA0 \x81", "* \x81"},
      {"\x80 \xA1", "* \xA1"},
      // п Р by rule (a), and its edges.
      {"\xAF \x90", "* \x90"},
      {"\x9F \x80", "* \x80"},
      {"\xBE \x9F", "* \x9F"},
      {"\xBF \xA0", "\xBF \xA0"},
      {"\x9E \x7F", "\x9E \x7F"},
      // Rule (b) and its edges.
      {"\x9F \xC0", "* \xC0"},
      {"\x7F \xA0", "\x7F \xA0"},
      {"\xA0 \xC1", "\xA0 \xC1"},
      {"\x80 \xA0", "\x80 \xA0"},
      // Rule (c) on any bytes; sums past 255 match nothing.
      {"\xAF \xB0", "* \xB0"},
      {"\xFE \xFF", "* \xFF"},
      {std::string("\xFF \x00", 3), std::string("\xFF \x00", 3)},
      {"\xFF \x20", "\xFF \x20"},
      {"\xE0 \xAF", "\xE0 \xAF"},
      {"\xAF\xAF \xE0\xE0 \xE1", "** ** \xE1"},
      // A leading blank is the first word's initial.
      {"  !x", "* !x"},
      {" a", " a"},
      {" !", " !"},
      {"   !", "** !"},
      // The scan pads the sentence with blanks, which start no word and
      // would follow 0x1F.
      {"\x1F", "\x1F"},
      {"a \x1F", "a \x1F"},
      {"\x1E \x1F", "* \x1F"},
      // Trailing blanks change nothing.
      {"ab   ", "ab   "},
      {"a b   ", "* b   "},
      {"a b ", "* b "},
  };
  for (const Row& row : rows) {
    ByteString sentence = row.sentence;
    MaskPairs(sentence);
    EXPECT_EQ(ShowBytes(sentence), ShowBytes(row.expected))
        << "sentence " << ShowBytes(row.sentence);
  }
}

// Sentences made mostly of blanks and of letters that pair up often.
ByteString RandomSentence(std::mt19937& random, std::size_t maxLength = 40) {
  static constexpr unsigned char kLetters[] = {
      'a',  'b',  'c',  'A',  'B',  '!',  '\t', '*',  0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0,
      0xA1, 0xAF, 0xB0, 0xBE, 0xBF, 0xC0, 0xC1, 0xE0, 0xE1, 0x7F, 0x9E, 0xFE, 0xFF, 0x00};
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  ByteString sentence(length(random), ' ');
  for (char& c : sentence) {
    const int k = kind(random);
    if (k < 4) {
      c = ' ';
    } else if (k < 9) {
      c = static_cast<char>(kLetters[letter(random)]);
    } else {
      c = static_cast<char>(anyByte(random));
    }
  }
  return sentence;
}

// Checks MaskPairs against the rules on `count` random sentences.
void ExpectAgreementOnRandomSentences(std::uint32_t seed, int count, std::size_t maxLength) {
  std::mt19937 random(seed);
  for (int n = 0; n < count; ++n) {
    const ByteString typed = RandomSentence(random, maxLength);
    ByteString masked = typed;
    MaskPairs(masked);
    ASSERT_EQ(masked.size(), typed.size()) << "sentence " << ShowBytes(typed);
    std::size_t lastWord = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (masked[i] != typed[i]) {
        EXPECT_EQ(masked[i], '*') << "position " << i << " of " << ShowBytes(typed);
      }
      const bool wordStart = i > 0 && typed[i - 1] == ' ' && typed[i] != ' ';
      if (wordStart) lastWord = i;
    }
    // With no word start after the first byte nothing at all is masked.
    EXPECT_EQ(masked.substr(lastWord), typed.substr(lastWord))
        << "last word of " << ShowBytes(typed);
    EXPECT_EQ(ShowBytes(masked), ShowBytes(ReferenceMask(typed)))
        << "sentence " << ShowBytes(typed);
  }
}

TEST(MaskPairs, AgreesWithTheRulesOnRandomSentences) {
  ExpectAgreementOnRandomSentences(20240611, 5000, 40);
}

// Long enough to cross the scan's 64-byte strips at every offset, and then
// its chunks of four kibibytes, with word starts and masked runs straddling
// their edges.
TEST(MaskPairs, AgreesWithTheRulesOnLongRandomSentences) {
  ExpectAgreementOnRandomSentences(866, 2000, 400);
  ExpectAgreementOnRandomSentences(4096, 100, 13000);
}

// Words and runs of blanks far longer than the scan's 64-byte strips and
// chunks: a word that waits across several of them for the next start to
// settle it, and runs that end at and around each multiple of 64 bytes and
// of 4096.
TEST(MaskPairs, LongWordsAndRunsOfBlanks) {
  struct Row {
    std::size_t lead;  // a first word of this many letters
    std::size_t gap;   // then this many blanks
    const char* rest;  // then the rest
  };
  const std::size_t sizes[] = {1,   2,   62,  63,  64,  65,   127,  128,  255,
                               256, 257, 511, 512, 700, 4095, 4096, 4097, 9000};
  std::vector<Row> rows;
  for (const std::size_t size : sizes) {
    for (const char* rest : {"y", "y z", "b", " y", "y a z"}) {
      rows.push_back({size, 1, rest});
      rows.push_back({1, size, rest});
      rows.push_back({size, size, rest});
    }
  }
  for (const Row& row : rows) {
    const ByteString typed = ByteString(row.lead, 'x') + ByteString(row.gap, ' ') + row.rest;
    ByteString masked = typed;
    MaskPairs(masked);
    EXPECT_EQ(ShowBytes(masked), ShowBytes(ReferenceMask(typed)))
        << row.lead << " letters, " << row.gap << " blanks, then \"" << row.rest << "\"";
  }
}

// A word start at each edge the scan cuts the sentence at, and on either
// side of it: the 16-byte vectors, the 13-bit pieces of a strip's start
// mask, the 64-byte strips and the 4 KiB chunks; in each shape the word
// before it, the word at it, or both are masked, and a masked run may
// cross the edge.
TEST(MaskPairs, AgreesWithTheRulesAtTheScansEdges) {
  struct Shape {
    const char* words;
    std::size_t second;  // where its second word starts
  };
  const Shape shapes[] = {
      {"a b c", 2},   {"ab bc cd", 3}, {"abcd b", 5},
      {"a   b c", 4}, {"b a b", 2},    {"\xAF \xE0 \xE1", 2},
  };
  const std::size_t edges[] = {12, 13, 15, 16,  25,  26,   38,   39,   51,
                               52, 63, 64, 127, 128, 4095, 4096, 8191, 8192};
  for (const std::size_t edge : edges) {
    for (std::size_t shift = 0; shift < 3; ++shift) {
      for (const Shape& shape : shapes) {
        // The second word starts at the edge, one before it or one after.
        const std::size_t at = edge + shift - 1;
        ByteString typed(at - shape.second, ' ');
        typed += shape.words;
        ByteString masked = typed;
        MaskPairs(masked);
        EXPECT_EQ(ShowBytes(masked), ShowBytes(ReferenceMask(typed)))
            << "\"" << shape.words << "\" with its second word at " << at;
      }
    }
  }
}

// One-letter words, a start at every other byte, the densest that starts
// come: from each offset in a strip the scan's 13-bit pieces of the start
// mask fill up, whatever bit they begin at. Past the first chunk, where one
// leading blank gives it the most starts a chunk can hold, and almost every
// pair qualifies.
TEST(MaskPairs, OneLetterWordsFromEveryOffset) {
  for (std::size_t lead = 0; lead < 64; ++lead) {
    ByteString typed(lead, ' ');
    for (std::size_t k = 0; typed.size() < lead + 4400; ++k) {
      typed += static_cast<char>('a' + k % 26);
      typed += ' ';
    }
    ByteString masked = typed;
    MaskPairs(masked);
    EXPECT_EQ(ShowBytes(masked), ShowBytes(ReferenceMask(typed))) << lead << " blanks first";
  }
}

// The seams between the 4 KiB chunks of the scan: a word or a run of blanks
// that ends just before, at or just after a seam, the next word starting
// there, pairs across a seam that qualify and that do not, and chunks that
// hold no start at all, so that the pair across them joins a word before
// them with one after.
TEST(MaskPairs, AgreesWithTheRulesAtTheChunkSeams) {
  constexpr std::size_t kChunk = 4096;
  struct Row {
    std::size_t wordEnd;    // the first word, of "a"s, ends here
    std::size_t nextStart;  // blanks up to here, where the next word starts
    const char* rest;       // the next word and what follows it
  };
  std::vector<Row> rows;
  for (const std::size_t seam : {kChunk, 3 * kChunk}) {
    for (std::size_t before = 0; before < 3; ++before) {
      for (std::size_t gap = 1; gap < 4; ++gap) {
        // "\x01" follows "\x00", the first byte the scan holds for the word
        // before the first start until there is one.
        for (const char* rest : {"b", "c", "b c", "B a b", "a", "\x01 b"}) {
          rows.push_back({seam - before, seam - before + gap, rest});
          rows.push_back({seam - gap, seam + before, rest});
        }
      }
    }
  }
  rows.push_back({5 * kChunk + 7, 5 * kChunk + 8, "b"});
  rows.push_back({1, 5 * kChunk + 3, "b c"});
  for (const Row& row : rows) {
    ByteString typed =
        ByteString(row.wordEnd, 'a') + ByteString(row.nextStart - row.wordEnd, ' ') + row.rest;
    // Words after the rest, that the last chunks have starts of their own.
    for (std::size_t k = 0; typed.size() < 6 * kChunk; ++k) typed += k % 3 == 0 ? " d e" : " f";
    ByteString masked = typed;
    MaskPairs(masked);
    EXPECT_EQ(ShowBytes(masked), ShowBytes(ReferenceMask(typed)))
        << "a word to " << row.wordEnd << ", blanks to " << row.nextStart << ", then \"" << row.rest
        << "\"";
  }
}

// Random sentences of a few chunks, and one of many.
TEST(MaskPairs, AgreesWithTheRulesOnSentencesOfManyChunks) {
  std::mt19937 random(8);
  for (int n = 0; n < 60; ++n) {
    const ByteString typed = RandomSentence(random, 40000);
    ByteString masked = typed;
    MaskPairs(masked);
    EXPECT_EQ(masked, ReferenceMask(typed)) << "sentence " << n;
  }
  const ByteString typed = RandomSentence(random, std::size_t{5} << 20);
  ByteString masked = typed;
  MaskPairs(masked);
  EXPECT_EQ(masked, ReferenceMask(typed)) << "a sentence of " << typed.size() << " bytes";
}

}  // namespace
