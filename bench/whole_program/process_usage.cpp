/*
 * Reads process figures from /proc. parse_stat decodes one stat line, and kib_of and
 * parse_smaps_rollup pick sizes out of smaps_rollup text. process_tree scans the numeric /proc
 * entries, keeps the root and its descendants, and adds memory only when asked. core_shares
 * compares two such snapshots to get CPU use over the seconds between them. A process whose files
 * cannot be read or parsed is skipped.
 */
#include "process_usage.hpp"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace whole_program {
namespace {

// Gives nothing when the file cannot be opened, for example when the process has already ended.
std::optional<std::string> read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole text must be a number, so "" and "12x" fail, and /proc entries such as "self" are
// skipped.
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The value of the line "<key> <spaces> N kB" in smaps text, or nothing.
std::optional<std::uint64_t> kib_of(std::string_view text, std::string_view key) {
  // Goes line by line and takes the first line that starts with `key`. The colon in the key keeps
  // "Pss:" from matching "Pss_Anon:". For "Rss:   123 kB", the prefix is removed, `first` is 3 and
  // `last` is 6, which gives "123".
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find(' ', first);
    // A matching line with no number ends the search with nothing, rather than trying a later
    // line.
    if (first == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    if (!parse_number(line.substr(first, last - first), value)) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcessUsage> parse_stat(std::string_view line) {
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  ProcessUsage usage;
  // The pid is the text before the space that precedes '('. When '(' comes first, the guard gives
  // an empty text, which then fails to parse.
  if (!parse_number(line.substr(0, open > 0 ? open - 1 : 0), usage.pid)) return std::nullopt;
  usage.name = std::string(line.substr(open + 1, close - open - 1));
  // After the name: state (field 3), parent (4), ..., utime (14), stime (15).
  std::vector<std::string_view> fields;
  // Skips ") ". fields[1] is then the parent (field 4), and fields[11] and fields[12] are utime
  // and stime (fields 14 and 15).
  std::size_t at = close + 2;
  while (at < line.size() && fields.size() < 13) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  // With the test line "... S 17 4242 4242 0 -1 4194560 1 0 0 0 300 45", the parent is 17 and the
  // CPU time is 300 + 45 = 345 ticks.
  if (fields.size() < 13 || !parse_number(fields[1], usage.parent) ||
      !parse_number(fields[11], user) || !parse_number(fields[12], system)) {
    return std::nullopt;
  }
  usage.cpu_ticks = user + system;
  return usage;
}

void parse_smaps_rollup(std::string_view text, ProcessUsage& usage) {
  usage.rss_kib = kib_of(text, "Rss:").value_or(0);
  usage.pss_kib = kib_of(text, "Pss:").value_or(0);
}

std::vector<ProcessUsage> process_tree(pid_t root, bool with_memory) {
  namespace fs = std::filesystem;
  std::vector<ProcessUsage> all;
  std::error_code error;
  // The error_code form means a /proc that cannot be opened gives an empty result rather than an
  // exception.
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    pid_t pid = 0;
    if (!parse_number(entry.path().filename().string(), pid)) continue;
    const auto text = read_text(entry.path() / "stat");
    if (!text) continue;
    if (auto usage = parse_stat(*text)) all.push_back(std::move(*usage));
  }
  std::vector<ProcessUsage> tree;
  // When the root is not in /proc, `tree` stays empty and so does the result.
  for (const auto& usage : all) {
    if (usage.pid == root) tree.push_back(usage);
  }
  // Parents come before their children in the result, so one pass per generation suffices.
  for (std::size_t next = 0; next < tree.size(); ++next) {
    for (const auto& usage : all) {
      if (usage.parent == tree[next].pid) tree.push_back(usage);
    }
  }
  if (with_memory) {
    for (auto& usage : tree) {
      const auto text = read_text(fs::path("/proc") / std::to_string(usage.pid) / "smaps_rollup");
      if (text) parse_smaps_rollup(*text, usage);
    }
  }
  return tree;
}

std::map<pid_t, double> core_shares(const std::vector<ProcessUsage>& before,
                                    const std::vector<ProcessUsage>& after, double seconds) {
  // Clock ticks per second are asked of the system once, on the first call.
  static const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::map<pid_t, double> shares;
  for (const auto& now : after) {
    std::uint64_t earlier = 0;
    for (const auto& then : before) {
      // A match needs both pid and name, so a pid reused by a process of another name counts from
      // zero.
      if (then.pid == now.pid && then.name == now.name) earlier = then.cpu_ticks;
    }
    // Clamped at zero in case the earlier reading is larger than the later one.
    const auto used = now.cpu_ticks >= earlier ? now.cpu_ticks - earlier : 0;
    // For example, 200 ticks used at 100 ticks per second over 10 seconds gives 0.2 of a core.
    shares[now.pid] = static_cast<double>(used) / ticks_per_second / seconds;
  }
  return shares;
}

}  // namespace whole_program
