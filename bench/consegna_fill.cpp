// Filling the local table Consegna (deliverable committed orders) from 20,000 committed-order
// lines over 2,000 articles and 500 customers, through printing::RiempiConsegna (stock by
// TDati::Giacenza once per article, balance by the procedure scheda once per account), against
// one raw statement that computes the same rows (stock from GIACENZE, balance summed from
// PRIMANOTA) inserted with a prepared statement in one transaction. Both run in pairs, the
// first side alternating; the medians, their ratio and its goal (1.5) are reported.
// V2K_BENCH_QUICK=1 shrinks the sizes so that CI only exercises the code.

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "printing/Consegna.h"
#include "support/Pairs.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr double Goal = 1.5;
constexpr int LinesPerOrder = 5;

using bench::Quick;

int Lines()
{
    return Quick() ? 200 : 20000;
}
int Articles()
{
    return Quick() ? 50 : 2000;
}
int Customers()
{
    return Quick() ? 20 : 500;
}
int PairCount()
{
    return Quick() ? 1 : 5;
}

// The same rows in one statement: articles in stock with their committed-order lines, the
// customer's balance summed from the journal.
const QString RawSelect = QStringLiteral(
    "select a.id_art,a.descriz,(coalesce(m.colli,0)*coalesce(m.confezione,0)+coalesce(m.colliomaggio,0)*"
    "coalesce(m.confezioneomaggio,0)),c.nominativo,c.telefono,f.datadoc,l.id_for,g.giacenza,s.saldo "
    "from articoli a join magazzino m on a.cod_art=m.codicearticolo "
    "join fatture f on f.serieprima=m.serieprima join clienti c on c.cod_cli=f.codice "
    "join listfor l on m.codiceprodotto=l.cod_alt join primanota p on f.serieprima=p.serieprima "
    "join (select codicearticolo,sum(giacenza) as giacenza from giacenze group by codicearticolo) g "
    "on g.codicearticolo=a.cod_art "
    "left join (select cod_mas,cod_sub,sum(case segno when 'A' then importo when 'D' then -importo else 0 "
    "end) "
    "as saldo from primanota group by cod_mas,cod_sub) s on s.cod_mas=p.cod_mas and s.cod_sub=p.cod_sub "
    "where f.tipodoc='Impegnativo' and g.giacenza>0 order by a.id_art,a.cod_art");

struct Fixture {
    TDati dati;

    Fixture()
    {
        dati.Connect(TDati::CompanyAliases{});
        dati.OpenPuntatori();
        dati.Puntatori->Edit();
        dati.Puntatori->FieldByName(QStringLiteral("GiacenzaUnita")).SetAsString(QStringLiteral("N"));
        dati.Puntatori->FieldByName(QStringLiteral("GestioneAssistenza")).SetAsString(QStringLiteral("N"));
        dati.Puntatori->Post();
        db::Database &main = *dati.Database2;
        // Numbers written into the blocks: their own variables use the ":name" form. A quarter
        // of the articles has no stock; each customer has two journal lines.
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (:I, 'A' || LPAD(:I, 6, '0'), "
                "'Articolo ' || :I); "
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR) VALUES (:I, :I, 'F' || :I); "
                "INSERT INTO GIACENZE (CODICEARTICOLO, DEPOSITO, GIACENZA) VALUES (:I, 1, "
                "IIF(MOD(:I, 4) = 0, 0, MOD(:I, 10) + 1)); I = I + 1; END END")
                .arg(Articles()));
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO CLIENTI (COD_CLI, NOMINATIVO, TELEFONO) VALUES (:I, 'Cliente ' || :I, '051' || "
                ":I); "
                "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (:I, CURRENT_DATE, 'EUR'); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (1000000 + :I, :I, 1, :I, 'A', MOD(:I, 50)); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (2000000 + :I, :I, 1, :I, 'D', 20); I = I + 1; END END")
                .arg(Customers()));
        main.ExecSQL(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE O INTEGER = 1; DECLARE L INTEGER; BEGIN "
                "WHILE (O <= %1) DO BEGIN "
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC, NUMDOC, DATADOC, CODICE) "
                "VALUES (:O, :O, 'Impegnativo', :O, CURRENT_DATE, MOD(:O, %2) + 1); "
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                "VALUES (:O, :O, 1, MOD(:O, %2) + 1, 'D', 0); "
                "L = 0; WHILE (L < %3) DO BEGIN "
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, COLLI, "
                "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, CALCOLA) VALUES (:O * 10 + :L, :O, "
                "MOD(:O * 7 + :L * 13, %4) + 1, MOD(:O * 7 + :L * 13, %4) + 1, 1, 2, 0, 0, 'N'); "
                "L = L + 1; END O = O + 1; END END")
                .arg(Lines() / LinesPerOrder)
                .arg(Customers())
                .arg(LinesPerOrder)
                .arg(Articles()));
        bench::RecomputeStatistics(*dati.Database2);
    }
};

Fixture &Shared()
{
    return bench::Shared<Fixture>();
}

double FillMs()
{
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(printing::RiempiConsegna(Shared().dati));
    return double(timer.nsecsElapsed()) / 1e6;
}

double RawMs()
{
    TDati &dati = Shared().dati;
    QElapsedTimer timer;
    timer.start();
    // Its reads in one read-only transaction, as a driver loop runs them.
    db::Transaction reads(*dati.Database2, db::Database::Access::ReadOnly);
    QSqlQuery rows = dati.Database2->Run(RawSelect);
    db::Database &local = *dati.Database3;
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Consegna"));
    QSqlQuery insert = local.Prepare(QStringLiteral("INSERT INTO Consegna (Id_Art, Descriz, Richiesta, "
                                                    "Nominativo, Telefono, DataDoc, Id_For, Giacenza, Saldo) "
                                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    while (rows.next()) {
        for (int i = 0; i < 9; ++i)
            insert.addBindValue(i == 8 && rows.value(8).toDouble() <= 0 ? QVariant() : rows.value(i));
        if (!insert.exec()) throw std::runtime_error(insert.lastError().text().toStdString());
    }
    transaction.Commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

void Fill(benchmark::State &state)
{
    Shared();
    bench::RunPairs(state, "fill_ms", Goal, &FillMs, &RawMs);
}

} // namespace

int main(int argc, char **argv)
{
    // The company lives in a data folder of its own, removed at the end; the fill shows the
    // hourglass, so the program's GUI application runs without a display.
    return bench::Main(argc, argv, bench::App::Gui, [] {
        bench::Register("ConsegnaFill", &Fill)
            .UseManualTime()
            .Iterations(PairCount())
            .Unit(benchmark::kMillisecond);
    });
}
