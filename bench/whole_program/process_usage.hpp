#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace whole_program {

// What /proc tells of one process: its name (the kernel's 15-character `comm`), its parent, the
// CPU time it has used so far (user plus system, in clock ticks) and its memory in KiB.
struct ProcessUsage {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;
  std::uint64_t cpu_ticks = 0;
  std::uint64_t rss_kib = 0;
  std::uint64_t pss_kib = 0;
};

// Reads the fields of /proc/PID/stat: the name sits in parentheses and may itself hold spaces and
// parentheses, so the fields after it are counted from the last ')'. Nothing for a malformed line.
std::optional<ProcessUsage> parse_stat(std::string_view line);

// Reads "Rss:" and "Pss:" (in kB) from /proc/PID/smaps_rollup text into `usage`.
void parse_smaps_rollup(std::string_view text, ProcessUsage& usage);

// `root` and every process descended from it, as /proc shows them now; processes that end while
// they are read are left out. Memory is read only when `with_memory` (smaps_rollup walks every
// mapping of the process, which costs it a little).
std::vector<ProcessUsage> process_tree(pid_t root, bool with_memory);

// The share of one core each process used between two readings of the same tree, by pid; a
// process that started in between counts from zero, one that ended is left out.
std::map<pid_t, double> core_shares(const std::vector<ProcessUsage>& before,
                                    const std::vector<ProcessUsage>& after, double seconds);

}  // namespace whole_program
