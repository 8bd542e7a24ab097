#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

// "Carta Intestata", report code 56: the company's letterhead, one page with the heading at
// the top and the footer line at the bottom.
class TRepCart : public printing::ReportForm {
public:
    explicit TRepCart(QObject *owner);
};

extern QPointer<TRepCart> RepCart;
