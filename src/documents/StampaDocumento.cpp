/*
 * Chooses how a document is printed and fills the local tables behind its package labels and
 * loading list. ScegliStampa turns a model's layout into a report code and a number of copies,
 * CodiceListaCarico does the same for the loading list's code, and NomeStampa gives codes a
 * readable name for messages. ScriviColli replaces the labels in a single transaction.
 * ScriviBordero opens none of its own and moves the caller's line cursor as it goes.
 */
#include "documents/StampaDocumento.h"

#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "printing/EtichetteColli.h"

#include <QSqlQuery>
#include <QStringList>

namespace documents {

const QString kStampaProForma =
    QStringLiteral("Il documento non è stato registrato. La stampa verrà comunque eseguita pro-forma!");
const QString kRicevutaTroppoLunga = QStringLiteral("Numero di articoli maggiore del massimo previsto per il "
                                                    "modello di stampa. La stampa del documento verrà "
                                                    "comunque eseguita con il formato standard.");
const QString kErroreListaCarico =
    QStringLiteral("Errore durante la creazione della lista di carico. Operazione Annullata");

namespace {

QString Testo(const db::Dataset &ds, const char *name)
{
    return ds.FieldByName(QLatin1String(name)).AsString();
}

} // namespace

SceltaStampa ScegliStampa(const QString &modulo, const QString &orientamento, const QVariant &copie,
                          int righeVisibili)
{
    SceltaStampa scelta;
    static const QList<QPair<QString, int>> moduli = {
        {QStringLiteral("RCH KP3002"), 159}, {QStringLiteral("Ricevuta"), 150},
        {QStringLiteral("Ordine"), 50},      {QStringLiteral("Prestazione"), 62},
        {QStringLiteral("Modello4"), 140},   {QStringLiteral("Modello3"), 133},
        {QStringLiteral("Modello2"), 118},   {QStringLiteral("Modello1"), 104}};
    // The orientation only decides between the two standard layouts; a model name found in the
    // table replaces this code. Names are compared exactly, case included, so an unknown or
    // differently written one stays on the standard layout.
    scelta.codice = orientamento == QLatin1String("Orizzontale") ? 64 : 63;
    for (const auto &[nome, codice] : moduli)
        if (modulo == nome) scelta.codice = codice;
    bool numero = false;
    const int n = copie.toString().trimmed().toInt(&numero);
    // Text such as "2.5" or "abc", a blank, 0 and negatives all give one copy; "3" gives three.
    scelta.copie = numero && n > 0 ? n : 1;
    // Ten lines still print on the receipt and eleven do not. The fallback is the vertical
    // standard layout whatever the orientation, and its two copies replace the model's number.
    if (scelta.codice == 150 && righeVisibili > 10) {
        scelta.codice = 63;
        scelta.copie = 2;
        scelta.ricevutaTroppoLunga = true;
    }
    return scelta;
}

QString NomeStampa(int codice)
{
    switch (codice) {
    case 50:
        return QStringLiteral("Ordine");
    case 62:
        return QStringLiteral("Prestazione");
    case 63:
        return QStringLiteral("Standard");
    case 64:
        return QStringLiteral("Standard orizzontale");
    case 76:
        return QStringLiteral("Dettagli logistici");
    case 78:
        return QStringLiteral("CMR");
    case 104:
        return QStringLiteral("Modello1");
    case 115:
        return QStringLiteral("Scheda Cliente");
    // These three are the codes CodiceListaCarico can return; they share one name.
    case 117:
    case 120:
    case 132:
        return QStringLiteral("Lista di Carico");
    case 118:
        return QStringLiteral("Modello2");
    case 133:
        return QStringLiteral("Modello3");
    case 140:
        return QStringLiteral("Modello4");
    case 144:
        return QStringLiteral("Etichette colli");
    case 150:
        return QStringLiteral("Ricevuta");
    case 159:
        return QStringLiteral("RCH KP3002");
    default:
        // An unlisted code is named by its number, so the message built from it still says which
        // report was asked for.
        return QString::number(codice);
    }
}

QString StampaNonDisponibile(int codice)
{
    return QStringLiteral("La stampa \"%1\" (codice %2) non è ancora disponibile in questa versione.")
        .arg(NomeStampa(codice))
        .arg(codice);
}

void ScriviColli(db::Database &local, const db::Dataset &testata, const QString &nominativo,
                 const QString &agente)
{
    // Number and series are joined without a space: number 8 and series "/A" read "nr. 8/A".
    const QString documento = QStringLiteral("Intestazione ") + Testo(testata, "Tipo") +
                              QStringLiteral(" nr. ") + Testo(testata, "Numero") + Testo(testata, "Serie") +
                              QStringLiteral(" del ") +
                              FormatDate(testata.FieldByName(QStringLiteral("Data")).AsDate());
    printing::EtichettaCollo etichetta;
    etichetta.nominativo = nominativo;
    etichetta.aggiuntiva = Testo(testata, "Aggiuntiva");
    etichetta.indirizzo = Testo(testata, "Indirizzo");
    etichetta.cap = Testo(testata, "Cap");
    etichetta.citta = Testo(testata, "Citta");
    etichetta.prov = Testo(testata, "Prov");
    etichetta.destinazioneMerce = Testo(testata, "DestinazioneMerce");
    etichetta.destinazioneIndirizzo = Testo(testata, "DestinazioneIndirizzo");
    etichetta.destinazioneCap = Testo(testata, "DestinazioneCap");
    etichetta.destinazioneCitta = Testo(testata, "DestinazioneCitta");
    etichetta.destinazioneProv = Testo(testata, "DestinazioneProv");
    etichetta.documento = documento;
    etichetta.agente = agente;
    // The inner block destroys the label writer before Commit, so whatever it does on destruction
    // still belongs to the transaction. The label is filled once and Aggiungi receives the
    // header's number of packages.
    db::Transaction transaction(local);
    {
        printing::ScritturaColli colli(local);
        colli.Aggiungi(etichetta, testata.FieldByName(QStringLiteral("Colli")).AsInteger());
    }
    transaction.Commit();
}

void ScriviBordero(db::Database &local, db::Database &main, db::Dataset &righe, bool vendita,
                   bool gestioneLibri)
{
    local.ExecSQL(QStringLiteral("DELETE FROM Bordero"));
    local.ExecSQL(QStringLiteral("DELETE FROM txcli"));
    // The cursor is left at the end of `righe`; a caller that goes on using the dataset must move
    // it back.
    for (; !righe.Eof(); righe.Next()) {
        const int articolo = righe.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
        QSqlQuery dati = main.Run(QStringLiteral("select a.descriz2,i.id_imb,a.formato,a.posizione,a.cod_edi,"
                                                 "a.confezione from articoli a,imballi i "
                                                 "where a.cod_imb=i.cod_imb and a.cod_art=?"),
                                  {articolo});
        // The query joins the packaging, so an article whose cod_imb has no row in imballi is
        // treated like a missing one. The line is still written, with its own Confezione and nulls
        // for the packaging, format and second description.
        const bool conArticolo = db::Avanti(dati);
        // The lines may come from the form's copy, which can have the Um lookup, or from a dataset
        // without it; then the unit is read from the company database by Cod_Mis.
        const db::Field *um = righe.FindField(QStringLiteral("Um"));
        const QVariant misura =
            um != nullptr ? QVariant(um->AsString())
                          : main.SelectValue(QStringLiteral("SELECT ID_MIS FROM MISURE WHERE COD_MIS = ?"),
                                             {righe.FieldByName(QStringLiteral("Cod_Mis")).AsInteger()});
        const db::Field *totale = righe.FindField(QStringLiteral("TotaleQuantita"));
        // Without the calculated column, the total follows the same formula the lines copy uses,
        // free packages included.
        const double ordinato =
            totale != nullptr ? totale->AsFloat()
                              : righe.FieldByName(QStringLiteral("Colli")).AsFloat() *
                                        righe.FieldByName(QStringLiteral("Confezione")).AsFloat() +
                                    righe.FieldByName(QStringLiteral("ColliOmaggio")).AsFloat() *
                                        righe.FieldByName(QStringLiteral("ConfezioneOmaggio")).AsFloat();
        const int reparto = righe.FieldByName(QStringLiteral("Cod_Rep")).AsInteger();
        // The raw list sorts by the department's code and the article's sub-department, as the
        // lists of the document search do.
        QSqlQuery codici = main.Run(QStringLiteral("SELECT (SELECT ID_REP FROM REPARTI WHERE COD_REP = ?), "
                                                   "(SELECT ID_SUB FROM ARTICOLI WHERE COD_ART = ?) "
                                                   "FROM RDB$DATABASE"),
                                    {reparto, articolo});
        // RDB$DATABASE has a single row, so the query answers even when both subselects find
        // nothing; a null part adds no text. Department "10" and sub-department "A" give "10A".
        const QString idRep =
            db::Avanti(codici) ? codici.value(0).toString().trimmed() + codici.value(1).toString().trimmed()
                               : QString();
        codici.finish();
        QString posizione;
        if (conArticolo) {
            // With school books the position is the article's cod_edi, left blank if blank.
            // Otherwise it is the shelf position, replaced by the department number when empty.
            posizione = gestioneLibri ? dati.value(4).toString() : dati.value(3).toString();
            if (!gestioneLibri && posizione.trimmed().isEmpty()) posizione = QString::number(reparto);
        }
        // Values must stay in column order, and some columns take a differently named field:
        // Id_Art receives Interno, Seriemag receives the line number Rigo, and UnitarioIE holds
        // UnitarioIC for a sale.
        local.ExecSQL(
            QStringLiteral(
                "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Id_Mis, Ordinato, Confezione, Cod_Rep, "
                "Id_Imb, Formato, Descriz2, Posizione, UnitarioIE, Seriemag, Id_Rep) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Testo(righe, "Interno"), articolo, Testo(righe, "Descrizione"), misura.toString(), ordinato,
             conArticolo ? dati.value(5).toDouble()
                         : righe.FieldByName(QStringLiteral("Confezione")).AsFloat(),
             reparto, conArticolo ? dati.value(1) : QVariant(), conArticolo ? dati.value(2) : QVariant(),
             conArticolo ? dati.value(0) : QVariant(), posizione,
             righe.FieldByName(vendita ? QStringLiteral("UnitarioIC") : QStringLiteral("UnitarioIE"))
                 .AsFloat(),
             righe.FieldByName(QStringLiteral("Rigo")).AsInteger(), idRep});
    }
}

QString TitoloStampaDocumento(const QString &tipo, const QVariant &numero, const QDate &data)
{
    // Empty parts are left out with their separator: without a number the title is "Fattura del
    // 15-01-2024". The date uses hyphens because a slash cannot stand in a file name.
    QStringList parti;
    if (!tipo.trimmed().isEmpty()) parti << tipo.trimmed();
    if (!numero.isNull() && !numero.toString().trimmed().isEmpty()) parti << numero.toString().trimmed();
    if (data.isValid()) parti << QStringLiteral("del") << data.toString(QStringLiteral("dd-MM-yyyy"));
    return parti.join(QLatin1Char(' '));
}

int CodiceListaCarico(bool listaTesto, bool gestioneLibri)
{
    // Text mode wins when both switches are on.
    if (listaTesto) return 120;
    return gestioneLibri ? 132 : 117;
}

} // namespace documents
