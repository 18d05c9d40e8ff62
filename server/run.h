// The program: command line, settings, database, serving until SIGTERM or SIGINT.
#pragma once

namespace pqs {

// Exit codes as sysexits.h: 0 stopped, 1 failed while running, 64 command line, 69 database
// unreachable at start, 78 settings.
int run(int argc, char** argv);

}  // namespace pqs
