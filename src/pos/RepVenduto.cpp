/*
 * Prints the period sales analysis, code 95, out of the open selection form.
 * RegisterVendutoReports installs the callback that gives the shared forms their total and row
 * limit, and registers the composite that has TRepSGen as its first form. TRepSGen copies its
 * texts from the selection form while it is being constructed, so that form must be open with its
 * figures filled in before printing starts. Amounts travel as label text: TRepSGen prints them as
 * they stand, and FiguraEtichetta turns one back into a number for the shared forms.
 */
#include "pos/RepVenduto.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "pos/RepVendite.h"
#include "printing/DataOpeners.h"
#include "warehouse/Selezione.h"

#include <QLabel>

namespace pos {

namespace {

constexpr double kLine = 4.5;

// The null check is made here once, so callers can use the reference directly. It is valid only
// while the form stays open and should not be kept.
TFSelezione &Selezione()
{
    if (FSelezione == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Selezione Movimenti Vendita\" per stampare."));
    return *FSelezione;
}

} // namespace

// Dots are dropped wherever they stand, so "1.234,56" reaches ParseFloat as "1234,56", while
// "12.50" would count as 1250. Text that does not parse gives 0, not an error.
double FiguraEtichetta(const QString &testo)
{
    QString cifra = testo.trimmed();
    cifra.remove(QLatin1Char('.'));
    return ParseFloat(cifra).value_or(0);
}

} // namespace pos

namespace {

using pos::kLine;

// Opens and returns in one expression, so the base constructor's argument list can receive a query
// that is already open.
db::Query *Aperta(db::Query *query)
{
    query->Open();
    return query;
}

} // namespace

// ---- TRepSGen ------------------------------------------------------------------------------

TRepSGen::TRepSGen(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Rapporto Periodico"),
                 *Aperta(new db::Query(Dati->Database1, QStringLiteral("select divisa from puntatori"))),
                 true)
{
    // The cast relies on the query passed to the base above. The form becomes its parent before
    // Selezione() can throw, so the query is deleted with the form in that case too.
    auto *puntatori = static_cast<db::Query *>(&m_rows->Dataset());
    puntatori->setParent(this);
    TFSelezione &selezione = pos::Selezione();
    const QString dal = FormatDate(selezione.Inizio()), al = FormatDate(selezione.Fine());
    const bool periodo = selezione.SoloPeriodo();
    QuickRep1.Description() = QStringList{QStringLiteral("Rapporto Periodico Vendite"),
                                          periodo ? QStringLiteral("Dal ") + dal + QStringLiteral(" al ") + al
                                                  : QStringLiteral("Tutti i movimenti")};

    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &dettaglio = *QuickRep1.Detail();
    dettaglio.SetHeight(110);
    // Running vertical position: each line advances it by 7.5, and the two extra gaps by 4. The
    // figures start at 47.5 and the sixth ends at 89.5, inside the band's 110.
    double riga = 2;
    const auto testo = [&](const QString &nome, const QString &valore, bool grassetto = false) {
        auto &etichetta = dettaglio.Add<rep::Label>(nome, 0, riga, larghezza, kLine + 1, valore);
        etichetta.GetFont().bold = grassetto;
        riga += kLine + 3;
        return &etichetta;
    };
    auto *titolo =
        testo(QStringLiteral("Titolo"),
              periodo ? QStringLiteral("Rapporto Periodico Vendite dal ") + dal + QStringLiteral(" al ") + al
                      : QStringLiteral("Rapporto Periodico Vendite"),
              true);
    titolo->SetAlignment(rep::Align::Center);
    titolo->GetFont().size = 12;
    riga += 4;
    dettaglio.Add<rep::Label>(QStringLiteral("Divisa"), 0, riga, 20, kLine, QStringLiteral("Divisa: "));
    // The one value taken from the query's row; the other elements hold text fixed during
    // construction.
    dettaglio.Add<rep::DataField>(QStringLiteral("DIVISA"), 20, riga, 40, kLine, QStringLiteral("DIVISA"));
    riga += kLine + 3;
    const QString causale = selezione.Causale();
    testo(QStringLiteral("Causale"), causale.isEmpty() ? QStringLiteral("Causale di Magazzino : Tutte")
                                                       : QStringLiteral("Causale di Magazzino: ") + causale);
    testo(QStringLiteral("Pdv"), selezione.Deposito() > 0
                                     ? QStringLiteral("P.d.V.: ") + selezione.NomeDeposito()
                                     : QStringLiteral("P.d.V.: Tutti"));
    testo(QStringLiteral("Periodo"), periodo
                                         ? QStringLiteral("Periodo: Dal ") + dal + QStringLiteral(" al ") + al
                                         : QStringLiteral("Periodo: Tutti i movimenti"));
    riga += 4;
    const auto figura = [&](const QString &nome, const QString &didascalia, const QString &valore) {
        dettaglio.Add<rep::Label>(nome, 0, riga, 80, kLine, didascalia);
        dettaglio.Add<rep::Label>(nome + QStringLiteral("Valore"), 80, riga, 50, kLine, valore)
            .SetAlignment(rep::Align::Right);
        riga += kLine + 3;
    };
    figura(QStringLiteral("Importo"), QStringLiteral("Importo venduto"), selezione.Label10->text());
    figura(QStringLiteral("Ricavi"), QStringLiteral("Totale ricavi"), selezione.Label20->text());
    figura(QStringLiteral("Vendute"), QStringLiteral("Referenze vendute"), selezione.Label8->text());
    figura(QStringLiteral("NonTrovate"), QStringLiteral("Referenze non trovate"), selezione.Label9->text());
    figura(QStringLiteral("Costate"), QStringLiteral("Referenze con costo registrato"),
           selezione.Label11->text());
    figura(QStringLiteral("Ricarica"), QStringLiteral("% Ricarica"), selezione.Label22->text());
}

TRepSGen::~TRepSGen() = default;

namespace pos {

void RegisterVendutoReports()
{
    if (app::IsRegistered(95)) return;
    // The form is looked up at each call, not captured, so the figures are those shown at printing
    // time.
    FontiRiepilogo::Selezione = [] {
        TFSelezione &selezione = Selezione();
        FonteRiepilogo fonte;
        fonte.totaleImponibile = Money::FromDouble(FiguraEtichetta(selezione.Label10->text()));
        // The limit is exclusive: 10 articles give 11, which admits rows 1 to 10. A request for 0
        // gives 1, since 0 itself would mean all rows.
        fonte.limiteReferenze = selezione.Articoli() + 1;
        return fonte;
    };
    app::RegisterReport(95, [](const app::ReportContext &context) {
        return printing::ReportComposito<TRepSGen, TRepVRep, TRepVFam, TRepVArt, TRepVCos>(
            context, QStringLiteral("Selezione"), true);
    });
}

} // namespace pos
