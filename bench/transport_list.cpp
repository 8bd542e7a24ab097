// The carrier delivery list (66) over one day of 2,000 deliveries with 6,000 parcels: created
// (its query, the parcel labels rewritten in the local store), prepared and exported to PDF,
// against the same query with bound values, the same parcel rows inserted through one prepared
// statement in one transaction, and a plain QPainter loop on QPdfWriter that draws the same texts
// and the waybill barcodes. Both run in pairs, the first side alternating; the medians, their
// ratio and its goal (1.5) are reported. V2K_BENCH_QUICK=1 shrinks the day so that CI only
// exercises the code.

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/BarcodeEncoder.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "printing/RepBor.h"
#include "printing/RepBorDati.h"
#include "support/Pairs.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Two functions produce the same delivery list as a PDF from one generated company, and each
// returns its elapsed milliseconds: ReportMs through the report form and engine, RawMs through SQL
// and painter calls. Both start from the carrier, day and hours that the fixture's rows are made
// to match, and both rewrite the parcel rows. TransportList builds the shared fixture first, lets
// bench::RunPairs time the two, then publishes the page and parcel counts that the last ReportMs
// call left in globals.
constexpr double Goal = 1.5;
// The fixture's SQL repeats this code as the literal 900, for the supplier and for each delivery's
// VETTORE. Change them together, or the list is asked for a carrier without deliveries.
constexpr int Vettore = 900;
constexpr int ColliPerConsegna = 3;

using bench::Quick;
int Consegne()
{
    return Quick() ? 40 : 2000;
}
int PairCount()
{
    return Quick() ? 1 : 3;
}

// These limits have to take in what the fixture inserts: each delivery has pick-up date 2026-12-14
// and hour 09.00, inside 00.00 to 24.00.
printing::ParametriBordero Parametri()
{
    return {Vettore, QStringLiteral("Trasporti Veloci"), QStringLiteral("14/12/2026"),
            QStringLiteral("00.00"), QStringLiteral("24.00")};
}

struct Fixture : bench::ReportCompany {
    Fixture()
    {
        db::Database &main = *dati.Database2;
        // Customers get codes 1 to 500, the range that MOD(:I, 500) + 1 yields in the next
        // statement, so each delivery has a customer. Delivery 499 goes to customer 500 and
        // delivery 500 to customer 1.
        bench::ExecAll(
            main,
            {"INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (900, 'V900', 'Trasporti Veloci')",
             "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'A1', 'Agente di prova')",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
             "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, PROV, "
             "TELEFONO, CHIUSURA, MATTINA, POMERIGGIO) VALUES (:I, 'C' || :I, 'Cliente di prova ' || :I, "
             "'Reparto spedizioni', 'Via Roma ' || :I, '10100', 'Torino', 'TO', '011 555', 'Lunedì', "
             "IIF(MOD(:I, 2) = 0, 'S', 'N'), IIF(MOD(:I, 3) = 0, 'S', 'N')); "
             "I = I + 1; END END"});
        // A delivery note a registration: its debit line, picked up on one day; every other one
        // with a waybill, every fourth to another destination.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA, TIPOREG) VALUES (:I, DATE '2026-12-13', "
                "'EUR', 'Documento'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (:I, :I, 1, MOD(:I, 500) + 1, 'D', 100 + MOD(:I, 900)); "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, SERIE, DATADOC, CODICE, "
                "VETTORE, "
                "DATARIT, TRASPORTOMEZZO, ORATRASPORTO, BORDERO, COLLI, LETTERAVETTURA, CONTRASSEGNO, "
                "IMPORTOASSICURATO, PORTOFRANCO, DESTINAZIONEDIVERSA, DESTINAZIONEMERCE, "
                "DESTINAZIONEINDIRIZZO, DESTINAZIONECAP, DESTINAZIONECITTA, DESTINAZIONEPROV, PESO, NOTE, "
                "AGENTE) VALUES (:I, :I, 'Bolla', :I, 'A', DATE '2026-12-13', MOD(:I, 500) + 1, 900, "
                "DATE '2026-12-14', 'Vettore', '09.00', 'S', %2, IIF(MOD(:I, 2) = 0, '80' || (1000000 + :I), "
                "NULL), 50 + MOD(:I, 300), 200, IIF(MOD(:I, 2) = 0, 'S', 'N'), IIF(MOD(:I, 4) = 0, 'S', "
                "'N'), "
                "'Magazzino Nord', 'Via Milano 4', '28100', 'Novara', 'NO', 12.5, 'Consegna al mattino', 1); "
                "I = I + 1; END END")
                .arg(Consegne())
                .arg(ColliPerConsegna));
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

// The timed functions can return only their milliseconds, so ReportMs leaves its counts here. Each
// call overwrites them, and TransportList reads them after the last pair.
int g_pages = 0, g_colli = 0;

double ReportMs()
{
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    // The form gets owner as its parent and is not deleted here. owner leaves scope after the
    // elapsed time has been read, so tearing the form down is not measured.
    auto *form = new TRepBor(&owner, Parametri());
    const rep::PreparedReport prepared = rep::Prepare(form->QuickRep1);
    rep::ExportPdf(prepared, Shared().dir.filePath(QStringLiteral("bordero.pdf")));
    g_pages = prepared.PageCount();
    // Read after Prepare, once the report has been run.
    g_colli = form->ColliScritti;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The list by hand: the same rows, parcel rows and texts.
double RawMs()
{
    QElapsedTimer timer;
    timer.start();
    TDati &dati = Shared().dati;
    // Its reads in one read-only transaction, as a driver loop runs them.
    db::Transaction reads(*dati.Database2, db::Database::Access::ReadOnly);
    // Agent names are loaded once into a hash, which saves a query per delivery. A code that is
    // not in it gives an empty name.
    QHash<int, QString> agenti;
    QSqlQuery agentiQuery = dati.Database2->Run(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM AGENTI"));
    while (agentiQuery.next())
        agenti.insert(agentiQuery.value(0).toInt(), agentiQuery.value(1).toString());
    QString sql = printing::SqlConsegne().join(QLatin1Char(' '));
    // The values are bound by position, so the list passed to Run must follow the order in which
    // the parameters stand in the query, and each must occur there once, since replace changes
    // every occurrence. Replacing :daore before :aore is not essential: the colon keeps the
    // shorter name from matching inside the longer one.
    for (const char *param : {":vettore", ":inizio", ":daore", ":aore"})
        sql.replace(QLatin1String(param), QStringLiteral("?"));
    QSqlQuery rows = dati.Database2->Run(
        sql, {Vettore, QDate(2026, 12, 14), QStringLiteral("00.00"), QStringLiteral("24.00")}, false);

    // v holds the 32 query columns as text under their query index, so v[15] is column 15. The
    // numbers needed for sums, loops and conversions are kept apart as numbers, which avoids
    // parsing them back from text.
    struct Riga {
        QStringList v;
        int colli;
        double contrassegno, assicurato;
        QString agente;
    };
    std::vector<Riga> righe;
    while (rows.next()) {
        Riga r;
        for (int i = 0; i < 32; ++i)
            r.v << rows.value(i).toString();
        // Replaces the driver's own date text, because this column goes both into the parcel's
        // document text and onto the page.
        r.v[17] = rows.value(17).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        r.colli = rows.value(8).toInt();
        r.contrassegno = rows.value(13).toDouble();
        r.assicurato = rows.value(11).toDouble();
        r.agente = agenti.value(rows.value(31).toInt());
        righe.push_back(r);
    }
    db::Database &local = *dati.Database3;
    {
        // Deletion and inserts share one transaction, so the old parcel rows and the new ones
        // change over in a single commit.
        db::Transaction transaction(local);
        local.ExecSQL(QStringLiteral("DELETE FROM Colli"));
        {
            QSqlQuery insert = local.Prepare(QStringLiteral(
                "INSERT INTO Colli (Collo, Colli, Nominativo, Aggiuntiva, Indirizzo, Cap, Prov, Citta, "
                "DestinazioneMerce, DestinazioneIndirizzo, DestinazioneCap, DestinazioneCitta, "
                "DestinazioneProv, Documento, Agente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const Riga &r : righe) {
                const QString documento = QStringLiteral("Intestazione ") + r.v[15] + QStringLiteral(" n.") +
                                          r.v[16] + QStringLiteral(" del ") + r.v[17];
                // These 13 texts follow the column list from Nominativo to Agente. The fifth,
                // Prov, is given an empty QString, although the drawn list does print a province
                // from v[6].
                const QVariant testi[] = {r.v[2],  r.v[25], r.v[3],  r.v[4],  QString(), r.v[5],  r.v[19],
                                          r.v[20], r.v[21], r.v[22], r.v[23], documento, r.agente};
                // Positions 0 and 1 are the parcel number and the parcel count, hence the offset
                // of 2. Bound values stay in place between executions, so the texts are bound once
                // per delivery.
                for (int i = 0; i < 13; ++i)
                    insert.bindValue(i + 2, testi[i]);
                // A delivery of 3 parcels writes the pairs (1, 3), (2, 3) and (3, 3); one of 0
                // parcels writes nothing.
                for (int collo = 1; collo <= r.colli; ++collo) {
                    insert.bindValue(0, collo);
                    insert.bindValue(1, r.colli);
                    insert.exec();
                }
            }
        }
        // The block above has ended by now, so the prepared statement is gone before the commit.
        transaction.Commit();
    }

    bench::PlainPdf pdf(Shared().dir.filePath(QStringLiteral("plain.pdf")), QPageLayout::Landscape, 4);
    QPainter &painter = pdf.painter;
    const double mm = pdf.mm;
    const QFont line = bench::PlainPdf::Font(9, false), bold = bench::PlainPdf::Font(9, true),
                caption = bench::PlainPdf::Font(7, false), small = bench::PlainPdf::Font(8, false),
                company = bench::PlainPdf::Font(20, true);
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    int page = 0, numero = 0;
    // A start value beyond any page makes the first delivery open page 1 through the same test as
    // later page breaks.
    double y = 1000, totale = 0;
    int colli = 0;
    // Reads page by reference, so it has to run before the number is raised; otherwise a closing
    // page would carry its successor's number.
    auto footer = [&] {
        pdf.Use(small);
        painter.drawLine(QPointF(10 * mm, 186 * mm), QPointF(282 * mm, 186 * mm));
        pdf.Text(0, 177, 272, QStringLiteral("Piede"));
        pdf.Text(0, 181.5, 80, QStringLiteral("Data e ora ritiro della merce ") + date);
        pdf.Text(90, 181.5, 30, QStringLiteral("Ora ") + time);
        pdf.Text(242, 181.5, 30, QStringLiteral("Pag.%1").arg(page), true);
    };
    // Closes the current page, if there is one, and heads the next. Blocks start at 16, or at 40
    // on page 1 because of the title lines. It leaves another font selected, so the caller has to
    // choose its own again.
    auto newPage = [&] {
        if (page > 0) {
            footer();
            pdf.writer.newPage();
        }
        ++page;
        pdf.Use(company);
        pdf.Text(0, 0, 272, QStringLiteral("Ditta di prova"));
        pdf.Use(small);
        pdf.Text(0, 10, 272, QStringLiteral("Intestazione"));
        y = 16;
        if (page == 1) {
            pdf.Use(bold);
            pdf.Text(0, y, 272, QStringLiteral("Borderò Consegne Vettore"));
            pdf.Text(0, y + 6, 272, QStringLiteral("Trasporti Veloci"));
            pdf.Use(line);
            pdf.Text(0, y + 11, 272, QStringLiteral("Spedizione del 14/12/2026 - Divisa EUR"));
            pdf.Text(0, y + 16, 272, QStringLiteral("Ritiro dalle ore 00.00 alle ore 24.00"));
            y += 24;
        }
    };
    for (const Riga &r : righe) {
        // A block is 31 high and must end by 175. Page 1 takes four blocks (40, 71, 102, 133) and
        // later pages take five (16, 47, 78, 109, 140).
        if (y + 31 > 175) newPage();
        ++numero;
        // Direct painter calls add 10 to both coordinates, which calls to pdf.Text leave out: 10
        // to 282 here spans the same width as a text at 0 that is 272 wide.
        painter.drawLine(QPointF(10 * mm, (10 + y) * mm), QPointF(282 * mm, (10 + y) * mm));
        pdf.Use(caption);
        for (const auto &[x, dy, s] :
             {std::tuple{0.0, 0.5, "Nr.Ord."}, std::tuple{50.0, 17.5, "Codice"},
              std::tuple{89.0, 17.5, "Telefono"}, std::tuple{12.0, 26.5, "Giorno di Chiusura"},
              std::tuple{128.0, 0.5, "Contrassegno"}, std::tuple{162.0, 0.5, "Lettera Vett."},
              std::tuple{205.0, 0.5, "Porto"}, std::tuple{224.0, 0.5, "Importo Assic."},
              std::tuple{251.0, 0.5, "Colli"}, std::tuple{261.0, 0.5, "Peso kg"}})
            pdf.Text(x, y + dy, 30, QString::fromUtf8(s));
        if (r.v[28] == QLatin1String("S")) pdf.Text(205, y + 13.5, 18, QStringLiteral("Mattina"));
        if (r.v[29] == QLatin1String("S")) pdf.Text(205, y + 17.5, 18, QStringLiteral("Pomeriggio"));
        // True for every fourth delivery of the fixture. It decides both the caption here and the
        // five address fields further down.
        const bool diversa = r.v[12] == QLatin1String("S");
        if (diversa) pdf.Text(128, y + 13.5, 40, QStringLiteral("Destinazione Merce"));
        pdf.Use(line);
        pdf.Text(0, y + 4.5, 10, QString::number(numero));
        pdf.Text(12, y + 1, 36, r.v[15]);
        pdf.Text(12, y + 5, 36, r.v[16] + r.v[24]);
        pdf.Text(12, y + 9, 36, r.v[17]);
        pdf.Text(50, y + 5, 76, r.v[25]);
        pdf.Text(50, y + 9, 76, r.v[3]);
        pdf.Text(50, y + 13, 12, r.v[4]);
        pdf.Text(63, y + 13, 53, r.v[5]);
        pdf.Text(117, y + 13, 9, r.v[6]);
        pdf.Text(63, y + 17, 25, r.v[7]);
        pdf.Text(102, y + 17, 24, r.v[18]);
        pdf.Text(12, y + 22, 114, r.v[30]);
        pdf.Text(38, y + 26, 30, r.v[27]);
        pdf.Text(162, y + 4.5, 40, r.v[1]);
        pdf.Text(205, y + 4.5, 18,
                 r.v[9] == QLatin1String("S") ? QStringLiteral("Franco") : QStringLiteral("Assegnato"));
        pdf.Text(224, y + 4.5, 25,
                 FormatFloat(mask, dati.Cambia(r.v[0], QStringLiteral("EUR"), r.assicurato)), true);
        pdf.Text(251, y + 4.5, 9, r.v[8], true);
        pdf.Text(261, y + 4.5, 11, r.v[26], true);
        if (diversa) {
            pdf.Text(128, y + 17, 75, r.v[19]);
            pdf.Text(128, y + 21, 75, r.v[20]);
            pdf.Text(128, y + 25, 12, r.v[21]);
            pdf.Text(141, y + 25, 52, r.v[22]);
            pdf.Text(194, y + 25, 9, r.v[23]);
        }
        pdf.Use(bold);
        pdf.Text(50, y + 1, 76, r.v[2]);
        // The total adds up the converted amounts, the same ones that are printed, so the sum
        // agrees with the column above it.
        const double contrassegno = dati.Cambia(r.v[0], QStringLiteral("EUR"), r.contrassegno);
        pdf.Text(128, y + 4.5, 30, FormatFloat(mask, contrassegno), true);
        totale += contrassegno;
        colli += r.colli;
        // Odd-numbered deliveries have a NULL waybill, which reads as empty text, so half of the
        // blocks have no barcode.
        if (!r.v[1].trimmed().isEmpty()) {
            const rep::EncodedBarcode code =
                rep::EncodeBarcode(rep::Symbology::Code128, r.v[1].trimmed(), false);
            // Scales the symbol to 40 by 8 whatever its own size: a bar that ends at code.width
            // ends at 172 + 40 = 212.
            const double sx = 40 / code.width, sy = 8 / code.height;
            // Without a pen the bars keep their exact width, since an outline would thicken them.
            // The black pen has to return afterwards for the texts and lines that follow.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const QRectF &bar : code.bars)
                painter.drawRect(QRectF((172 + bar.x() * sx) * mm, (19 + y + bar.y() * sy) * mm,
                                        bar.width() * sx * mm, bar.height() * sy * mm));
            painter.setPen(Qt::black);
            painter.setBrush(Qt::NoBrush);
        }
        y += 31;
    }
    // The summary at the page bottom.
    pdf.Use(caption);
    // The summary has a fixed place and does not look at y. With 2,000 deliveries the pages before
    // the last take 4 + 399 × 5 = 1,999, so the last one holds a single block, ending at 47, and
    // leaves this area free. Recheck this when changing the count; 40 deliveries also leave one
    // block on the last page.
    pdf.Text(90, 154.5, 36, QStringLiteral("Totale Contrassegno"));
    pdf.Text(0, 154.5, 25, QStringLiteral("Nr. Consegne"));
    pdf.Text(0, 159.5, 25, QStringLiteral("Nr. Colli"));
    pdf.Text(205, 154.5, 60, QStringLiteral("Firma per ritiro Vettore"));
    pdf.Use(bold);
    pdf.Text(128, 154, 30, FormatFloat(mask, totale), true);
    pdf.Text(20, 154, 30, QString::number(numero), true);
    pdf.Text(20, 159, 30, QString::number(colli), true);
    // newPage only closes the page before it, so the last page needs its footer here.
    footer();
    // Ending the painter finishes the PDF, so it has to happen before the clock is read.
    pdf.painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

void TransportList(benchmark::State &state)
{
    // Creates the company and its documents now, so that the first timed call does not pay for
    // them.
    Shared();
    bench::RunPairs(state, "report_ms", Goal, &ReportMs, &RawMs);
    state.counters["pages"] = g_pages;
    state.counters["parcels"] = g_colli;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text with QPainter needs a GUI application, hence App::Gui.
    return bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("TransportList", &TransportList)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
