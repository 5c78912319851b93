/*
 * Reports an unrecoverable error on standard error in a single write, then ends the process at
 * once with exit code 101.
 */
#include "framework/app/fatal.h"

#include <cstdio>
#include <string>

namespace fw::app {

void fatal_error(std::string_view message) {
  std::string report = "fatal error: ";
  report.append(message);
  report.push_back('\n');
  std::fwrite(report.data(), 1, report.size(), stderr);
  exit_now(101);
}

}  // namespace fw::app
