#pragma once
// Work handed to the row bands' helper threads (row_bands.h) to run while the caller goes
// on, for a result it needs later: decoding the next pictures while a window shows this
// one. It starts no thread of its own: a helper takes the work whenever no band is left to
// it, and work that no helper has taken by the time its result is needed runs on the thread
// that needs it. Helpers take such work only while the row bands may use more than one
// thread (setRowBandThreads(1) keeps it all for finish()); its own bands run on its thread.

#include <functional>
#include <memory>

namespace sys {

namespace detail {
struct AheadJob;
}

class WorkAhead {
public:
    WorkAhead() = default;
    // Queues the work for the helpers.
    explicit WorkAhead(std::function<void()> work);
    // Work no helper has taken yet is dropped; work a helper runs is waited for.
    ~WorkAhead();
    WorkAhead(WorkAhead&& other) noexcept = default;
    WorkAhead& operator=(WorkAhead&& other) noexcept;
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Returns once the work has run, running it on this thread if no helper has taken it;
    // what it threw is thrown here, once. Nothing to do without work, or the second time.
    void finish();
    // Work that has not finished (or been finished) yet.
    bool pending() const { return job_ != nullptr; }

private:
    void drop() noexcept;

    std::shared_ptr<detail::AheadJob> job_;
};

}  // namespace sys
