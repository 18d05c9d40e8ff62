// Pitch Quiz: the command line picks what to run; everything else lives in the app library.
#include "app/run.h"

int main(int argc, char** argv) { return app::run(argc, argv); }
