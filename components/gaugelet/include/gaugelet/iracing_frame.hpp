#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gaugelet/iracing_page.hpp"

namespace YAML {
class Node;
}

namespace gaugelet {

// One sample: a copy of the newest data buffer and of the header it was read with, the variable
// table of that header and the session-info document (none when its text could not be parsed).
struct IRacingFrame {
  std::vector<std::byte> data;
  IRacingHeader header;
  std::shared_ptr<const VarTable> vars;
  std::shared_ptr<const YAML::Node> session_info;
};

// Typed reads of a variable by name, from the first element. No value when the variable is
// missing, has a count of 0, is of a type the read does not accept, or its bytes do not lie
// within the frame's data.
std::optional<float> read_var_f32(const IRacingFrame& frame, std::string_view name);  // Float
std::optional<double> read_var_f64(const IRacingFrame& frame,
                                   std::string_view name);  // Float, Double
std::optional<std::int32_t> read_var_i32(const IRacingFrame& frame, std::string_view name);  // Int
std::optional<std::uint32_t> read_var_bitfield(const IRacingFrame& frame, std::string_view name);
std::optional<std::uint8_t> read_var_char(const IRacingFrame& frame,
                                          std::string_view name);  // Char
// A Char or Bool variable: true when its first byte is not zero.
std::optional<bool> read_var_bool(const IRacingFrame& frame, std::string_view name);

}  // namespace gaugelet
