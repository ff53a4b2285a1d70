// A second app process for the update tests: holds the updates folder's
// download lock until its standard input closes.
#include <cstdio>
#include <iostream>
#include <string>

#include <QString>

#include "services/update/update_files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  auto lock = pellbrook::ExclusiveFileLock::tryAcquire(QString::fromLocal8Bit(argv[1]));
  std::cout << (lock ? "locked" : "busy") << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return lock ? 0 : 1;
}
