/*
 * Prints the list of the invoicing statistics window. IntestazioneDi builds the heading from the
 * choices in the linked partitari window, and the constructor lays five columns over the window's
 * own Query1. The heading is fixed at construction, but the rows are read from that dataset while
 * printing, so it must outlive the report.
 */
#include "bookkeeping/RepSFatt.h"

#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/StatFatt.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"

#include <QLineEdit>

namespace {

bookkeeping::SchedaReport::Intestazione IntestazioneDi(TStatFatt &finestra)
{
    TFPartitari &partitari = finestra.Partitari;
    return {QStringLiteral("Statistica Fatturato"),
            QStringLiteral("Statistica Fatturato"),
            {partitari.DBLookupComboBox3->Text(), partitari.DBLookupComboBox1->currentText(),
             QStringLiteral("Dal ") + printing::DataStampata(*partitari.MaskEdit1) + QStringLiteral(" Al ") +
                 printing::DataStampata(*partitari.MaskEdit2)},
            true};
}

} // namespace

TRepSFatt::TRepSFatt(QObject *owner, TStatFatt &finestra) : SchedaReport(owner, IntestazioneDi(finestra))
{
    db::Dataset &rows = *finestra.Query1;
    Righe(rows);
    QuickRep1.SetPrintIfEmpty(false);
    Colonne({{QStringLiteral("Tipo Documento"), 50},
             {QStringLiteral("Imponibile"), 35, true},
             {QStringLiteral("Nr."), 20, true},
             {QStringLiteral("Media"), 35, true},
             {QStringLiteral("Inc.%"), 20, true}});
    // Cells are filled by position: this field list must keep the order and number of the columns
    // above, or amounts end up under the wrong title.
    QuickRep1.Detail()->BeforePrint = [this, &rows](rep::PrintContext &) {
        int i = 0;
        for (const char *campo : {"TIPODOC", "IMPORTO", "NUMERO", "Media", "Incidenza"})
            Cella(i++).SetText(rows.FieldByName(QLatin1String(campo)).DisplayText());
    };
}
