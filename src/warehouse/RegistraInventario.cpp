#include "warehouse/RegistraInventario.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Contatori.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace warehouse {

namespace {

QDateTime Giorno(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

QString Testo(const QVariant &valore)
{
    return valore.isNull() ? QString() : valore.toString().trimmed();
}

// What a stock line takes from its article.
struct DatiArticolo {
    QVariant codAlt, codRep, codIva;
    QString descrizione;
};

bool LeggiArticolo(db::Database &main, int articolo, DatiArticolo &dati)
{
    QSqlQuery codice = main.Run(
        QStringLiteral("SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE COD_ART = ? ORDER BY COD_ALT"), {articolo});
    if (!db::Avanti(codice)) return false;
    dati.codAlt = codice.value(0);
    codice.finish();
    QSqlQuery anagrafica = main.Run(QStringLiteral("SELECT A.COD_REP, A.DESCRIZ, R.COD_IVA FROM ARTICOLI A "
                                                   "LEFT JOIN REPARTI R ON R.COD_REP = A.COD_REP "
                                                   "WHERE A.COD_ART = ?"),
                                    {articolo});
    if (db::Avanti(anagrafica)) {
        dati.codRep = anagrafica.value(0).isNull() ? QVariant(0) : anagrafica.value(0);
        dati.descrizione = Testo(anagrafica.value(1)).left(40);
        dati.codIva = anagrafica.value(2).isNull() ? QVariant(0) : anagrafica.value(2);
    } else {
        dati.codRep = dati.codIva = 0;
    }
    return true;
}

// The stock of the article in the deposit (or, `tuttiIDepositi`, in all deposits; or, with a
// valid `data`, in the deposit at that date from the dated documents), the rows it stands on held
// until the end of the transaction. The whole stock holds every deposit's row of the article: the
// line's own deposit row may not exist until this posting writes it, and two zeroings holding
// only that would both post the stock of the other deposits. A row another workstation's posting
// holds is waited for (the posting's transaction waits on locks) and read again once committed.
double GiacenzaBloccata(db::Database &main, int articolo, int deposito, bool tuttiIDepositi,
                        const QDate &data = QDate())
{
    const QString blocco =
        tuttiIDepositi ? QStringLiteral("SELECT GIACENZA FROM GIACENZE WHERE CODICEARTICOLO = ? WITH LOCK")
                       : QStringLiteral("SELECT GIACENZA FROM GIACENZE WHERE CODICEARTICOLO = ? "
                                        "AND DEPOSITO = ? WITH LOCK");
    const QVariantList parametri = tuttiIDepositi ? QVariantList{articolo} : QVariantList{articolo, deposito};
    app::Contesa contesa(QStringLiteral("la giacenza dell'articolo"));
    for (;;) {
        try {
            QSqlQuery q = main.Run(blocco, parametri);
            // The lock is taken as each row is fetched: a row another workstation holds fails the
            // fetch, which the driver reports as the end of the rows.
            while (q.next()) {}
            if (q.lastError().isValid()) throw db::ServerError(q.lastError());
            q.finish();
            // The stock is read once the rows are held, by a statement of its own: the locking
            // one passed over the rows the other posting inserted while it waited for its lock.
            if (data.isValid())
                return main
                    .SelectValue(QStringLiteral("EXECUTE PROCEDURE GIADEPSTO(?, ?, ?)"),
                                 {articolo, deposito, QDateTime(data, QTime(0, 0))})
                    .toDouble();
            if (tuttiIDepositi)
                return main.SelectValue(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"), {articolo})
                    .toDouble();
            return main.SelectValue(QStringLiteral("EXECUTE PROCEDURE GIADEP(?, ?)"), {articolo, deposito})
                .toDouble();
        } catch (const db::Error &errore) {
            bool ancora = false;
            try {
                ancora = contesa.Ancora(errore);
            } catch (const app::ContesaScaduta &scaduta) {
                throw ErroreInventario(false, GiacenzaInModifica, scaduta.Message());
            }
            if (!ancora) throw;
        }
    }
}

} // namespace

ModelloInventario TrovaModelloInventario(db::Database &main)
{
    const QString causale = app::Setting(QStringLiteral("CausaleInv"));
    QSqlQuery query =
        main.Run(QStringLiteral("SELECT FIRST 1 CODICE, PUNTATORE, SERIE, CAUSALE, TIPO, "
                                "REGISTRAMAGAZZINO FROM MODELLI WHERE CAUSALE = ? ORDER BY CODICE"),
                 {causale});
    // Say what is missing: without it the user has no way to tell which model to add.
    if (causale.isEmpty())
        throw ErroreInventario(true, ProgressivoNonAggiornato + QLatin1Char('\n') + NessunaCausaleInventario);
    if (!db::Avanti(query))
        throw ErroreInventario(true, ProgressivoNonAggiornato + QLatin1Char('\n') +
                                         ModelloInventarioMancante.arg(causale));
    ModelloInventario modello;
    modello.codice = Testo(query.value(0));
    modello.puntatore = Testo(query.value(1));
    modello.serie = Testo(query.value(2));
    if (modello.serie.isEmpty()) modello.serie = QStringLiteral("A");
    modello.causale = Testo(query.value(3));
    modello.tipo = Testo(query.value(4));
    modello.registraMagazzino = Testo(query.value(5));
    return modello;
}

bool HaCodiceFornitore(db::Database &main, int articolo)
{
    return main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE COD_ART = ?"), {articolo})
               .toInt() > 0;
}

EsitoInventario RegistraInventario(TDati &dati, const DocumentoInventario &documento)
{
    db::Database &main = *dati.Database2;
    DocumentoMagazzino posta;
    posta.modello = TrovaModelloInventario(main);
    posta.data = documento.data;
    posta.dataDescrizione = documento.data;
    posta.soggetto = QStringLiteral("Fornitori");
    posta.codMas = main.SelectValue(
        QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Fornitori' ORDER BY COD_MAS"));
    posta.descrizione = posta.modello.tipo;
    posta.calcola = documento.calcola;

    // The lines and what they take from their articles are read before any number is taken, so
    // that the counters' block covers exactly the lines written.
    int saltate = 0;
    for (const RigaInventario &riga : documento.righe) {
        if (riga.quantita == 0) continue;
        DatiArticolo articolo;
        if (!LeggiArticolo(main, riga.articolo, articolo)) {
            ++saltate;
            continue;
        }
        RigaMagazzino r;
        r.articolo = riga.articolo;
        r.codiceProdotto = articolo.codAlt;
        r.causale = riga.causale;
        r.deposito = riga.deposito;
        r.codRep = articolo.codRep.toInt();
        r.codIva = articolo.codIva.toInt();
        r.confezione = riga.quantita;
        r.rigoLibero = articolo.descrizione;
        r.azzera = riga.azzera;
        r.tuttiIDepositi = riga.tuttiIDepositi;
        r.allaData = riga.allaData;
        r.causaleSottoZero = riga.causaleSottoZero;
        posta.righe << r;
    }
    EsitoInventario esito = RegistraDocumento(dati, posta);
    esito.saltate = saltate;
    return esito;
}

EsitoInventario RegistraDocumento(TDati &dati, const DocumentoMagazzino &documento)
{
    db::Database &main = *dati.Database2;
    const ModelloInventario &modello = documento.modello;
    EsitoInventario esito;

    documents::ProssimoNumero numero{modello.puntatore, modello.serie};
    documents::BloccoContatori presi;
    try {
        if (main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI WHERE TIPO = ?"),
                             {modello.puntatore})
                .toInt() == 0)
            throw ErroreInventario(true, ProgressivoNonTrovato);
    } catch (const ErroreInventario &) {
        throw;
    } catch (const db::Error &errore) {
        throw ErroreInventario(true, ProgressivoNonAggiornato, errore.Message());
    }

    try {
        // Postings that move the same stock rows queue on them instead of failing at once.
        app::TransazioneInAttesa transazione(main);
        if (documento.primaDeiNumeri) documento.primaDeiNumeri(main);
        // The stock to zero first: until it is read nothing is written.
        QList<RigaMagazzino> righe = documento.righe;
        for (RigaMagazzino &r : righe) {
            if (!r.azzera) continue;
            if (r.allaData) {
                const double giacenza = GiacenzaBloccata(main, r.articolo, r.deposito, false, documento.data);
                r.confezione = std::abs(giacenza);
                if (giacenza < 0) r.causale = r.causaleSottoZero;
                continue;
            }
            const double giacenza = GiacenzaBloccata(main, r.articolo, r.deposito, r.tuttiIDepositi);
            if (giacenza == 0) throw ErroreInventario(false, GiacenzaGiaAzzerata);
            r.confezione = -giacenza;
        }
        righe.removeIf([](const RigaMagazzino &r) { return r.azzera && r.allaData && r.confezione == 0; });
        // Another workstation zeroed it all since the caller read the stock: nothing is written and
        // no number taken, as when the caller's own read found nothing.
        if (righe.isEmpty() && !documento.righe.isEmpty()) return esito;
        // The numbers only now, with the lines to write known.
        try {
            presi = documents::PrendiContatori(
                *dati.Database1, {.protocollo = 1, .serieprima = 1, .seriemag = int(righe.size())}, &numero);
        } catch (const db::Error &errore) {
            throw ErroreInventario(true, ProgressivoNonAggiornato, errore.Message());
        }
        esito.numero = numero.preso;
        esito.protocollo = presi.protocollo;
        esito.serieprima = presi.serieprima;
        QString segno = documento.segno;
        if (segno.isEmpty()) {
            const QVariant tipoMov = main.SelectValue(
                QStringLiteral("SELECT TIPO_MOV FROM CODMAG WHERE ID_MAG = ?"), {modello.causale});
            segno = Testo(tipoMov) == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D");
        }
        const QString divisa = app::Setting(QStringLiteral("Divisa"));
        const QDateTime giorno = Giorno(documento.data);

        QSqlQuery registro =
            main.Run(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, "
                                    "TIPOREG) VALUES (?,?,?,?,'Documento') RETURNING GENERALE"),
                     {esito.protocollo, giorno, giorno, divisa});
        if (db::Avanti(registro)) esito.generale = registro.value(0).toInt();
        registro.finish();
        main.ExecSQL(
            QStringLiteral(
                "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
                "PRESTAZIONE, SOGGETTO, IVASOSPESA, CODICE, PAGAMENTO, AGENTE, IVASPESA1, IVASPESA2, "
                "IVASPESA3, ALIQUOTAPRESTAZIONE, PROV1, PROV2, PROVEXTRA, SPESA1, SPESA2, SPESA3, SC1, SC2, "
                "BASEPROVV, IMPONIBILE, IMPONIBILEPRESTAZIONE, IMPOSTA, ESENTI, VETTORE, ACCONTO, INOLTRATO, "
                "CONTANTI, BANCOMAT, ASSEGNI, CARTECREDITO, FINANZIAMENTI, UTILIZZOCREDITI, UTILIZZOBUONI, "
                "SOSPESO) "
                "VALUES (?,?,?,?,?,?,?,'N',?,'N',?,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,'',"
                "0,0,0,0,0,0,0,0)"),
            {esito.protocollo, esito.serieprima, modello.codice, giorno, esito.numero, modello.serie,
             modello.tipo, documento.soggetto,
             documento.codice.isNull() ? QVariant(QMetaType::fromType<int>()) : documento.codice});
        const QString descrizione = QString(documento.descrizione + QStringLiteral(" nr. ") +
                                            QString::number(esito.numero) + QStringLiteral(" del ") +
                                            documento.dataDescrizione.toString(QStringLiteral("dd/MM/yyyy")))
                                        .left(40);
        main.ExecSQL(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                           "SEGNO, IMPORTO, DARE, AVERE) VALUES (?,?,?,0,?,?,0,0,0)"),
            {esito.serieprima, esito.protocollo, documento.codMas.isNull() ? QVariant(0) : documento.codMas,
             descrizione, segno});
        documents::UsaNumero(main, numero);

        const QString calcola = documento.calcola.isEmpty() ? modello.registraMagazzino : documento.calcola;
        QSqlQuery linea =
            main.Prepare(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, "
                                        "CODICEARTICOLO, CODICEPRODOTTO, CORRISPONDENTE, "
                                        "ID_MAG, MAGAZZINO, COD_REP, COD_IVA, COLLI, CONFEZIONE, "
                                        "COLLIOMAGGIO, CONFEZIONEOMAGGIO, UNITARIOIE, "
                                        "UNITARIOIC, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, "
                                        "PROVV, EXTRA, RIGOLIBERO, CALCOLA) "
                                        "VALUES (?,?,?,?,?,0,?,?,?,?,1,?,0,0,?,?,0,0,0,0,0,0,0,0,?,?)"));
        int seriemag = presi.seriemag;
        for (const RigaMagazzino &r : righe) {
            const QVariantList valori{
                seriemag++,   esito.serieprima, divisa,
                r.articolo,   r.codiceProdotto, r.causale.isEmpty() ? modello.causale : r.causale,
                r.deposito,   r.codRep,         r.codIva,
                r.confezione, r.unitarioIE,     r.unitarioIC,
                r.rigoLibero, calcola};
            for (int i = 0; i < valori.size(); ++i)
                linea.bindValue(i, valori.at(i));
            if (!linea.exec()) throw db::ServerError(linea.lastError());
            ++esito.righe;
        }
        linea.finish();
        if (documento.nellaTransazione) documento.nellaTransazione(main, esito);
        transazione.Commit();
    } catch (const ErroreInventario &) {
        throw;
    } catch (const db::ItemTaken &) {
        throw;
    } catch (const db::Error &errore) {
        throw ErroreInventario(false, RegistrazioneAnnullata, errore.Message());
    }
    return esito;
}

} // namespace warehouse
