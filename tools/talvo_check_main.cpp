// talvo-check [--dump | --csv | --json | --from-csv] [FILE]: see talvo-check --help.
#include <cstdio>

#include "tools/command.h"

int main(int argc, char** argv) { return CheckMain(argc, argv, stdout, stderr); }
