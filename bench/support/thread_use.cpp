/*
 * Counts the threads that ran during a stretch by reading each thread's run time from its
 * schedstat, at the start and again when asked. A thread counts when its time grew, or, if it was
 * absent at the start, when it has any time at all. Processor time comes from processSeconds,
 * taken at the same start.
 */
#include "thread_use.h"

#include "processor_time.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Each thread's time on a processor so far: the first figure of its schedstat, in ns.
std::map<int, uint64_t> threadRunTimes() {
    std::map<int, uint64_t> times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return times;
    while (const dirent* entry = readdir(tasks)) {
        const int id = std::atoi(entry->d_name);
        // The "." and ".." entries give atoi 0 and are skipped.
        if (id <= 0) continue;
        const std::string path = "/proc/self/task/" + std::to_string(id) + "/schedstat";
        // A thread that ended between readdir and fopen is simply left out.
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) times[id] = ns;
            std::fclose(f);
        }
    }
    closedir(tasks);
    return times;
}

}  // namespace

ThreadUse::ThreadUse() : runTimes_(threadRunTimes()), processorStart_(benchsupport::processSeconds()) {}

double ThreadUse::processorSeconds() const { return benchsupport::processSeconds() - processorStart_; }

int ThreadUse::threadsThatRan(int ignored) const {
    int ran = 0;
    for (const auto& [id, ns] : threadRunTimes()) {
        if (id == ignored) continue;
        const auto before = runTimes_.find(id);
        // The comparison yields a bool, which adds 0 or 1.
        ran += before == runTimes_.end() ? ns > 0 : ns > before->second;
    }
    return ran;
}

int currentThreadId() { return int(syscall(SYS_gettid)); }
