// Where the C library's heap takes its pages from.
#pragma once

namespace platform {

// Started the first time, starts this program again (same executable, same arguments) with the C
// library's heap asking the kernel for transparent huge pages, where the kernel gives them only to
// memory that asks; started the second time, takes that request out of the environment again so
// that the programs this one starts (a browser, a file chooser) do not inherit it. Returns when
// there is nothing to do, when the user has set the heap's huge-page choice themselves, or when
// the restart could not be made: the program then runs as it is.
//
// Why: a list of tens of thousands of addresses keeps its texts, figures and balance keys in
// millions of small blocks, and a delete or a run's end reads thousands of them cold. On small
// pages each cold block costs a page-table walk too, which under a virtual machine's nested
// paging is most of the time such a frame takes.
void restart_with_heap_on_huge_pages(char** argv);

}  // namespace platform
