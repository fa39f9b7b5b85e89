#pragma once

// The program's debug prints: one line "[file:line:column] expression = value" on standard error,
// where the position is that of the caller and the file is relative to the repository (the build
// maps the source folder away). `value` is the debug form of what `expression` evaluated to.

#include <source_location>
#include <string>
#include <string_view>

namespace logging {

std::string debug_line_text(std::string_view expression, std::string_view value,
                            const std::source_location& where);

// Writes the line (with its line end) and flushes standard error.
void debug_line(std::string_view expression, std::string_view value,
                const std::source_location& where = std::source_location::current());

}  // namespace logging
