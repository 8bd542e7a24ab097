// The stock lines of a received packet name the receiver's articles: the article holding the same
// code as the sender's line, so that stock movements survive the trip.

#include "datamodel/SchemaScripts.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"
#include "support/Aziende.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each stock line of the registrations that carry an IdTx, in registration and line order: the
// registration, the article's code and the code of the line's code row.
QStringList RigheMagazzino(db::Database &main)
{
    QSqlQuery q = main.Run(QStringLiteral(
        "select r.idtx, a.id_art, l.tipocodice, l.id_for, m.codicearticolo from magazzino m join primanota "
        "p on p.serieprima = m.serieprima join registro r on r.protocollo = p.protocollo left join "
        "articoli a on a.cod_art = m.codicearticolo left join listfor l on l.cod_art = m.codicearticolo "
        "and l.cod_alt = m.codiceprodotto where r.idtx is not null order by r.idtx, p.serieprima, "
        "m.seriemag"));
    QStringList righe;
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < 4; ++i)
            campi << (q.value(i).isNull() ? QStringLiteral("<nessuno>") : q.value(i).toString().trimmed());
        if (q.value(4).toInt() == 0) campi[1] = QStringLiteral("<articolo 0>");
        righe << campi.join(QLatin1Char('|'));
    }
    return righe;
}

class PacchettoMagazzinoTest : public test::DataFolderTest {};

TEST_F(PacchettoMagazzinoTest, EveryStockLineNamesTheArticleWithTheSendersCode)
{
    QTemporaryDir pacchetto;
    ASSERT_TRUE(pacchetto.isValid());
    const QString cartella = pacchetto.path() + QLatin1Char('/');
    QStringList mittente;
    {
        test::Company c = test::PreparaAzienda(test::TipoAzienda::InUso);
        exchange::OpzioniInvio o;
        o.numero = 1;
        o.cartella = cartella;
        o.dallaData = test::PacchettoDalGiorno();
        o.oggi = test::GiornoAziendaInUso();
        o.prefissoIdTx = exchange::PrefissoIdTx(*c.varnetica);
        o.eanPlu = true;
        o.movimenti = true;
        exchange::Invia(*c.varnetica, o);
        mittente = RigheMagazzino(*c.varnetica);
    }
    QStringList ricevente;
    {
        const test::TempDataFolder altra;
        test::Company c = test::MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
        exchange::Scarico::OpzioniArticoli o;
        o.completo = true;
        exchange::RiceviPacchetto(*c.varnetica, *c.system, cartella, 1, o, test::GiornoAziendaInUso());
        ricevente = RigheMagazzino(*c.varnetica);
    }
    ASSERT_FALSE(ricevente.isEmpty());
    // Every received registration is the sender's, so each of its lines has the sender's twin.
    QStringList inviate;
    for (const QString &r : ricevente)
        inviate << r.section(QLatin1Char('|'), 0, 0);
    QStringList attese;
    for (const QString &r : mittente)
        if (inviate.contains(r.section(QLatin1Char('|'), 0, 0))) attese << r;
    ASSERT_EQ(ricevente.size(), attese.size());
    for (int i = 0; i < ricevente.size(); ++i)
        EXPECT_EQ(ricevente.at(i).toStdString(), attese.at(i).toStdString())
            << "riga di magazzino " << i + 1 << " (registrazione "
            << attese.at(i).section(QLatin1Char('|'), 0, 0).toStdString() << ")";
}

} // namespace
