#include <cstdio>
#include <cstdlib>

#include "drevane/program.hpp"
#include "logging/log.hpp"
#include "platform/line_buffered_stdout.hpp"

int main(int argc, char** argv) {
  // The seat search, the stream and the board print lines for whoever watches the program.
  platform::line_buffer_stdout();
  const int code = drevane::run(argc, argv);
  // Background tasks may still run and use the program's shared values: the process ends here
  // without running destructors under their feet.
  spdlog::shutdown();
  std::fflush(nullptr);
  std::_Exit(code);
}
