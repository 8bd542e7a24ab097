#pragma once

namespace rep {

// Qt's PDF engine compresses every finished page through buffers of several megabytes that it
// allocates and frees again page after page. With the C library's default thresholds each of
// them is a fresh mapping that the kernel zeroes page by page and unmaps again at the free:
// milliseconds a page, more than drawing the page. While a guard lives, blocks of that size come
// from the heap and stay there for the next page; the outermost guard restores the defaults.
class PdfPageBuffers {
public:
    PdfPageBuffers();
    ~PdfPageBuffers();
    PdfPageBuffers(const PdfPageBuffers &) = delete;
    PdfPageBuffers &operator=(const PdfPageBuffers &) = delete;
};

} // namespace rep
