// The jq filter's worker: the app starts it for each filter of a response rather than forking itself.
#include "core/utils/jq_filter.h"

int main(int argc, char** argv) {
    return vantiro::JqFilter::workerMain(argc, argv);
}
