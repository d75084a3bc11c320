#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace xr_runtime::test {

XvfbServer::XvfbServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_Error = std::strerror(errno);
        return;
    }
    // The write end goes to descriptor 9 of the child, from one above it so
    // that the duplication never lands on itself (and keeps its close-on-exec).
    const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    fds[1] = writeEnd;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 9);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",         "-displayfd", "9",   "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp", nullptr};
    const int spawned =
        posix_spawnp(&m_Pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        m_Pid = -1;
        m_Error = std::string("cannot start Xvfb: ") + std::strerror(spawned);
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a new line once it takes clients.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        m_Error = "Xvfb did not report a display within 10 s";
        return;
    }
    m_Display = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    waitpid(m_Pid, &status, 0);
}

}  // namespace xr_runtime::test
