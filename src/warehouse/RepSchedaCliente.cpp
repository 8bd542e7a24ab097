/*
 * Prints a customer's account card, report 115, for the customer of the open document. The
 * registered callback finds the document form and the start date, LeggiSchedaCliente reads the
 * opening balance and the movements into a SchedaCliente, and the form takes that over and lays it
 * out. Accounted lines feed a running balance, while commitments still to deliver are listed after
 * them with a total of their own. Names and address must be filled in before the card is handed to
 * the form, because its constructor copies them into labels.
 */
#include "warehouse/RepSchedaCliente.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "warehouse/RepClienti.h"

#include <QSqlQuery>

#include <cmath>

namespace {

// Height of a text line; band heights and label offsets are multiples of it, so a change moves the
// whole layout.
constexpr double kLine = 4.5;
const QString kImporto = QStringLiteral("###,###,##0.00");

// Formats the amounts printed as labels with the same mask the table columns use, so the carried
// balance and the totals match the detail lines.
QString Importo(double valore)
{
    return FormatFloat(kImporto, valore);
}

} // namespace

namespace warehouse {

// Two queries share one value expression and one date limit: the first sums what precedes
// `inizio`, the second lists what follows. "<" in one and ">=" in the other put a document dated
// exactly `inizio` in the list and never in both. There is no upper date. Lines whose currency is
// absent from divise drop out of both, as the join is an inner one.
SchedaCliente LeggiSchedaCliente(int cliente, const QDate &inizio)
{
    SchedaCliente s;
    s.inizio = inizio;
    db::Database &main = *Dati->Database2;
    // A line whose causale loads the goods back (a return, a credit note) is a credit of the
    // customer's: it prints under "Credito" and lowers the balance.
    const QString valore = QStringLiteral("(") + ValoreRigaIC() +
                           QStringLiteral(")*d.cambio*(case when exists(select 1 from codmag c where "
                                          "c.id_mag=m.id_mag and c.moltiplicatore>0) then -1 else 1 end)");
    const QDateTime limite(inizio, QTime(0, 0));
    // Only accounted lines make up the opening balance. With no earlier lines the sum is null and
    // converts to 0.
    s.riporto = main.SelectValue(
                        QStringLiteral("select sum(") + valore +
                            QStringLiteral(") as valore from magazzino m,fatture f,divise d where "
                                           "f.serieprima=m.serieprima and f.soggetto='Clienti' and "
                                           "f.codice=? and m.divisa=d.div and f.datadoc<? and m.calcola='S'"),
                        {cliente, limite})
                    .toDouble();
    // Descending CALCOLA puts "S" before "N", so the balance runs through the accounted lines
    // without a break and the commitments follow as one block. Quantity adds the free packs: 10
    // packs of 6 plus 1 free pack of 6 make 66. The loop reads the columns by position, so the
    // select list and the indexes below must change together.
    QSqlQuery q =
        main.Run(QStringLiteral("select m.calcola,m.codicearticolo,f.datadoc,m.rigolibero,((m.colli*m."
                                "confezione)+(m.colliomaggio*m.confezioneomaggio)) as quantita,") +
                     valore +
                     QStringLiteral(" as valore,f.tipodoc from magazzino m,fatture f,divise d where "
                                    "f.serieprima=m.serieprima and f.soggetto='Clienti' and f.codice=? and "
                                    "m.divisa=d.div and f.datadoc>=? order by calcola desc,datadoc,"
                                    "m.seriemag"),
                 {cliente, limite});
    s.righe = std::make_unique<rep::TableSource>();
    // The order here is the order in which AddValues supplies the cells.
    s.righe->SetColumns({QStringLiteral("CALCOLA"), QStringLiteral("DATA"), QStringLiteral("QNT"),
                         QStringLiteral("DESCRIZIONE"), QStringLiteral("DEBITO"), QStringLiteral("CREDITO"),
                         QStringLiteral("SALDO")});
    for (const char *campo : {"DEBITO", "CREDITO", "SALDO"})
        s.righe->SetDisplayFormat(QString::fromLatin1(campo), kImporto);
    s.righe->SetDisplayFormat(QStringLiteral("QNT"), QStringLiteral("#####0.00"));
    // The balance continues from the carried amount: starting at 50, a sale of 100 gives 150 and a
    // return of 30 gives 120, with 100 added to `dare` and 30 to `avere`.
    double saldo = s.riporto;
    while (db::Avanti(q)) {
        const bool contabile = q.value(0).toString() == QLatin1String("S");
        const double v = q.value(5).toDouble();
        // Lines not accounted count only as commitments still to deliver.
        if (!contabile && q.value(6).toString() != QLatin1String("Impegnativo")) continue;
        if (contabile) {
            saldo += v;
            (v > 0 ? s.dare : s.avere) += std::abs(v);
        } else {
            // Commitments add up with their sign, apart from the balance, which they leave
            // untouched.
            s.ordinato += v;
        }
        // An empty variant leaves a cell without a value, where a 0 would print as an amount.
        const QVariant nulla;
        // Quantity appears only for lines with an article code above 0, so descriptive lines show
        // none. The sign is dropped because the column already tells debit from credit. For a
        // commitment the DEBITO cell holds its price, and the balance cell stays empty.
        s.righe->AddValues({contabile ? QStringLiteral("S") : QStringLiteral("N"), q.value(2).toDate(),
                            q.value(1).toInt() > 0 ? QVariant(std::abs(q.value(4).toDouble())) : nulla,
                            q.value(3).toString(), v > 0 ? QVariant(std::abs(v)) : nulla,
                            v < 0 && contabile ? QVariant(std::abs(v)) : nulla,
                            contabile ? QVariant(saldo) : nulla});
    }
    // Filling is over; the report starts from the first row.
    s.righe->First();
    return s;
}

} // namespace warehouse

// Takes the card by value and keeps it in m_scheda, which owns the row table. The detail band
// receives only a raw pointer to that table, so the card has to stay in the form for as long as
// the report can print.
TRepSchCli::TRepSchCli(QObject *owner, warehouse::SchedaCliente scheda)
    : printing::ReportForm(owner), m_scheda(std::move(scheda))
{
    QuickRep1.SetTitle(QString());
    QuickRep1.Description() = QStringList{QStringLiteral("Scheda Cliente"), m_scheda.nominativo};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    const double w = QuickRep1.Page().BodyWidth();
    // Adds a one-line label and returns it, so that callers can go on to adjust its font or
    // alignment.
    const auto label = [](rep::Band &band, const QString &name, double left, double top, double width,
                          const QString &text, bool bold = false, bool right = false) -> rep::Label & {
        auto &l = band.Add<rep::Label>(name, left, top, width, kLine, text);
        l.GetFont().bold = bold;
        if (right) l.SetAlignment(rep::Align::Right);
        return l;
    };
    // Columns: date, quantity, description, debit, credit, balance.
    const double x[] = {0, 24, 46, 118, 142, 166};
    // Each column ends 2 before the next begins, and the last one, 166 plus 24, reaches 190: the
    // width of an A4 page less two margins of 10. Headings, carried balance, detail and totals all
    // take their positions from these two arrays.
    const double larghezze[] = {22, 20, 70, 22, 22, 24};

    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 34);
    label(testa, QStringLiteral("TestaPagina"), 0, 0, w, QString()).GetFont().size = 8;
    auto &logo =
        label(testa, QStringLiteral("USER_LOGO"), 0, 5, w, app::Setting(QStringLiteral("USER_LOGO")), true);
    logo.GetFont().size = 13;
    label(testa, QStringLiteral("Titolo"), 0, 12, w, QStringLiteral("Scheda Cliente"), true)
        .SetAlignment(rep::Align::Center);
    label(testa, QStringLiteral("Nominativo"), 0, 18, w, m_scheda.nominativo, true);
    label(testa, QStringLiteral("Indirizzo"), 0, 18 + kLine, w, m_scheda.indirizzo);
    label(testa, QStringLiteral("Citta"), 0, 18 + 2 * kLine, w, m_scheda.citta);

    // The balance carried from before the period opens the accounted lines, even when none follows.
    rep::Band &riporto = QuickRep1.AddBand(rep::BandKind::Title, 2 * kLine + 3);
    const QStringList titoli{
        QStringLiteral("Data"),   QStringLiteral("Qnt."),    QStringLiteral("Descrizione Movimento"),
        QStringLiteral("Debito"), QStringLiteral("Credito"), QStringLiteral("Saldo")};
    // Quantity and the three amounts are right-aligned, by the same test as the detail fields, so
    // that headings sit over their figures.
    for (int i = 0; i < titoli.size(); ++i)
        label(riporto, QStringLiteral("T%1").arg(i), x[i], 0.5, larghezze[i], titoli[i], true,
              i == 1 || i >= 3);
    // A positive carried balance goes under debit, a negative one under credit without its sign:
    // -80 prints 80.00 as credit and -80.00 as balance. At zero both cells stay empty and only the
    // balance shows.
    const double r = m_scheda.riporto;
    // The carried balance is dated the day before the period: a start of 1 January prints 31/12 of
    // the previous year.
    label(riporto, QStringLiteral("DataRiporto"), x[0], kLine + 2, larghezze[0],
          m_scheda.inizio.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    label(riporto, QStringLiteral("Riporto"), x[2], kLine + 2, larghezze[2],
          QStringLiteral("Riporto periodo precedente"));
    label(riporto, QStringLiteral("DebitoRiporto"), x[3], kLine + 2, larghezze[3],
          r > 0 ? Importo(r) : QString(), false, true);
    label(riporto, QStringLiteral("CreditoRiporto"), x[4], kLine + 2, larghezze[4],
          r < 0 ? Importo(-r) : QString(), false, true);
    label(riporto, QStringLiteral("SaldoRiporto"), x[5], kLine + 2, larghezze[5], Importo(r), false, true);

    rep::Band &riga = QuickRep1.SetDetail(m_scheda.righe.get(), 5);
    const QStringList campi{QStringLiteral("DATA"),        QStringLiteral("QNT"),
                            QStringLiteral("DESCRIZIONE"), QStringLiteral("DEBITO"),
                            QStringLiteral("CREDITO"),     QStringLiteral("SALDO")};
    for (int i = 0; i < campi.size(); ++i) {
        auto &f = riga.Add<rep::DataField>(campi[i], x[i], 0.5, larghezze[i], kLine, campi[i]);
        // The report mask writes months as "mm", whereas QDate::toString above needs "MM", since
        // "mm" means minutes there. The two strings are not interchangeable.
        if (i == 0) f.SetMask(QStringLiteral("dd/mm/yyyy"));
        if (i == 1 || i >= 3) f.SetAlignment(rep::Align::Right);
    }
    // The commitments not yet accounted: their own heading, a price and no balance.
    rep::Group &calcola = QuickRep1.AddGroup(QStringLiteral("CALCOLA"), 2 * kLine + 3);
    rep::Band &ordinato = calcola.Header();
    label(ordinato, QStringLiteral("Ordinato"), x[2], 2, 80,
          QStringLiteral("Materiale ordinato da consegnare"), true);
    label(ordinato, QStringLiteral("Prezzo"), x[3], 2, larghezze[3], QStringLiteral("Prezzo"), true, true);
    // The group header comes up for the accounted block too; it is suppressed there, because the
    // title band already carries those headings.
    ordinato.BeforePrint = [](rep::PrintContext &ctx) {
        ctx.printBand = ctx.rows->Value(QStringLiteral("CALCOLA")).toString() == QLatin1String("N");
    };

    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 3 * kLine + 4);
    rep::Frame sopra;
    sopra.top = true;
    totali.SetFrame(sopra);
    // The carried balance joins the side it belongs to, so that debit less credit equals the final
    // balance. With 50 carried, 100 debit and 30 credit the totals are 150 and 30, and the
    // difference is 120, the last running balance.
    const double dare = m_scheda.dare + std::max(r, 0.0), avere = m_scheda.avere + std::max(-r, 0.0);
    label(totali, QStringLiteral("LTotali"), x[2], 1, larghezze[2],
          QStringLiteral("Totali contabili periodo"), true);
    label(totali, QStringLiteral("TotaleDare"), x[3], 1, larghezze[3], Importo(dare), true, true);
    label(totali, QStringLiteral("TotaleAvere"), x[4], 1, larghezze[4], Importo(avere), true, true);
    label(totali, QStringLiteral("LOrdini"), x[2], 2 + kLine, larghezze[2],
          QStringLiteral("Totale valore ordini in corso"), true);
    label(totali, QStringLiteral("TotaleOrdini"), x[3], 2 + kLine, larghezze[3], Importo(m_scheda.ordinato),
          true, true);

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 8);
    label(piede, QStringLiteral("PiediPagina"), 0, 2, w - 72, QString()).GetFont().size = 8;
    piede.Add<rep::SystemData>(QStringLiteral("Data"), w - 70, 2, 30, kLine, rep::SystemKind::Date)
        .GetFont()
        .size = 8;
    // With a width of 190 the page number spans 152 to 190, clear of the date, which ends at 150.
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), w - 38, 2, 38, kLine,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

// Defined where DataSource.h is included, so that rep::TableSource is a complete type when the
// card's unique_ptr deletes it.
TRepSchCli::~TRepSchCli() = default;

namespace warehouse {

void RegisterSchedaClienteReports()
{
    // A second call leaves the existing registration as it is.
    if (app::IsRegistered(115)) return;
    printing::RegisterReport(115, [](const app::ReportContext &context) {
        // The document form that asked for the print manager.
        const TFDocumenti *documento = nullptr;
        // Climbs from the owner through its parents and stops at the nearest document form. A null
        // owner skips the loop and ends in the error below.
        for (const QObject *o = context.owner; o && !documento; o = o->parent())
            documento = dynamic_cast<const TFDocumenti *>(o);
        // The null tests come first, as Active() can be asked only of a heading that exists.
        // Without an active heading there is no customer code to read.
        if (documento == nullptr || documento->Intestazione() == nullptr ||
            !documento->Intestazione()->Active())
            throw db::Error(QStringLiteral("Aprire un documento per stampare la scheda del cliente."));
        db::Table &intestazione = *documento->Intestazione();
        const int cliente = intestazione.FieldByName(QStringLiteral("Codice")).AsInteger();
        QDate inizio;
        if (Dati->Preferiti && Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty())
            inizio = Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate();
        // Falls back to 1 January of the current year when Preferiti is closed or empty, or when
        // its date is not valid.
        if (!inizio.isValid()) inizio = QDate(QDate::currentDate().year(), 1, 1);
        SchedaCliente scheda = LeggiSchedaCliente(cliente, inizio);
        // The name comes from the customer's record, while address and city come from the heading
        // of the document, so they print as that document states them.
        scheda.nominativo =
            Dati->Database2
                ->SelectValue(QStringLiteral("SELECT Nominativo FROM CLIENTI WHERE Cod_Cli = ?"), {cliente})
                .toString();
        scheda.indirizzo = intestazione.FieldByName(QStringLiteral("Indirizzo")).AsString();
        scheda.citta = intestazione.FieldByName(QStringLiteral("Citta")).AsString();
        // The card owns its rows through a unique_ptr and so can only be moved; `scheda` must not
        // be read after this.
        auto *form = new TRepSchCli(context.owner, std::move(scheda));
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace warehouse
