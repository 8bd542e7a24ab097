#pragma once

#include "printing/Intestazione.h"
#include "printing/ReportForm.h"

#include <QDate>
#include <QPointer>

// "Copertina Fax", report code 57: the fax cover, with the recipient only when the parameter
// dialog says "Stampa indirizzo".
class TRepFax : public printing::ReportForm {
public:
    TRepFax(QObject *owner, const printing::OpzioniModulo &opzioni, const QDate &oggi = QDate::currentDate());
};

extern QPointer<TRepFax> RepFax;
