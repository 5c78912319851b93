/*
 * Checks the exact texts for ENOENT, EAGAIN and ENOSPC, which come from the C library's English
 * messages.
 */
#include "framework/os/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fw::os {
namespace {

TEST(OsError, TextIsSystemMessageWithCode) {
  EXPECT_EQ(error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(error_debug(EAGAIN),
            "Os { code: 11, kind: WouldBlock, message: \"Resource temporarily unavailable\" }");
  EXPECT_EQ(fail_with(SystemError{ENOSPC}).message, "No space left on device (os error 28)");
}

}  // namespace
}  // namespace fw::os
