/*
 * Runs the game's bot headless and turns the results into printed figures and an exit status. The
 * level report builds one task per level, seed and steering choice, plays each in a forked child,
 * and reads the result back as text through a pipe. The collected results are then gathered level
 * by level. The economy run is played in this process instead. Both can also put their Markdown
 * into a marked section of a document.
 */
#include "apps/sawdash/Reports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "game/level/EconomyRun.h"
#include "game/level/LevelReport.h"
#include "game/level/LevelRunner.h"

namespace {

struct Task {
  int level;
  uint64_t seed;
  bool steer;
};

// A started child and the read end of its pipe, which Collect closes. A pid of -1 means that
// nothing was started, and RunAll tests for it.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  Task task{};
  std::string output;
};

// One run in a child process of its own: its output stays out of the report,
// and a crash costs one run, not the report.
Worker Spawn(const Task& task) {
  Worker w;
  w.task = task;
  int fds[2];
  if (pipe(fds) != 0) return w;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const LevelRunResult r = LevelRunner::Play(task.level, task.seed, task.steer);
    const std::string text = r.ToText() + "\n";
    if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
    // _exit skips the exit handlers and static destructors the child inherited from the parent.
    _exit(0);
  }
  // The parent must drop its write end: while it stays open, the pipe never reports end of file
  // and Collect would wait forever. Closing it before the next fork also keeps it out of later
  // children.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return w;
  }
  w.pid = pid;
  w.fd = fds[0];
  return w;
}

// Needs a started worker. It reads to end of file before waiting, since a child blocked on a full
// pipe could not exit. waitpid then reaps the child.
LevelRunResult Collect(Worker& w) {
  char buf[1024];
  ssize_t n;
  while ((n = read(w.fd, buf, sizeof buf)) > 0) w.output.append(buf, static_cast<size_t>(n));
  close(w.fd);
  int status = 0;
  waitpid(w.pid, &status, 0);
  LevelRunResult r;
  // The text decides whether a run counts, not the exit status. Without a readable result, the
  // task's own level, seed and steering identify the failed run.
  if (!LevelRunResult::FromText(w.output, r)) {
    r = LevelRunResult{};
    r.level = w.task.level;
    r.seed = w.task.seed;
    r.steer = w.task.steer;
    r.problem = WIFSIGNALED(status) ? "the run crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                    : "the run gave no result";
  }
  return r;
}

// Keeps up to `jobs` children running; `jobs` must be at least 1, or nothing would ever start.
// Results come in the order the runs finish, not in task order.
std::vector<LevelRunResult> RunAll(const std::vector<Task>& tasks, int jobs) {
  std::vector<LevelRunResult> results;
  std::vector<Worker> running;
  size_t next = 0;
  while (next < tasks.size() || !running.empty()) {
    while (next < tasks.size() && static_cast<int>(running.size()) < jobs) {
      Worker w = Spawn(tasks[next]);
      if (w.pid < 0) {
        LevelRunResult r;
        r.level = tasks[next].level;
        r.seed = tasks[next].seed;
        r.steer = tasks[next].steer;
        r.problem = "the run could not be started";
        results.push_back(r);
      } else {
        running.push_back(w);
      }
      ++next;
    }
    // Empty here means the last tasks could not be started; polling no descriptors without a
    // timeout would block forever.
    if (running.empty()) continue;
    // The output of a run is one short line written as it ends: wait for any run to close its pipe.
    std::vector<pollfd> polls;
    for (const Worker& w : running) polls.push_back({w.fd, POLLIN | POLLHUP, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    // polls[i] belongs to running[i]. Going backwards keeps the two in step, as an erase shifts
    // only entries already visited.
    for (size_t i = polls.size(); i-- > 0;) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      results.push_back(Collect(running[i]));
      if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "\rlevel report: %zu/%zu runs", results.size(), tasks.size());
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");
  return results;
}

// Replaces the text between "<!-- name:begin -->" and "<!-- name:end -->" in a
// Markdown file (adding the section at the end when it has none), leaving the
// rest of the file as written.
bool WriteSection(const std::filesystem::path& file, const std::string& name, const std::string& body) {
  std::string text;
  {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  // The begin marker includes its newline but the end marker follows the body directly, so the
  // body should end with a newline.
  const std::string begin = "<!-- " + name + ":begin -->\n", end = "<!-- " + name + ":end -->";
  const size_t b = text.find(begin);
  const size_t e = b == std::string::npos ? std::string::npos : text.find(end, b);
  if (b == std::string::npos || e == std::string::npos) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "\n" + begin + body + end + "\n";
  } else {
    // With "economy" the begin marker is 23 characters: found at 100, with the end marker at 150,
    // the 27 characters from 123 are replaced and both markers stay.
    text.replace(b + begin.size(), e - b - begin.size(), body);
  }
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int RunLevelReport(const engine::AppOptions& options) {
  // Set before any fork, so the children inherit the content root.
  if (!options.contentDir.empty()) engine::ContentLoader::SetRoot(options.contentDir);
  const int levels = LevelRunner::ShippedLevelCount();
  if (levels <= 0) {
    std::fprintf(stderr, "sawdash: --level-report: the game ships no levels\n");
    return 1;
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  const int jobs =
      options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<Task> tasks;
  for (int level = 0; level < levels; ++level)
    for (int seed = 1; seed <= LevelReport::kSeeds; ++seed)
      for (bool steer : {true, false}) tasks.push_back({level, static_cast<uint64_t>(seed), steer});
  const std::vector<LevelRunResult> results = RunAll(tasks, jobs);

  std::vector<LevelStats> stats;
  int problems = 0;
  for (int level = 0; level < levels; ++level) {
    stats.push_back(LevelReport::Gather(level, results));
    if (options.reportRuns)
      for (const auto* runs : {&stats.back().steering, &stats.back().noSteering})
        for (const LevelRunResult& r : *runs) std::printf("run: %s\n", r.ToText().c_str());
    std::printf("%s\n", LevelReport::Line(stats.back()).c_str());
    for (const std::string& p : stats.back().Problems()) {
      std::printf("problem: %s\n", p.c_str());
      ++problems;
    }
  }
  const std::string summary = LevelReport::Summary(stats);
  std::printf("%s\n", summary.c_str());
  // The document is written even when there are problems; they only change the exit status.
  if (!options.reportDoc.empty()) {
    const std::string body = LevelReport::Markdown(stats) + "\n```\n" + summary + "\n```\n";
    if (!WriteSection(options.reportDoc, "level-report", body)) {
      std::fprintf(stderr, "sawdash: %s: cannot write the report\n", options.reportDoc.string().c_str());
      return 1;
    }
  }
  return problems == 0 ? 0 : 1;
}

int RunEconomy(const engine::AppOptions& options) {
  if (!options.contentDir.empty()) engine::ContentLoader::SetRoot(options.contentDir);
  const EconomyResult result = EconomyRun::Play(options.economyLevels, options.seed);
  std::printf("%s", EconomyRun::Text(result).c_str());
  if (!options.reportDoc.empty() &&
      !WriteSection(options.reportDoc, "economy", EconomyRun::Markdown(result))) {
    std::fprintf(stderr, "sawdash: %s: cannot write the report\n", options.reportDoc.string().c_str());
    return 1;
  }
  return result.problem.empty() ? 0 : 1;
}
