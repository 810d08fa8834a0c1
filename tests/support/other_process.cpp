/*
 * Runs a job in a forked child in two halves, joined to the parent by two pipes: `told` carries
 * the child's text up and `go` carries one byte down to let it go on. The constructor blocks until
 * the child's end of `told` is closed, so told() is complete once it returns. finish() sends the
 * byte, closes the pipe and collects the exit code, and the destructor kills a child that was
 * never let go on.
 */
#include "support/other_process.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/files.h"

namespace testsupport {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

OtherProcess::OtherProcess(const std::function<std::string()>& start, const std::function<void()>& finish) {
    int told[2], go[2];
    if (::pipe(told) != 0) return;
    if (::pipe(go) != 0) {
        ::close(told[0]);
        ::close(told[1]);
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        ::close(told[0]);
        ::close(go[1]);
        sys::testing::forgetHeldFiles();
        int code = 1;
        try {
            const std::string text = start();
            if (!text.empty() && writeAll(told[1], text)) {
                ::close(told[1]);
                char byte = 0;
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {}
                if (finish) finish();
                code = 0;
            }
        } catch (...) {
        }
        ::_exit(code);
    }
    ::close(told[1]);
    ::close(go[0]);
    toChild_ = go[1];
    // After a failed fork toChild_ still holds go[1], so the destructor closes it; child_ stays
    // negative, so finish() returns false and nothing is killed.
    if (child_ < 0) {
        ::close(told[0]);
        return;
    }
    char buffer[4096];
    // Reads until end of file, which comes when the child closes told[1], either right after
    // writing its text or by exiting.
    for (;;) {
        const ssize_t n = ::read(told[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        told_.append(buffer, static_cast<size_t>(n));
    }
    ::close(told[0]);
}

bool OtherProcess::finish() {
    if (child_ <= 0) return false;
    const bool told = writeAll(toChild_, "x");
    ::close(toChild_);
    toChild_ = -1;
    const int code = waitFor(child_);
    child_ = -1;
    return told && code == 0;
}

OtherProcess::~OtherProcess() {
    if (toChild_ >= 0) ::close(toChild_);
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        waitFor(child_);
    }
}

}  // namespace testsupport
