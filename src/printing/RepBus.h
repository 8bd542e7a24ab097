#pragma once

#include "printing/Intestazione.h"
#include "printing/ReportForm.h"

#include <QPointer>

// "Busta", report code 58: an A4 landscape envelope with the company heading (when the dialog
// asks for it) and the addressee (with "Stampa indirizzo").
class TRepBus : public printing::ReportForm {
public:
    TRepBus(QObject *owner, const printing::OpzioniModulo &opzioni);
};

extern QPointer<TRepBus> RepBus;
