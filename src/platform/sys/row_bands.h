#pragma once
// Runs work on horizontal bands of rows side by side on several threads. Every band gets
// its own disjoint range of rows, so a caller whose work writes only the rows it is given
// and reads only shared constant data produces the same bytes however the rows are split.

#include <cstdint>
#include <functional>

namespace sys {

// Calls work(first, count) for consecutive bands covering rows 0 to rows - 1, at least
// minimumBandRows rows each (the last band excepted), as many bands as there are threads to
// run them: minimumBandRows rows are worth a thread of their own. With one band the work runs
// on the calling thread. Returns when every band is done; the first exception a band threw is
// then thrown again.
void forEachRowBand(int64_t rows, int64_t minimumBandRows, const std::function<void(int64_t, int64_t)>& work);

// The same with the rows cut into bands of minimumBandRows / bandsPerThread rows, at least
// bandsPerThread for each thread, taken by the threads as they come free: for work whose rows
// cost unevenly, or a machine busy with other work, where a thread that is held up would
// otherwise keep all the others waiting for its one band. The threads are as many as above.
void forEachRowBand(int64_t rows, int64_t minimumBandRows, int bandsPerThread,
                    const std::function<void(int64_t, int64_t)>& work);

// The fewest rows of rowPixels pixels each that are worth a band, and a thread, of their own:
// some 1M pixels, at least one row. Less work stays on the calling thread (where its bands
// are several a thread, helpers join it once it has run for some milliseconds).
int64_t minimumBandRows(int64_t rowPixels);

// The pixels a thread (and a band) is worth: some 1M, unless a test set a number (0 returns
// to 1M), so that a small picture too is cut into bands of a row or a few.
void setMinimumBandPixels(int64_t pixels);

// The most threads forEachRowBand uses, the calling thread included: the cores the process
// may run on (at most 8), unless a test set a number (0 returns to the cores; 1 keeps
// everything on the calling thread). No more bands than this run at once, and the helper
// threads kept between calls are one fewer at most. With the cores' number, a call wakes at
// once only as many helpers as other processes leave cores, the others once it has run for
// a while (row_band_policy.h says how long); a number a test set is used as it is. Work that
// wakes no helper at once runs on the calling thread as a plain loop over its bands.
int rowBandThreads();
void setRowBandThreads(int threads);

}  // namespace sys
