#pragma once

#include <QPageLayout>

class QPainter;

namespace rep {

class PreparedReport;
struct PreparedPage;

// Draws a prepared page with the painter, whose device (printer, PDF writer, image) gives the
// resolution; the page's top-left corner is the painter's origin.
void PaintPage(QPainter &painter, const PreparedReport &report, const PreparedPage &page);

// Paper of a page without margins: the page is drawn from the paper's corner.
QPageLayout PageLayoutOf(const PreparedPage &page);

} // namespace rep
