/*
 * Takes away from the calling thread the effective capabilities that pass over file permission
 * checks, and puts the saved effective sets back on destruction. The constructor reads both
 * capability words, keeps their effective masks, clears the override bits in the low word and
 * writes the result back. The destructor restores only after that write succeeded, and reads the
 * sets afresh so that only the effective masks change.
 */
#include "support/file_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The capabilities of the calling thread alone (pid 0), in the kernel's two-word form.
bool capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// All three capabilities sit below bit 32, so clearing them in the first word alone is enough.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

}  // namespace

FilePermissionsApply::FilePermissionsApply() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data)) return;
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    data[0].effective &= ~kOverrides;
    applied_ = setCapabilities(data);
}

FilePermissionsApply::~FilePermissionsApply() {
    if (!applied_) return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data)) return;
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    setCapabilities(data);
}

}  // namespace testsupport
