#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "runtime/Platform.h"

// The devices that let a terminal speak its own character set while the
// streams above them keep CP866, over conversions that each backend opens
// its own way (iconv, or the built-in ones of BuiltInCharsets.h). They open
// everything they need when they are made, so that recoding never asks for
// memory later.
namespace runtime {

// Why a conversion stopped, as iconv tells it.
enum class ConvertStop {
  kDone,         // all of the input went
  kNoCharacter,  // the input holds a byte that starts no character, or one the output set lacks
  kCutShort,     // the input ends inside a character
  kNoRoom,       // the next character does not fit in the room left
};

// One direction of conversion between two character sets, with its state.
class CharsetConverter {
 public:
  virtual ~CharsetConverter() = default;
  // Converts what fits, moving `in` and `out` past what went and came.
  virtual ConvertStop Convert(const char*& in, std::size_t& inLeft, char*& out,
                              std::size_t& outLeft) = 0;
  // Forgets a character begun, and any shift state.
  virtual void Reset() = 0;
};

// Opens the conversion from the set `from` to `to` without throwing; nothing
// where it cannot be had (a set unknown, or no memory left).
using ConverterOpener = std::unique_ptr<CharsetConverter> (*)(const char* to, const char* from);

// Wraps `terminal`, which delivers text in `charset`, so that reads deliver
// CP866, at most the capacity asked; nothing when the bytes must pass as they
// are (ASCII, CP866 itself, a set `open` cannot convert, or no memory left).
std::unique_ptr<ByteSource> OpenRecodingSource(ByteSource& terminal, const char* charset,
                                               ConverterOpener open);

// Wraps `terminal`, which shows text in `charset`, so that CP866 written to it
// arrives in that set; nothing when the bytes must pass as they are.
std::unique_ptr<ByteSink> OpenRecodingSink(ByteSink& terminal, const char* charset,
                                           ConverterOpener open);

// `text` in `charset` as CP866 in `buffer`, of `size` bytes, each character
// CP866 lacks as `?`; `text` itself where it passes as it is or cannot be converted.
std::string_view ToConsoleCharset(std::string_view text, const char* charset, char* buffer,
                                  std::size_t size, ConverterOpener open);

// The executable's file name `name`, in the set that `charset` tells, as the
// error report shows it: its control characters as `?`, then in CP866, in a
// buffer of its own. A plain ASCII name is the same in both sets, and the
// set is not asked for.
std::string_view ConsoleModuleName(std::string_view name, const char* (*charset)(),
                                   ConverterOpener open);

// Which of the three standard streams are terminals.
struct Terminals {
  bool input = false;
  bool output = false;
  bool error = false;
};

// A backend's three standard devices, each one that is a terminal recoded
// to and from the set that `charset` tells, which is asked for only then.
class StandardDevices {
 public:
  // The devices `input`, `output` and `error`, those that `terminals` names
  // recoded over the conversions that `open` opens.
  StandardDevices(ByteSource& input, ByteSink& output, ByteSink& error, Terminals terminals,
                  const char* (*charset)(), ConverterOpener open);
  // Standard input, recoded or as it is.
  ByteSource& Input() { return recodedInput_ ? *recodedInput_ : input_; }
  // Standard output, recoded or as it is.
  ByteSink& Output() { return recodedOutput_ ? *recodedOutput_ : output_; }
  // Standard error, recoded or as it is.
  ByteSink& Error() { return recodedError_ ? *recodedError_ : error_; }

 private:
  ByteSource& input_;
  ByteSink& output_;
  ByteSink& error_;
  std::unique_ptr<ByteSource> recodedInput_;
  std::unique_ptr<ByteSink> recodedOutput_;
  std::unique_ptr<ByteSink> recodedError_;
};

}  // namespace runtime
