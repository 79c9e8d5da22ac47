#include "treememory.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::optional<pid_t> parsePid(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return pid;
}

// The parent's pid from /proc/PID/stat: "pid (comm) state ppid ...", where comm may hold
// blanks and parentheses, so the fields are counted from the last ')'.
std::optional<pid_t> parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    const std::size_t commEnd = line.rfind(')');
    if (commEnd == std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(line).substr(commEnd + 1);  // " S 1234 ..."
    const std::size_t ppidStart = rest.find_first_not_of(' ', rest.find_first_not_of(' ') + 1);
    if (ppidStart == std::string_view::npos) return std::nullopt;
    const std::size_t ppidEnd = rest.find(' ', ppidStart);
    return parsePid(rest.substr(ppidStart, ppidEnd - ppidStart));
}

std::vector<std::pair<pid_t, pid_t>> processesWithParents() {
    std::vector<std::pair<pid_t, pid_t>> result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto pid = parsePid(entry.path().filename().native());
        if (!pid) continue;
        if (const auto parent = parentOf(*pid)) result.emplace_back(*pid, *parent);
    }
    return result;
}

std::vector<pid_t> treeOf(pid_t root) {
    const auto processes = processesWithParents();
    std::vector<pid_t> tree{root};
    for (std::size_t next = 0; next < tree.size(); ++next) {
        for (const auto& [pid, parent] : processes) {
            if (parent == tree[next]) tree.push_back(pid);
        }
    }
    return tree;
}

struct Pss {
    std::int64_t totalKiB = 0;
    std::int64_t anonymousKiB = 0;
};

std::int64_t valueAfter(std::string_view line, std::string_view key) {
    const std::size_t start = std::min(line.find_first_not_of(' ', key.size()), line.size());
    std::int64_t value = 0;
    std::from_chars(line.data() + start, line.data() + line.size(), value);
    return value;
}

// Zero for a process that has gone meanwhile.
Pss pssOf(pid_t pid) {
    constexpr std::string_view totalKey = "Pss:";
    constexpr std::string_view anonymousKey = "Pss_Anon:";
    Pss pss;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with(totalKey)) pss.totalKiB = valueAfter(line, totalKey);
        if (line.starts_with(anonymousKey)) pss.anonymousKiB = valueAfter(line, anonymousKey);
    }
    return pss;
}

}  // namespace

void PeakTreeMemory::sample(pid_t root) {
    Pss tree;
    for (pid_t pid : treeOf(root)) {
        const Pss process = pssOf(pid);
        tree.totalKiB += process.totalKiB;
        tree.anonymousKiB += process.anonymousKiB;
    }
    peakPssKiB_ = std::max(peakPssKiB_, tree.totalKiB);
    peakAnonymousPssKiB_ = std::max(peakAnonymousPssKiB_, tree.anonymousKiB);
}
