#pragma once
// Another process at work beside the test, as a second running copy of the program would
// be: a child that does the first half of a job (a write under way, a file held) and
// waits, so that the test can look at what it holds, and then does the rest on request.

#include <functional>
#include <string>
#include <sys/types.h>

namespace testsupport {

class OtherProcess {
public:
    // The child runs `start`, tells the text it returns (a path, say) and waits; finish()
    // lets it run `finish` and exit. Nothing of the test's may unwind in the child: a
    // failure there shows as an empty told() or a false finish().
    explicit OtherProcess(const std::function<std::string()>& start, const std::function<void()>& finish = {});
    ~OtherProcess();  // kills a child still waiting
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // What `start` returned; "" when the child could not start or failed in `start`.
    const std::string& told() const { return told_; }
    // True when the child ran `finish` without failure and ended.
    bool finish();

private:
    pid_t child_ = -1;
    int toChild_ = -1;
    std::string told_;
};

}  // namespace testsupport
