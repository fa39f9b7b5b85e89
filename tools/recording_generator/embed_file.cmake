# cmake -DINPUT=<file> -DNAME=<stored name> -DSYMBOL=<identifier> -DOUTPUT=<source> -P embed_file.cmake
# Writes a C++ source that defines telemetry::embedded::<SYMBOL>, a BuiltinRecording holding the
# bytes of INPUT under NAME.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${NAME} by embed_file.cmake; do not edit.
#include \"telemetry/builtin_recordings.hpp\"

namespace telemetry::embedded {
namespace {
constexpr std::uint8_t bytes[] = {${bytes}};
}  // namespace
extern const BuiltinRecording ${SYMBOL}{\"${NAME}\", bytes};
}  // namespace telemetry::embedded
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
