#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvo::test {

// Runs check with the effective user of nobody (65534) when the tests run
// as root, whom file permissions do not stop; otherwise as the user itself.
// Whatever check looks at must be reachable by nobody (its directories
// searchable by others).
template <typename Check>
void asUnprivilegedUser(Check check)
{
    const uid_t user = geteuid();
    if (user == 0) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    check();
    if (user == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
}

} // namespace orvo::test
