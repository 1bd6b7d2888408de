// The supervisor the engine starts each contained program under; see
// engine/process/tree_supervisor.h.
#include "engine/process/tree_supervisor.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: korvel-supervisor PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    return korvel::engine::superviseTree(argv + 1);
}
