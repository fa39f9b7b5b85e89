/*
 * Formats the debug line from the caller's source_location and writes it to standard error;
 * debug_line_text builds the text alone so that tests can compare it without capturing the stream.
 */
#include "logging/debug_line.hpp"

#include <fmt/format.h>

#include <iostream>

namespace logging {

std::string debug_line_text(std::string_view expression, std::string_view value,
                            const std::source_location& where) {
  return fmt::format("[{}:{}:{}] {} = {}", where.file_name(), where.line(), where.column(),
                     expression, value);
}

void debug_line(std::string_view expression, std::string_view value,
                const std::source_location& where) {
  std::cerr << debug_line_text(expression, value, where) << std::endl;
}

}  // namespace logging
