#pragma once

#include <cstddef>
#include <string>

namespace json {

// Why a text or value could not be read. `line` and `column` locate where reading stopped in a
// text (line from 1, column counting the bytes read on that line); both are 0 when the input was
// not a text or the error has no position.
struct ReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const ReadError&) const = default;
};

// "<message> at line <line> column <column>", or the message alone when there is no position.
std::string display(const ReadError& error);

// Why a value could not be written.
struct WriteError {
  std::string message;
  bool operator==(const WriteError&) const = default;
};

}  // namespace json
