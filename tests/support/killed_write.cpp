/*
 * Forks a child that writes the bytes through sys::FileWriter and kills itself with SIGKILL before
 * the writer can finish. The parent then searches the target's folder for the partial file that
 * the writer left there.
 */
#include "support/killed_write.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/files.h"

namespace testsupport {

std::string leaveKilledWrite(const std::string& target, std::span<const uint8_t> bytes) {
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        // Only the writer runs here; nothing of the test's may unwind or exit in the child.
        try {
            sys::FileWriter writer(target);
            writer.write(bytes);
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    // A wait that a signal interrupts is retried; any other error gives up with an empty path.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {};
    }
    // A child that exited instead, for instance after the writer threw, left no killed write.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return {};
    const std::filesystem::path path(target);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (sys::partialFileTarget(it->path().filename().string()) == path.filename().string())
            return it->path().string();
    }
    return {};
}

}  // namespace testsupport
