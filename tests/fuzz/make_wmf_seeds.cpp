// Writes the fuzzer's seed corpus into the folder given: our own sample
// metafiles, one of each kind of record the reader draws.
#include "seedfiles.h"
#include "wmfbuilder.h"

int main(int argc, char **argv) {
    return writeSeeds(argc, argv, sampleMetafiles());
}
