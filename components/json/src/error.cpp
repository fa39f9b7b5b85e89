/*
 * Renders a read error's message, adding line and column unless its line is 0.
 */
#include "json/error.hpp"

namespace json {

std::string display(const ReadError& error) {
  if (error.line == 0) return error.message;
  return error.message + " at line " + std::to_string(error.line) + " column " +
         std::to_string(error.column);
}

}  // namespace json
