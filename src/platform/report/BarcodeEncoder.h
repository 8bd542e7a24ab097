#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace rep {

enum class Symbology { Ean13, Ean8, Code128, Gs1_128, Code39 };

// A barcode as zint draws it, in zint's own units (the caller scales it into its box).
struct EncodedBarcode {
    bool ok = false;
    QString error;    // zint's message when not ok
    QString text;     // the data encoded, check digits included ("8001234567893")
    int modules = 0;  // width of the symbol in modules
    double width = 0; // vector size
    double height = 0;
    std::vector<QRectF> bars;
    struct Label {
        double x, y, size; // y is the baseline
        int halign;        // 0 centre, 1 left, 2 right
        QString text;
    };
    std::vector<Label> labels; // human-readable text
};

// EAN-13 takes 12 digits (the check digit is added) or 13 (it is verified); EAN-8 7 or 8.
// Code 128 chooses its subsets itself (subset C for runs of digits). GS1-128 takes element
// strings as "[01]08001234567893[10]ABC" or with parentheses.
EncodedBarcode EncodeBarcode(Symbology symbology, const QString &data, bool humanReadable);

} // namespace rep
