#pragma once

#include <map>
#include <string>
#include <vector>

#include "process_usage.hpp"

namespace whole_program {

// One measured stretch: the share of a core each kind of process used (processes of the same
// name added up) and, at its end, their memory in KiB.
struct Stretch {
  std::string title;
  double seconds = 0;
  std::map<std::string, double> cores;
  std::map<std::string, std::uint64_t> rss_kib;
  std::map<std::string, std::uint64_t> pss_kib;
  double total_cores() const;
  std::uint64_t total_pss_kib() const;
};

// The stretch between two readings of one process tree (the second read with memory).
Stretch stretch_between(std::string title, const std::vector<ProcessUsage>& before,
                        const std::vector<ProcessUsage>& after, double seconds);

// Markdown tables: the CPU of every process kind, one column per stretch, as a percentage of one
// core; and the memory at the end of each stretch, RSS / PSS in MiB.
std::string cpu_table(const std::vector<Stretch>& stretches);
std::string memory_table(const std::vector<Stretch>& stretches);
// The CPU table the other way round, for many stretches: one row per stretch (headed `what`), one
// column per process kind.
std::string rows_table(const std::string& what, const std::vector<Stretch>& stretches);

}  // namespace whole_program
