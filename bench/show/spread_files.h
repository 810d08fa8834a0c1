#pragma once
// Files of a reference row spread over threads: each thread takes the next file as it
// comes free, so a thread held up by the machine's other work keeps none waiting. The
// helper threads are kept from call to call, as the program keeps its row bands' helpers,
// so a row pays no thread starts and its helpers are still there to be counted when a
// sample ends.

#include <functional>

namespace showbench {

// The cores this process may run on.
int usableCores();

// Calls work(file, thread) for every file from 0 to files - 1 on `threads` threads (the
// calling thread one of them; thread from 0 to threads - 1), and returns when all are done.
// One caller at a time.
void forEachFileOnThreads(int files, int threads, const std::function<void(int file, int thread)>& work);

}  // namespace showbench
