#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

// "Stampa Documento", report code 51: a blank A4 document form (the company heading, the
// captions of a document and an empty body), for filling by hand or as pre-printed paper.
class TRepDoc : public printing::ReportForm {
public:
    explicit TRepDoc(QObject *owner);
};

extern QPointer<TRepDoc> RepDoc;
