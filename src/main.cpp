#include "cli/run.h"
#include "platform/heap_pages.h"

int main(int argc, char** argv) {
    platform::restart_with_heap_on_huge_pages(argv);
    return cli::run(argc, argv);
}
