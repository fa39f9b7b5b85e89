/*
 * Treats a number's text as integer-shaped when it has no decimal point and no exponent.
 */
#include "json/value.hpp"

namespace json {

bool Value::is_integer_text() const { return text.find_first_of(".eE") == std::string::npos; }

}  // namespace json
