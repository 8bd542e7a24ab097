/*
 * Fills the test company with sale prices, promotion periods and stock movements written directly
 * in SQL. The number Promozione returns can be passed to Prezzo, which ties a price to that
 * period. Movimento builds a document from one or more lines sharing a serieprima, with line keys
 * drawn from one counter per test.
 */
#include "CatalogoFixture.h"

#include "platform/db/Database.h"

#include <QSqlQuery>

namespace test {

void CatalogoTest::SetUp()
{
    // The UPDATEs below only change rows that already exist, so the base set-up goes first.
    ArticoliTest::SetUp();
    Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = 1 WHERE ID_MAG = 'ACQ'"));
    Exec(QStringLiteral("UPDATE CODMAG SET MOLTIPLICATORE = -1 WHERE ID_MAG = 'VEN'"));
}

void CatalogoTest::Prezzo(int codArt, int listino, double prezzoIC, double prezzoIE, int codPer,
                          const QString &idFor)
{
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIC, PREZZOIE, DIVISA) "
                        "VALUES (?, ?, ?, ?, ?, ?, 'EUR')"),
         {codArt, listino, idFor, codPer, prezzoIC, prezzoIE});
}

int CatalogoTest::Promozione(int codPer, const QString &nome, const QDate &inizio, const QDate &fine)
{
    // Both days are stored at midnight: an end of 31 January becomes 31 January 00:00.
    Exec(QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (?, ?, ?, ?)"),
         {codPer, nome, QDateTime(inizio, QTime(0, 0)), QDateTime(fine, QTime(0, 0))});
    return codPer;
}

void CatalogoTest::Movimento(int serieprima, const QString &idMag, const QString &soggetto, int codice,
                             const QDate &data, int codArt, int colli, double unitario)
{
    // The document row is written once, so later lines with the same serieprima have their
    // soggetto, codice and data ignored.
    if (!Committed(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima}).toInt())
        Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, SOGGETTO, CODICE, DATADOC, TIPODOC) "
                            "VALUES (?, ?, ?, ?, 'Fattura')"),
             {serieprima, soggetto, codice, QDateTime(data, QTime(0, 0))});
    // The counter is raised before use, so a test's lines get keys 1, 2, 3 and so on, whatever
    // document they belong to.
    Exec(QStringLiteral(
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
             "CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, CALCOLA) "
             "VALUES (?, ?, ?, ?, 1, ?, 1, 0, 0, ?, 'S')"),
         {++m_serieMag, serieprima, codArt, idMag, colli, unitario});
}

} // namespace test
