/*
 * Starts a child with its own environment and redirected streams, then polls until it exits or its
 * time is up. The pipe's write end stays in the parent for the whole wait, so the child's input
 * never ends. Output is read back only after the child has been reaped. A result with `started`
 * false means that the pipe or the spawn failed.
 */
#include "test_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "xr_test_files.h"

extern char** environ;

namespace xr_runtime::test {

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // An entry without '=' is its own key, since find then returns npos and substr takes the
        // whole text.
        const std::string key = text.substr(0, text.find('='));
        // Overridden names are dropped here, so each appears once, with the new value.
        if (overrides.count(key) == 0) out.push_back(text);
    }
    for (const auto& [key, value] : overrides)
        out.push_back(key + "=" + value);
    return out;
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment,
                         std::chrono::milliseconds limit, const std::filesystem::path& outputFile) {
    ProcessResult result;
    // `envp` points into these strings, so they must stay alive and unchanged until the spawn.
    std::vector<std::string> env = EnvironmentWith(environment);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // An input that stays open and silent: programs that end on a key press
    // (or on the end of their input) keep running.
    int input[2];
    // O_CLOEXEC keeps the child from inheriting the write end; the duplicate made on its standard
    // input does not carry the flag.
    if (pipe2(input, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of standard output, so both streams share one file and offset.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        return result;
    }
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            // Reaps the killed child; its status then says signalled, so exitCode stays -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(input[1]);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.output = ReadText(outputFile);
    return result;
}

}  // namespace xr_runtime::test
