/*
 * Program entry point: hands control to tolvan::run, which never returns.
 */
#include "src/lib/run.h"

namespace {

[[noreturn]] void app_main() {
  tolvan::run();
}

}  // namespace

int main() {
  app_main();
}
