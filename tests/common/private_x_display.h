#pragma once

#include <QByteArray>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// An X server of the test's own (Xvfb), for what only a real window system shows: the server
// picks a free display number and reports it through a pipe (-displayfd), so tests running side
// by side never share a display. Make it before the application and keep it until the end.
class PrivateXDisplay {
public:
    PrivateXDisplay() {
        int report[2];
        if (pipe(report) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            close(report[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(report[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(report[1]);
        char c = 0;
        QByteArray number;
        while (m_server > 0 && read(report[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        close(report[0]);
        if (!number.isEmpty())
            m_name = ':' + number;
    }
    ~PrivateXDisplay() {
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    PrivateXDisplay(const PrivateXDisplay &) = delete;
    PrivateXDisplay &operator=(const PrivateXDisplay &) = delete;

    // ":N", or empty when the server did not start (Xvfb missing).
    QByteArray name() const { return m_name; }

private:
    pid_t m_server = -1;
    QByteArray m_name;
};
