/*
 * Prints the sales statistics window as two blocks, one by weekday and one by month. The
 * constructor copies the window's figures, already formatted as text, into a table of its own; the
 * report then groups that table by block and fills the cells row by row. Only the constructor
 * reads the window, while the table must stay alive as long as the report prints.
 */
#include "bookkeeping/RepSVend.h"

#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/StatVend.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using bookkeeping::StatisticheVenduto;

bookkeeping::SchedaReport::Intestazione IntestazioneDi(TStatVend &finestra)
{
    TFPartitari &partitari = finestra.Partitari;
    return {QStringLiteral("Statistiche Venduto"),
            QStringLiteral("Statistica Venduto"),
            {partitari.DBLookupComboBox3->Text(), partitari.DBLookupComboBox1->currentText(),
             QStringLiteral("Dal ") + printing::DataStampata(*partitari.MaskEdit1) + QStringLiteral(" Al ") +
                 printing::DataStampata(*partitari.MaskEdit2) + QStringLiteral(" - Divisa ") +
                 partitari.DBLookupComboBox2->Text()},
            true};
}

} // namespace

TRepSVend::TRepSVend(QObject *owner, TStatVend &finestra)
    : SchedaReport(owner, IntestazioneDi(finestra)), m_righe(std::make_unique<rep::TableSource>())
{
    // The items of each view, then its total.
    const StatisticheVenduto &valori = finestra.Valori;
    const QString formato = bookkeeping::FormatoDisplay();
    const struct {
        int vista, celle;
        const char *titolo;
    } blocchi[] = {{StatisticheVenduto::Giornaliero, 7, "Riepilogo Giornaliero"},
                   {StatisticheVenduto::Mensile, 12, "Riepilogo Mensile"}};
    // Each block's rows are added together, so the group on BLOCCO below starts once per block.
    for (const auto &blocco : blocchi) {
        for (int n = 1; n <= blocco.celle + 1; ++n) {
            // Cell 0 holds the total and must print last, so the remainder moves it to the end:
            // with 7 cells n runs from 1 to 8, giving cells 1 to 7 and then 8 % 8 = 0.
            const int cella = n % (blocco.celle + 1);
            m_righe->AddRow(
                {{QStringLiteral("BLOCCO"), QString::fromUtf8(blocco.titolo)},
                 {QStringLiteral("ETICHETTA"), StatisticheVenduto::Etichetta(blocco.vista, cella)},
                 {QStringLiteral("IMPORTO"), valori.TestoImporto(blocco.vista, cella, formato)},
                 {QStringLiteral("NUMERO"), valori.TestoNumero(blocco.vista, cella)},
                 {QStringLiteral("MEDIA"), valori.TestoMedia(blocco.vista, cella, formato)},
                 {QStringLiteral("INC"), valori.TestoIncidenza(blocco.vista, cella)}});
        }
    }
    Righe(*m_righe);
    Colonne({{QString(), 40},
             {QStringLiteral("Importi"), 35, true},
             {QStringLiteral("Nr."), 20, true},
             {QStringLiteral("Media"), 35, true},
             {QStringLiteral("Inc.%"), 20, true}});
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("BLOCCO"), 9);
    auto &titolo = gruppo.Header().Add<rep::DataField>(QStringLiteral("Blocco"), 0, 3, 100, 4.5,
                                                       QStringLiteral("BLOCCO"));
    titolo.GetFont().bold = true;
    rep::TableSource &righe = *m_righe;
    QuickRep1.Detail()->BeforePrint = [this, &righe](rep::PrintContext &) {
        // The total row is recognised by its label, so this text must match the one Etichetta
        // gives for cell 0.
        const bool totale = righe.Value(QStringLiteral("ETICHETTA")).toString() == QLatin1String("Totali");
        int i = 0;
        for (const char *campo : {"ETICHETTA", "IMPORTO", "NUMERO", "MEDIA", "INC"}) {
            Cella(i).SetText(righe.Value(QLatin1String(campo)).toString());
            // Set on every row, since the same cells serve all rows and the bold of one total
            // would otherwise carry over into the next block.
            Cella(i).GetFont().bold = totale;
            ++i;
        }
    };
}

// Defined here, where rep::TableSource is a complete type, as the unique_ptr needs in order to
// delete it.
TRepSVend::~TRepSVend() = default;
