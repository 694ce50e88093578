#include "fullwave/engine.h"

#include "files/whole_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelorin::fullwave {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstallHint =
    "the full-wave check needs openEMS; install it with: sudo apt-get install openems "
    "python3-openems";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A child process whose standard error we read line by line.
struct Child {
    pid_t pid = -1;
    FILE* errors = nullptr;
};

std::expected<Child, std::string> Spawn(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::unexpected(std::string("cannot start the engine"));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    Child child;
    const int failed = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
        ::close(pipeFds[0]);
        return std::unexpected("cannot start " + args[0]);
    }
    child.errors = ::fdopen(pipeFds[0], "r");
    return child;
}

// Follows the engine's progress lines; the last plain line is its message.
std::string Follow(FILE* errors, const std::function<void(const Progress&)>& onProgress)
{
    const auto start = std::chrono::steady_clock::now();
    std::string last;
    char* line = nullptr;
    std::size_t size = 0;
    for (ssize_t n; (n = ::getline(&line, &size, errors)) > 0;) {
        std::string text(line, static_cast<std::size_t>(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const auto json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_object() || !json.contains("stage")) {
            if (!text.empty()) {
                last = text;
            }
            continue;
        }
        Progress progress;
        progress.stage = json.value("stage", std::string());
        const double steps = json.value("max_timesteps", 0.0);
        if (steps > 0) {
            progress.fraction = json.value("timestep", 0.0) / steps;
        }
        if (json.contains("energy_db") && json["energy_db"].is_number()) {
            progress.energyDb = json["energy_db"].get<double>();
            // The run ends when the energy has fallen by 50 dB.
            progress.fraction =
                std::max(progress.fraction, std::min(1.0, -*progress.energyDb / 50.0));
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (progress.fraction > 0.02) {
            progress.secondsLeft = elapsed * (1.0 - progress.fraction) / progress.fraction;
        }
        if (onProgress) {
            onProgress(progress);
        }
    }
    std::free(line);
    return last;
}

// While the engine runs, an interrupt is passed on to it: it stops and
// cleans up after itself; this side then removes its own files and ends as
// the signal would have ended it.
volatile sig_atomic_t gStopSignal = 0;
volatile pid_t gEngine = -1;

extern "C" void PassOnStop(int signal)
{
    gStopSignal = signal;
    if (gEngine > 0) {
        ::kill(gEngine, signal);
    }
}

class PassStopsOn {
public:
    explicit PassStopsOn(pid_t engine)
    {
        gStopSignal = 0;
        gEngine = engine;
        struct sigaction action {};
        action.sa_handler = PassOnStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previousInt_);
        ::sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~PassStopsOn()
    {
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
        gEngine = -1;
    }
    PassStopsOn(const PassStopsOn&) = delete;
    PassStopsOn& operator=(const PassStopsOn&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// Ends the program as a stop signal received during a run would have.
void EndIfStopped()
{
    if (const int signal = gStopSignal; signal != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

} // namespace

std::expected<void, std::string> CheckEngine(const EngineSetup& setup)
{
    if (!fs::exists(setup.script)) {
        return std::unexpected(std::string(kInstallHint));
    }
    // The script knows what it needs of the engine.
    auto child = Spawn({setup.python, setup.script, "--check"});
    if (!child) {
        return std::unexpected(std::string(kInstallHint));
    }
    Follow(child->errors, {});
    std::fclose(child->errors);
    int status = 0;
    ::waitpid(child->pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected(std::string(kInstallHint));
    }
    return {};
}

std::expected<EngineResult, std::string>
Simulate(const Job& job, const EngineSetup& setup,
         const std::function<void(const Progress&)>& onProgress)
{
    const std::string key = CacheKey(job, ReadFile(setup.script));
    const fs::path cached =
        setup.cacheDir.empty() ? fs::path() : fs::path(setup.cacheDir) / (key + ".json");
    if (!cached.empty() && fs::is_regular_file(cached)) {
        if (auto result = ParseEngineResult(ReadFile(cached))) {
            if (onProgress) {
                onProgress({"cached", 1.0, std::nullopt, 0.0});
            }
            return result;
        }
    }

    std::error_code error;
    const fs::path work =
        fs::temp_directory_path() / ("pelorin-fullwave-" + key + "-" + std::to_string(::getpid()));
    fs::create_directories(work, error);
    const fs::path jobPath = work / "job.json";
    const fs::path resultPath = work / "result.json";
    std::ofstream(jobPath) << JobJson(job);

    auto child = Spawn({setup.python, setup.script, jobPath.string(), resultPath.string()});
    if (!child) {
        fs::remove_all(work, error);
        return std::unexpected(child.error());
    }
    int status = 0;
    std::string message;
    {
        const PassStopsOn passOn(child->pid);
        message = Follow(child->errors, onProgress);
        std::fclose(child->errors);
        while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    const std::string text = ReadFile(resultPath);
    fs::remove_all(work, error);
    EndIfStopped();
    if (WIFSIGNALED(status)) {
        return std::unexpected(std::string("the full-wave run was stopped"));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected("the full-wave run failed: " +
                               (message.empty() ? std::string("no reason given") : message));
    }
    auto result = ParseEngineResult(text);
    if (result && !cached.empty()) {
        fs::create_directories(cached.parent_path(), error);
        (void)files::WriteWholeFile(cached.string(), EngineResultJson(*result), true);
    }
    return result;
}

std::expected<std::vector<std::string>, std::string>
CheckPort(const Job& array, const EngineSetup& setup,
          const std::function<void(const std::string&, const Progress&)>& onProgress)
{
    std::vector<std::string> found;
    for (const char* kind : {"solid", "matched"}) {
        auto result = Simulate(PortCheckJob(array, kind), setup, [&](const Progress& progress) {
            if (onProgress) {
                onProgress(kind, progress);
            }
        });
        if (!result) {
            return std::unexpected(result.error());
        }
        if (!result->portCheckPassed.value_or(false)) {
            return std::unexpected("the port check failed, so no figure of this mesh can be "
                                   "trusted: " +
                                   result->portCheckSummary);
        }
        found.push_back(result->portCheckSummary);
    }
    return found;
}

} // namespace pelorin::fullwave
