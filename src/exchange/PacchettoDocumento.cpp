/*
 * Exports one document as three table files for the shop that receives it, then marks the document
 * as sent. EsportaPacchetto checks the document, the recipient and the folder before it writes,
 * and gathers the rows inside a read-only transaction; the same rows go to the files and, when a
 * workstation database is given, to that database. The mark comes last, after the read transaction
 * has ended, so a document is never flagged as sent when writing its files threw an exception.
 */
#include "exchange/PacchettoDocumento.h"

#include "exchange/Cartelle.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/TabellaFileScrittura.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace exchange {

namespace {

// Shares its order by position with the values EsportaPacchetto puts in each line row, fourteen in
// both, so a column added or moved here has to change there too. The list is static because the
// export takes its address.
const QList<io::CampoTabella> &TracciatoDocumentoGruppo()
{
    static const QList<io::CampoTabella> campi{{QStringLiteral("Codice"), io::TipoCampo::Testo},
                                               {QStringLiteral("Colli"), io::TipoCampo::Intero},
                                               {QStringLiteral("Confezione"), io::TipoCampo::Numero},
                                               {QStringLiteral("Acquisto"), io::TipoCampo::Numero},
                                               {QStringLiteral("Sc1"), io::TipoCampo::Numero},
                                               {QStringLiteral("Sc2"), io::TipoCampo::Numero},
                                               {QStringLiteral("Sc3"), io::TipoCampo::Numero},
                                               {QStringLiteral("Sc4"), io::TipoCampo::Numero},
                                               {QStringLiteral("Data"), io::TipoCampo::Data},
                                               {QStringLiteral("Numero"), io::TipoCampo::Intero},
                                               {QStringLiteral("Mov"), io::TipoCampo::Intero},
                                               {QStringLiteral("Omaggio"), io::TipoCampo::Testo},
                                               {QStringLiteral("ColliO"), io::TipoCampo::Intero},
                                               {QStringLiteral("ConfezioneO"), io::TipoCampo::Numero}};
    return campi;
}

// Converts through text, so a padded character field still counts: " 7 " gives 7, while null,
// empty or "A1" gives 0.
int Intero(const QVariant &v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Pads to at least two digits: 7 gives "07" and 123 stays "123". EsportaPacchetto takes "00" as no
// recipient. On a supplier document the inner join passes over lines whose deposit does not exist.
QString DestinatarioDocumento(db::Database &main, int serieprima, const QString &soggetto)
{
    const QVariant codice =
        soggetto == QLatin1String("Fornitori")
            ? main.SelectValue(
                  QStringLiteral("select first 1 d.pdv from magazzino m join depositi d on d.num_mag = "
                                 "m.magazzino where m.serieprima = ? order by m.seriemag"),
                  {serieprima})
            : main.SelectValue(QStringLiteral("select c.estremi from fatture f join clienti c on c.cod_cli = "
                                              "f.codice where f.serieprima = ?"),
                               {serieprima});
    return QStringLiteral("%1").arg(Intero(codice), 2, 10, QLatin1Char('0'));
}

QStringList EsportaPacchetto(db::Database &main, int serieprima, const OpzioniPacchetto &o)
{
    QSqlQuery d =
        main.Run(QStringLiteral("select f.numdoc, f.datadoc, f.inoltrato, f.codice from fatture f where "
                                "f.serieprima = ?"),
                 {serieprima});
    if (!db::Avanti(d)) throw std::runtime_error("Documento non trovato.");
    const int numDoc = d.value(0).toInt();
    const QDate dataDoc = d.value(1).toDateTime().date();
    const QString inoltrato = d.value(2).toString().trimmed();
    const QVariant partner = d.value(3);
    d.finish();
    if (o.bloccoTx && inoltrato == QLatin1String("T"))
        throw PacchettoRifiutato(QStringLiteral(
            "Non si dispone delle necessarie autorizzazioni per effettuare questa operazione."));
    const QString dd = DestinatarioDocumento(main, serieprima, o.soggetto);
    if (dd == QLatin1String("00"))
        throw PacchettoRifiutato(
            QStringLiteral("Impossibile determinare il codice del destinatario del documento."));
    if (o.cartellaUpload.trimmed().isEmpty())
        throw std::runtime_error("La cartella di invio non è impostata.");

    // Leading zeros up to five digits, so number 42 gives 00042; a longer number is not cut.
    const QString n = QStringLiteral("%1").arg(numDoc, 5, 10, QLatin1Char('0'));
    const QVariant listino =
        main.SelectValue(o.soggetto == QLatin1String("Fornitori")
                             ? QStringLiteral("select listino from fornitori where cod_cli = ?")
                             : QStringLiteral("select listino from clienti where cod_cli = ?"),
                         {partner});
    OpzioniGruppo g;
    g.scrittore = ScrittoreGruppo::Pacchetto;
    g.oggi = o.oggi;
    g.file = QStringLiteral("Doc") + n;
    // Zero counts as having no price list, just like null.
    g.listino = listino.isNull() || listino.toInt() == 0 ? o.affiliatoVendita : listino.toInt();
    QList<QVariantList> righe;
    QStringList scritti;
    {
        // Covers the reading of articles, EANs and lines, and is confined to this block so that it
        // has ended before the marking transaction opens.
        db::Transaction lettura(main, db::Transaction::Pending::Join, db::Database::Access::ReadOnly);
        TabelleGruppo t(main, g);
        t.Calendario();
        QSqlQuery m =
            main.Run(QStringLiteral("select codicearticolo, colli, confezione, unitarioie, sc1, sc2, sc3, "
                                    "sc4, colliomaggio, confezioneomaggio from magazzino where serieprima "
                                    "= ? order by seriemag"),
                     {serieprima});
        while (db::Avanti(m)) {
            const int articolo = m.value(0).toInt();
            // Lines without a positive article number, or that Articolo turns down, stay out of
            // the package. Articolo has to run first: the code in the row below is taken from the
            // last entry of t.articoli.
            if (articolo <= 0 || !t.Articolo(articolo, m.value(3).toDouble())) continue;
            t.Ean(articolo);
            // Mov numbers the lines kept, not those read: if the second of three is skipped, the
            // third gets 2. Omaggio stays blank; colliomaggio and confezioneomaggio go into the
            // last two columns.
            righe << QVariantList{t.articoli.last().value(0),
                                  m.value(1).toInt(),
                                  m.value(2).toDouble(),
                                  m.value(3).toDouble(),
                                  m.value(4).toDouble(),
                                  m.value(5).toDouble(),
                                  m.value(6).toDouble(),
                                  m.value(7).toDouble(),
                                  QDateTime(dataDoc, QTime(0, 0)),
                                  numDoc,
                                  int(righe.size()) + 1,
                                  QString(),
                                  m.value(8).toInt(),
                                  m.value(9).toDouble()};
        }
        m.finish();
        // The Validita (fourth column) of the package's article rows is the document's date.
        for (QVariantList &r : t.articoli)
            if (r.value(0).toString() != QLatin1String("Calendario")) r[3] = TestoData(dataDoc);
        // A name prefix, not a folder: recipient 07 and document 42 give 07.Art00042.db,
        // 07.Ean00042.db and 07.Doc00042.db.
        const QString cartella = CartellaFatture(o.cartellaUpload) + dd + QLatin1Char('.');
        QDir().mkpath(CartellaFatture(o.cartellaUpload));
        try {
            for (const auto &[nome, tabella, campi, dati] :
                 {std::tuple{"Art", "DocArt", &TracciatoArticoliGruppo(), &t.articoli},
                  std::tuple{"Ean", "DocEan", &TracciatoEanGruppo(), &t.ean},
                  std::tuple{"Doc", "DocMag", &TracciatoDocumentoGruppo(), &righe}}) {
                const QString percorso = cartella + QLatin1String(nome) + n + QStringLiteral(".db");
                io::ScriviTabellaFile(percorso, QLatin1String(tabella), *campi, *dati);
                // Listed before the local copy is saved, so that a failure in SalvaLocale removes
                // this file as well.
                scritti << percorso;
                if (o.locale) SalvaLocale(*o.locale, QLatin1String(tabella), *campi, *dati);
            }
        } catch (...) {
            // The package is of use only as a whole, so the files already listed go and the same
            // exception carries on to the caller.
            for (const QString &f : scritti)
                QFile::remove(f);
            throw;
        }
    }
    try {
        // Has its own try block so that the caller can tell a missing mark from a failed export.
        db::OwnTransaction marca(main);
        main.ExecSQL(QStringLiteral("update fatture set inoltrato = 'T', datarit = ? where serieprima = ?"),
                     {o.oggi, serieprima});
        marca.Commit();
    } catch (const std::exception &e) {
        throw MarcaNonRegistrata(e.what());
    }
    return scritti;
}

} // namespace exchange
