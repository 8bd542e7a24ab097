#pragma once

#include <QString>

// The display and edit formats of quantities, amounts and prices, built from the decimals
// settings of the company.
namespace app {

struct DisplayFormats {
    QString display;    // quantities and amounts shown: "###,###,##0.00"
    QString edit;       // the same fields edited: "########0.00"
    QString editPrezzo; // unit prices edited
};

// decimali and decimaliPrezzo are capped at nine; zero or less gives no decimal part, and a
// price decimals setting of zero or less falls back to the quantity decimals.
DisplayFormats BuildDisplayFormats(int decimali, int decimaliPrezzo);

} // namespace app
