// Writes the framework's page-side invoke script to a file, so that the asset packer can list
// its hash for a content security policy.

#include <fstream>
#include <iostream>

#include "framework/ipc/page_scripts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pack-assets-page-script <output.js>\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << fw::ipc::invoke_script();
  return out.flush() ? 0 : 1;
}
