/*
 * Turns process snapshots into Stretch summaries keyed by process name and renders them as
 * Markdown tables. Rows come from the sorted set of names that have a CPU share in any stretch. A
 * stretch without one of those names gets an empty cell. cpu_table and memory_table put stretches
 * in columns, while rows_table puts them in rows.
 */
#include "usage_table.hpp"

#include <cstdio>
#include <set>

namespace whole_program {
namespace {

// Output longer than 63 characters is cut off by snprintf. Patterns with a single conversion
// ignore `b`.
std::string format(const char* pattern, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

// Takes names from the CPU map only. stretch_between fills all three maps for the same names, so
// memory_table finds the same names.
std::set<std::string> names_in(const std::vector<Stretch>& stretches) {
  std::set<std::string> names;
  for (const auto& stretch : stretches) {
    for (const auto& [name, share] : stretch.cores) names.insert(name);
  }
  return names;
}

std::string header(const std::vector<Stretch>& stretches) {
  std::string text = "| process |";
  std::string rule = "|---|";
  for (const auto& stretch : stretches) {
    text += " " + stretch.title + " |";
    rule += "---|";
  }
  return text + "\n" + rule + "\n";
}

}  // namespace

double Stretch::total_cores() const {
  double total = 0;
  for (const auto& [name, share] : cores) total += share;
  return total;
}

std::uint64_t Stretch::total_pss_kib() const {
  std::uint64_t total = 0;
  for (const auto& [name, kib] : pss_kib) total += kib;
  return total;
}

Stretch stretch_between(std::string title, const std::vector<ProcessUsage>& before,
                        const std::vector<ProcessUsage>& after, double seconds) {
  Stretch stretch;
  stretch.title = std::move(title);
  stretch.seconds = seconds;
  const auto shares = core_shares(before, after, seconds);
  for (const auto& usage : after) {
    // core_shares has an entry for every pid in `after`, so at() finds it. Processes of one name
    // add up.
    stretch.cores[usage.name] += shares.at(usage.pid);
    stretch.rss_kib[usage.name] += usage.rss_kib;
    stretch.pss_kib[usage.name] += usage.pss_kib;
  }
  return stretch;
}

std::string cpu_table(const std::vector<Stretch>& stretches) {
  std::string text = header(stretches);
  for (const auto& name : names_in(stretches)) {
    text += "| " + name + " |";
    for (const auto& stretch : stretches) {
      const auto found = stretch.cores.find(name);
      // A share of 0.3 is written as " 30.0 % |".
      text += found == stretch.cores.end() ? " |" : format(" %.1f %% |", found->second * 100);
    }
    text += "\n";
  }
  text += "| all |";
  for (const auto& stretch : stretches) text += format(" %.1f %% |", stretch.total_cores() * 100);
  return text + "\n";
}

std::string memory_table(const std::vector<Stretch>& stretches) {
  std::string text = header(stretches);
  for (const auto& name : names_in(stretches)) {
    text += "| " + name + " |";
    for (const auto& stretch : stretches) {
      const auto found = stretch.pss_kib.find(name);
      text += found == stretch.pss_kib.end()
                  ? " |"
                  : format(" %.0f / %.0f |", mib(stretch.rss_kib.at(name)), mib(found->second));
    }
    text += "\n";
  }
  text += "| all (PSS) |";
  for (const auto& stretch : stretches) text += format(" %.0f |", mib(stretch.total_pss_kib()));
  return text + "\n";
}

std::string rows_table(const std::string& what, const std::vector<Stretch>& stretches) {
  const auto names = names_in(stretches);
  std::string text = "| " + what + " |";
  std::string rule = "|---|";
  for (const auto& name : names) {
    text += " " + name + " |";
    rule += "---|";
  }
  // The extra "---|" is for the "all" column.
  text += " all |\n" + rule + "---|\n";
  for (const auto& stretch : stretches) {
    text += "| " + stretch.title + " |";
    for (const auto& name : names) {
      const auto found = stretch.cores.find(name);
      text += found == stretch.cores.end() ? " |" : format(" %.1f %% |", found->second * 100);
    }
    text += format(" %.1f %% |\n", stretch.total_cores() * 100);
  }
  return text;
}

}  // namespace whole_program
