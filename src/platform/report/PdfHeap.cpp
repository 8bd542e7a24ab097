#include "platform/report/PdfHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rep {

namespace {

int g_depth = 0; // guards alive: pages are painted on the GUI thread only

#if defined(__GLIBC__)
constexpr int KeptBlock = 32 << 20; // the largest mapping threshold the C library accepts
constexpr int KeptTop = 64 << 20;   // free heap kept at the top between two pages
constexpr int DefaultThreshold = 128 << 10;

void SetThresholds(int mapping, int trim)
{
    mallopt(M_MMAP_THRESHOLD, mapping);
    mallopt(M_TRIM_THRESHOLD, trim);
}
#endif

} // namespace

PdfPageBuffers::PdfPageBuffers()
{
#if defined(__GLIBC__)
    if (g_depth++ == 0) SetThresholds(KeptBlock, KeptTop);
#else
    ++g_depth;
#endif
}

PdfPageBuffers::~PdfPageBuffers()
{
#if defined(__GLIBC__)
    if (--g_depth == 0) {
        SetThresholds(DefaultThreshold, DefaultThreshold);
        malloc_trim(0); // give the kept blocks back
    }
#else
    --g_depth;
#endif
}

} // namespace rep
