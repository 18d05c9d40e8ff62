// pitchquiz-services: see server/run.h.
#include "server/run.h"

int main(int argc, char** argv) { return pqs::run(argc, argv); }
