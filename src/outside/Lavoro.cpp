/*
 * Finds and writes the supplier code rows (LISTFOR) and sales price rows (LISTCLI) of an import,
 * with prices converted to the company currency. Building a Lavoro reads the settings and both
 * currencies; Inizia() must follow before a look-up or write on the main connection. A track then
 * typically finds the supplier and its code row, converts the price, stores the purchase
 * conditions and passes the resulting COD_ALT on to the sales rows. These go through Istruzioni,
 * which keeps prepared statements by their SQL text, so those statements have to be released
 * before the transaction they ran in ends. Concludi() makes the work permanent, while destruction
 * without it keeps only the catalogue side.
 */
#include "outside/Lavoro.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"

#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace outside {

const QString kFornitoreDiverso = QStringLiteral(
    "Fornitore prodotto diverso da quello attualmente in aggiornamento. Operazione interrotta.");
const QString kMetelNonValido =
    QStringLiteral("Identificatore METEL non valido. Controllare il file di aggiornamento.");
const QString kIdentificativoNonTrovato =
    QStringLiteral("Identificativo Fornitore non trovato. Controllare il file di aggiornamento.");
const QString kNessunFornitore =
    QStringLiteral("Non è stato selezionato alcun Fornitore. Operazione annullata.");

QString FornitoreNonPresente(const QString &identificativo)
{
    return QStringLiteral("Fornitore ") + identificativo +
           QStringLiteral(" non presente in archivio. Operazione interrotta.");
}

QString AssociaFornitore(const QString &identificativo)
{
    return QStringLiteral("Fornitore ") + identificativo +
           QStringLiteral(
               " non presente in archivio. Si desidera associare un Fornitore a questo identificativo?");
}

// Text already within the limit comes back whole, so 10 characters cut to 16 stay 10, with no
// padding.
QString Taglia(const QString &testo, int lunghezza)
{
    return testo.left(lunghezza);
}

namespace {

// Amounts are kept to four decimals, as every stored amount.
double Importo(double valore)
{
    // Goes through Money so that the price columns receive a rounded amount instead of the raw
    // result of a floating-point multiplication or division.
    return Money::FromDouble(valore).ToDouble();
}

// The placeholders of an INSERT's VALUES list: 3 gives "?, ?, ?". The count must equal the number
// of columns named and of values bound.
QString Segnaposti(int quanti)
{
    QStringList s;
    for (int i = 0; i < quanti; ++i)
        s << QStringLiteral("?");
    return s.join(QStringLiteral(", "));
}

} // namespace

// ---- Istruzioni ----------------------------------------------------------------------------------

QSqlQuery &Istruzioni::Esegui(const QString &sql, const QVariantList &valori)
{
    // The SQL text itself is the cache key, so values belong in `valori` and not in the text; a
    // text that changed with every row would prepare and keep a new statement each time. The
    // reference returned is to the cached statement, so read its result before running the same
    // text again.
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        QSqlQuery query = m_database.Prepare(sql);
        // Results are read once from front to back, so the driver need not keep earlier rows for
        // going back.
        query.setForwardOnly(true);
        it = m_cache.insert(sql, query);
    }
    // Binding is by position: `valori` needs one value for each ? in the order they stand in the
    // text. A reused statement still holds the values of its previous run, so a list that is too
    // short would not clear the rest.
    QSqlQuery &query = it.value();
    for (int i = 0; i < valori.size(); ++i)
        query.bindValue(i, valori.at(i));
    if (!query.exec()) throw db::ServerError(query.lastError());
    return query;
}

// Copies the columns into a list of its own, because the statement's values can no longer be read
// after finish(). Further rows of the result are ignored, so a query that may match several needs
// an ORDER BY to make the choice definite.
std::optional<QVariantList> Istruzioni::Riga(const QString &sql, const QVariantList &valori)
{
    QSqlQuery &query = Esegui(sql, valori);
    std::optional<QVariantList> riga;
    if (db::Avanti(query)) {
        QVariantList r;
        for (int i = 0; i < query.record().count(); ++i)
            r << query.value(i);
        riga = r;
    }
    // Closes the cursor but keeps the statement prepared, ready for the next row of the file.
    query.finish();
    return riga;
}

// Two kinds of nothing are kept apart: nullopt means that no row was found, a null QVariant that
// the row exists and its column is NULL. Callers using value_or() therefore replace only the
// missing row.
std::optional<QVariant> Istruzioni::Valore(const QString &sql, const QVariantList &valori)
{
    std::optional<QVariantList> riga = Riga(sql, valori);
    if (!riga) return std::nullopt;
    return riga->value(0);
}

// Tries the UPDATE first and inserts only when it touched no row. With key A and column B the
// texts are "UPDATE T SET B = ? WHERE A = ?" and "INSERT INTO T (A, B) VALUES (?, ?)", which is
// why the values are joined in opposite orders. A NULL key value matches nothing under "=", so it
// leads to the INSERT.
bool Istruzioni::ScriviOAggiungi(const QString &tabella, const QStringList &chiave,
                                 const QVariantList &valoriChiave, const QStringList &colonne,
                                 const QVariantList &valori)
{
    QStringList set;
    for (const QString &c : colonne)
        set << c + QStringLiteral(" = ?");
    QStringList dove;
    for (const QString &k : chiave)
        dove << k + QStringLiteral(" = ?");
    if (Esegui(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(tabella, set.join(QStringLiteral(", ")), dove.join(QStringLiteral(" AND "))),
               valori + valoriChiave)
            .numRowsAffected() > 0)
        return false;
    Esegui(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(tabella, (chiave + colonne).join(QStringLiteral(", ")),
                    Segnaposti(int(chiave.size() + colonne.size()))),
           valoriChiave + valori);
    return true;
}

// ---- Lavoro --------------------------------------------------------------------------------------

Lavoro::Lavoro(const OpzioniImporta &opzioni, const Interazione &interazione)
    : opzioni(opzioni), interazione(interazione)
{
    TDati::OpenShared(Dati->Puntatori);
    Dati->Puntatori->Refresh();
    divisaAzienda = app::Setting(QStringLiteral("DIVISA"));
    bool ok = false;
    // The fallback applies when the setting is blank or not a whole number; a stored 0 reads
    // correctly and is kept.
    listinoPubblico = app::Setting(QStringLiteral("LISTINOPUBBLICO")).toInt(&ok);
    if (!ok) listinoPubblico = 1;
    listinoTecnico = app::Setting(QStringLiteral("LISTINOTECNICO")).toInt(&ok);
    if (!ok) listinoTecnico = 2;
    importArticoli = app::SettingYes(QStringLiteral("IMPORTARTICOLI"));
    registroAcquisto = app::SettingYes(QStringLiteral("REGISTROACQUISTO"));
    aggiornaListino = app::SettingYes(QStringLiteral("AGGIORNALISTINO"));
    avanzata = app::SettingYes(QStringLiteral("GESTIONEAVANZATALISTINI"));
    collega = app::Setting(QStringLiteral("COLLEGALISTINI"));
    vendiPos = app::SettingYes(QStringLiteral("VENDIPOS"));
    // Without an open, filled Preferiti the standard code stays null, and Aliquota() then gives 0
    // for articles that have no department.
    if (Dati->Preferiti != nullptr && Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty())
        m_ivaStandard = Dati->Preferiti->FieldByName(QStringLiteral("ALIQUOTAIVASTANDARD")).Value();

    // The decimals of the supplier-order model, else the price decimals of the settings.
    QVariant decimali =
        Dati->Database2->SelectValue(QStringLiteral("SELECT CIFREDECIMALI FROM MODELLI WHERE CODICE = ?"),
                                     {app::Setting(QStringLiteral("MODELLOORD"))});
    // Conv() rounds with this mask. When the model and the setting both give null, prices are
    // converted with 0 decimals.
    if (decimali.isNull()) decimali = app::SettingValue(QStringLiteral("DECIMALIPREZZO"));
    m_formato = app::EditMask(decimali.isNull() ? 0 : decimali.toInt());
    // Both look-ups throw for a currency that is absent or has no rate, so a bad choice ends the
    // track before Inizia() has opened its transaction.
    m_daFile = DivisaDa(opzioni.divisa);
    m_azienda = DivisaDa(divisaAzienda);
    stato.massimo = 0;
}

Lavoro::~Lavoro()
{
    // Statements are released before the transaction they ran in, here for the catalogue and below
    // for the main connection. After Concludi() there is nothing left to save and the main
    // transaction is already committed.
    m_catalogo.reset();
    // An exception leaving a destructor would end the program, and this one may be running because
    // another exception is already on its way to the user.
    try {
        SalvaCatalogo();
    } catch (const std::exception &) {
        // The failure that ended the track is the one the user sees.
    }
    m_principale.reset();
    m_transazione.reset();
}

// Each currency is read from DIVISE once per import and then served from m_divise. A missing rate
// is refused, since converting with 0 would give meaningless prices, whereas missing decimals
// simply read as 0.
app::Divisa Lavoro::DivisaDa(const QString &codice)
{
    auto it = m_divise.constFind(codice);
    if (it != m_divise.constEnd()) return it.value();
    QSqlQuery riga =
        Dati->Database2->Run(QStringLiteral("SELECT CAMBIO, DECIMALI FROM DIVISE WHERE DIV = ?"), {codice});
    if (!db::Avanti(riga))
        throw db::Error(
            QStringLiteral("La divisa \"%1\" non esiste nella tabella delle divise.").arg(codice));
    if (riga.value(0).isNull())
        throw db::Error(QStringLiteral("La divisa \"%1\" non ha un cambio: impossibile convertire l'importo.")
                            .arg(codice));
    const app::Divisa divisa{codice, riga.value(0).toDouble(), riga.value(1).toInt()};
    m_divise.insert(codice, divisa);
    return divisa;
}

// Principale() has nothing to return until this has run, so it comes before the supplier and code
// look-ups, and before Aliquota() too. The transaction is opened first so that the statements
// prepared afterwards run inside it.
void Lavoro::Inizia()
{
    m_transazione = std::make_unique<db::OwnTransaction>(*Dati->Database2);
    m_principale = std::make_unique<Istruzioni>(*Dati->Database2);
}

// The catalogue transaction starts at the first use, so a track that never touches the catalogue
// opens none. After SalvaCatalogo() the next call starts a new one, and a reference obtained
// earlier must not be used any more.
Istruzioni &Lavoro::Catalogo()
{
    if (!m_catalogo) {
        m_transazioneCatalogo = std::make_unique<db::Transaction>(*Dati->Database4);
        m_catalogo = std::make_unique<Istruzioni>(*Dati->Database4);
    }
    return *m_catalogo;
}

// The transaction is moved into a local before the commit, so the member is already empty if
// Commit() throws and the destructor's own call does not try the same commit again. With no
// catalogue transaction open, this does nothing.
void Lavoro::SalvaCatalogo()
{
    m_catalogo.reset();
    if (m_transazioneCatalogo) {
        std::unique_ptr<db::Transaction> transazione = std::move(m_transazioneCatalogo);
        transazione->Commit();
    }
}

// The order decides what a failure leaves behind. If the catalogue commit throws, the main
// transaction has not been committed and is rolled back on destruction; if the main commit throws,
// the catalogue rows are already stored.
void Lavoro::Concludi()
{
    SalvaCatalogo();
    m_principale->Svuota();
    m_transazione->Commit();
}

void Lavoro::Mostra() const
{
    if (interazione.avanzamento) interazione.avanzamento(stato);
}

// Takes a price in the file's currency and gives it in the company's, the form that the writing
// methods expect, since they store divisaAzienda beside it.
double Lavoro::Conv(double prezzo) const
{
    return app::Cambia2(prezzo, m_daFile, m_azienda, m_formato);
}

// Goes from department to VAT code to rate, and remembers the result per department because the
// same few recur through a file. A null department uses the standard code; a department that is
// not in REPARTI falls back to code 0, which is still looked up in IVA. A null code, or one that
// IVA does not hold, gives a rate of 0.
double Lavoro::Aliquota(const QVariant &codRep)
{
    const QString chiave = codRep.isNull() ? QString() : codRep.toString();
    auto it = m_aliquote.constFind(chiave);
    if (it != m_aliquote.constEnd()) return it.value();
    QVariant codIva = m_ivaStandard;
    if (!codRep.isNull())
        codIva = Principale()
                     .Valore(QStringLiteral("SELECT COD_IVA FROM REPARTI WHERE COD_REP = ?"), {codRep})
                     .value_or(QVariant(0));
    double aliquota = 0;
    if (!codIva.isNull())
        aliquota = Principale()
                       .Valore(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
                       .value_or(QVariant(0))
                       .toDouble();
    m_aliquote.insert(chiave, aliquota);
    return aliquota;
}

void Lavoro::Variazione(const RigaCodice &codice, double nuovo)
{
    const app::Divisa da = codice.divisa.trimmed().isEmpty() ? m_azienda : DivisaDa(codice.divisa);
    // Comparing whole ten-thousandths keeps the tiny differences left by a currency conversion
    // from counting as a price change.
    const double vecchio = std::round(10000.0 * app::Cambia(codice.prezzoIE, da, m_daFile));
    const double adesso = std::round(10000.0 * nuovo);
    const double v = vecchio != 0 && adesso != 0 ? (adesso - vecchio) / vecchio : 0;
    // Unchanged prices, and those that are 0 on either side, are left out of the sum and of the
    // count, so they do not pull the mean towards 0.
    if (v == 0) return;
    m_sommaVariazioni += v;
    ++m_variazioni;
    stato.variazione = m_sommaVariazioni / m_variazioni * 100.0;
}

// Several suppliers may carry the same ID_CLI; the lowest COD_CLI wins, so repeated imports choose
// the same one. A NULL sales list becomes 99.
std::optional<FornitoreImporta> Lavoro::FornitorePerId(const QString &idCli)
{
    const std::optional<QVariantList> riga = Principale().Riga(
        QStringLiteral("SELECT FIRST 1 COD_CLI, LISTINO, NOMINATIVO, ID_CLI FROM FORNITORI WHERE ID_CLI = ? "
                       "ORDER BY COD_CLI"),
        {idCli});
    if (!riga) return std::nullopt;
    return FornitoreImporta{riga->at(0).toInt(), riga->at(1).isNull() ? 99 : riga->at(1).toInt(),
                            riga->at(2).toString(), riga->at(3).toString()};
}

std::optional<FornitoreImporta> Lavoro::FornitorePerCodice(int codCli)
{
    const std::optional<QVariantList> riga = Principale().Riga(
        QStringLiteral("SELECT COD_CLI, LISTINO, NOMINATIVO, ID_CLI FROM FORNITORI WHERE COD_CLI = ?"),
        {codCli});
    if (!riga) return std::nullopt;
    return FornitoreImporta{riga->at(0).toInt(), riga->at(1).isNull() ? 99 : riga->at(1).toInt(),
                            riga->at(2).toString(), riga->at(3).toString()};
}

// Offers written by ScriviCodice() share ID_FOR and COD_FOR with the standing row, so several rows
// can match and the lowest COD_ALT is taken. A NULL price reads as 0, which Variazione() leaves
// out.
std::optional<RigaCodice> Lavoro::Codice(const QString &idFor, int codFor)
{
    const std::optional<QVariantList> riga = Principale().Riga(
        QStringLiteral("SELECT FIRST 1 COD_ALT, COD_ART, PREZZOIE, DIVISA FROM LISTFOR WHERE ID_FOR = ? AND "
                       "COD_FOR = ? ORDER BY COD_ALT"),
        {idFor, codFor});
    if (!riga) return std::nullopt;
    return RigaCodice{riga->at(0).toInt(), riga->at(1).toInt(), riga->at(2).toDouble(),
                      riga->at(3).toString()};
}

int Lavoro::ScriviCodice(const RigaCodice &codice, const QString &idFor, int codFor, double lottoMin,
                         double prezzoIE, double aliquota, double sconto1, double sconto2)
{
    // These seven values serve both statements below, so their order must match the UPDATE's SET
    // list and the last seven columns of the INSERT. The price including VAT is derived here: 10
    // at a rate of 22 is stored as 12.2.
    const QVariantList condizioni{lottoMin,    Importo(prezzoIE), Importo(ConIva(prezzoIE, aliquota)),
                                  sconto1,     sconto2,           divisaAzienda,
                                  opzioni.oggi};
    // Without an offer the existing row is changed in place and its COD_ALT stays the one to use
    // for the sales rows.
    if (!opzioni.offerta) {
        Principale().Esegui(
            QStringLiteral("UPDATE LISTFOR SET LOTTOMIN = ?, PREZZOIE = ?, PREZZOIC = ?, SCONTO1 = "
                           "?, SCONTO2 = ?, DIVISA = ?, ULTVAR = ? WHERE COD_ALT = ?"),
            condizioni + QVariantList{codice.codAlt});
        return codice.codAlt;
    }
    // An offer is a code row of its own, beside the standing conditions.
    const int codAlt = Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
    Principale().Esegui(
        QStringLiteral(
            "INSERT INTO LISTFOR (ID_FOR, COD_ALT, COD_FOR, COD_ART, TIPOCODICE, PERIFERICA, "
            "MANUTENZIONE, FLAGPRESENTE, DATAVAL, QNTOMAGGIO, SCONTOSOLDIIC, SCONTOSOLDIIE, SPESE, "
            "PREZZOPOS, LOTTOMIN, PREZZOIE, PREZZOIC, SCONTO1, SCONTO2, DIVISA, ULTVAR) VALUES (?, ?, "
            "?, ?, '<Standard>', 'Manuale', '', 'N', ?, 0, 0, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?)"),
        QVariantList{idFor, codAlt, codFor, codice.codArt, opzioni.fineOfferta} + condizioni);
    return codAlt;
}

// Looks for the exact key of a non-promotional row. The callers ask before adding a row, so that
// an existing one is changed instead of a second being inserted under the same key.
std::optional<int> Lavoro::RigaPerChiave(int codArt, int listino, const QString &idFor)
{
    const std::optional<QVariant> catalogo = Principale().Valore(
        QStringLiteral(
            "SELECT CATALOGO FROM LISTCLI WHERE COD_ART = ? AND LISTINO = ? AND ID_FOR = ? AND COD_PER = 0"),
        {codArt, listino, idFor});
    if (!catalogo) return std::nullopt;
    return catalogo->toInt();
}

// With a row number only the named columns change and the others keep what they hold. Without one
// a row is added, with defaults for the columns the caller did not name.
void Lavoro::ScriviVendita(const std::optional<int> &catalogo, const QStringList &colonne,
                           const QVariantList &valori)
{
    if (catalogo) {
        QStringList set;
        for (const QString &c : colonne)
            set << c + QStringLiteral(" = ?");
        Principale().Esegui(
            QStringLiteral("UPDATE LISTCLI SET %1 WHERE CATALOGO = ?").arg(set.join(QStringLiteral(", "))),
            valori + QVariantList{*catalogo});
        return;
    }
    // A new row starts as the price-list form starts one.
    QStringList tutte = colonne;
    QVariantList tutti = valori;
    // RigaVendita() names seven columns, none of them here, so all nine defaults are added and 16
    // columns are written. The advanced branch of RigaFornitore() names ten, including both
    // discounts and ID_FOR, so only six are added.
    const std::pair<const char *, QVariant> difetti[] = {{"ID_FOR", QString(QLatin1String(""))},
                                                         {"COD_PER", 0},
                                                         {"NXM", 1.0},
                                                         {"SCONTO1", 0.0},
                                                         {"SCONTO2", 0.0},
                                                         {"QNTOMAGGIO", 0.0},
                                                         {"VALOREIC", 0.0},
                                                         {"VALOREIE", 0.0},
                                                         {"TABELLA", 0}};
    for (const auto &[colonna, valore] : difetti) {
        // The caller's value wins; naming a column twice would also make the INSERT invalid.
        if (tutte.contains(QLatin1String(colonna))) continue;
        tutte << QLatin1String(colonna);
        tutti << valore;
    }
    Principale().Esegui(QStringLiteral("INSERT INTO LISTCLI (%1) VALUES (%2)")
                            .arg(tutte.join(QStringLiteral(", ")), Segnaposti(int(tutte.size()))),
                        tutti);
}

// With advanced lists a price row belongs to one code row of the article, so COD_ALT is part of
// the search. Otherwise the article has one price per list whichever code it came from, and the
// row found is handed over to `codAlt`.
void Lavoro::RigaVendita(int codArt, int codAlt, int listino, double prezzoIE, double aliquota)
{
    std::optional<QVariant> catalogo;
    if (avanzata) {
        catalogo =
            Principale().Valore(QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? AND "
                                               "COD_ALT = ? AND LISTINO = ? ORDER BY ID_FOR, COD_PER"),
                                {codArt, codAlt, listino});
    } else {
        // A promotion row is never the list's price.
        catalogo =
            Principale().Valore(QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? AND "
                                               "LISTINO = ? AND COALESCE(COD_PER, 0) = 0 ORDER BY ID_FOR, "
                                               "COD_PER"),
                                {codArt, listino});
    }
    std::optional<int> riga;
    if (catalogo) riga = catalogo->toInt();
    // Another code row's price of the same list holds the key a new row would take.
    else
        riga = RigaPerChiave(codArt, listino, QString(QLatin1String("")));
    // ID_FOR is not among the columns, so a row that was found keeps the supplier it had.
    ScriviVendita(riga,
                  {QStringLiteral("COD_ART"), QStringLiteral("COD_ALT"), QStringLiteral("LISTINO"),
                   QStringLiteral("ULTVAR"), QStringLiteral("PREZZOIE"), QStringLiteral("PREZZOIC"),
                   QStringLiteral("DIVISA")},
                  {codArt, codAlt, listino, opzioni.oggi, Importo(prezzoIE),
                   Importo(ConIva(prezzoIE, aliquota)), divisaAzienda});
}

// Which row is taken depends on `avanzata` and on `collega`: "S" keeps to rows open to this
// supplier, "N" may take over another supplier's row, and other values differ between the two
// modes. In each case a search by exact key follows if the first one finds nothing.
void Lavoro::RigaFornitore(int codArt, int codAlt, int listino, const QString &idFor, double prezzoIE,
                           double aliquota, double sconto1, double sconto2)
{
    const QString vuoto(QLatin1String(""));
    std::optional<QVariant> catalogo;
    if (avanzata) {
        // The id that the row will carry, and so also the one RigaPerChiave() must search for
        // below; searching for `idFor` under "N" would miss the row whose key is about to be
        // written.
        const QString idNuovo = collega == QLatin1String("N") ? vuoto : idFor;
        // Only "S" asks for this supplier's own row. Otherwise the first row of the code and list
        // is taken whoever it belongs to, and the write below sets its ID_FOR to idNuovo.
        catalogo = collega == QLatin1String("S")
                       ? Principale().Valore(
                             QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? "
                                            "AND COD_ALT = ? AND LISTINO = ? AND ID_FOR = ? ORDER BY "
                                            "COD_PER"),
                             {codArt, codAlt, listino, idFor})
                       : Principale().Valore(
                             QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? "
                                            "AND COD_ALT = ? AND LISTINO = ? ORDER BY ID_FOR, COD_PER"),
                             {codArt, codAlt, listino});
        std::optional<int> riga =
            catalogo ? std::optional<int>(catalogo->toInt()) : RigaPerChiave(codArt, listino, idNuovo);
        // Only this branch stores the discounts. In the simple mode an existing row keeps its own,
        // and a new one starts with the 0 defaults of ScriviVendita().
        ScriviVendita(riga,
                      {QStringLiteral("COD_ART"), QStringLiteral("COD_ALT"), QStringLiteral("LISTINO"),
                       QStringLiteral("ULTVAR"), QStringLiteral("PREZZOIE"), QStringLiteral("PREZZOIC"),
                       QStringLiteral("SCONTO1"), QStringLiteral("SCONTO2"), QStringLiteral("DIVISA"),
                       QStringLiteral("ID_FOR")},
                      {codArt, codAlt, listino, opzioni.oggi, Importo(prezzoIE),
                       Importo(ConIva(prezzoIE, aliquota)), sconto1, sconto2, divisaAzienda, idNuovo});
        return;
    }
    // A row held by a different supplier is not matched here, so that supplier's price stays as it
    // is and this one gets its own row.
    if (collega == QLatin1String("S")) {
        catalogo =
            Principale().Valore(QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? AND "
                                               "LISTINO = ? AND COALESCE(COD_PER, 0) = 0 AND (ID_FOR = ? OR "
                                               "ID_FOR = '' OR ID_FOR IS NULL) ORDER BY ID_FOR, COD_PER"),
                                {codArt, listino, idFor});
    } else if (collega == QLatin1String("N")) {
        // The row already keyed by this code first: taking another would give it a key in use.
        if (const std::optional<int> proprio = RigaPerChiave(codArt, listino, idFor))
            catalogo = QVariant(*proprio);
        else
            catalogo =
                Principale().Valore(QStringLiteral("SELECT FIRST 1 CATALOGO FROM LISTCLI WHERE COD_ART = ? "
                                                   "AND LISTINO = ? AND COALESCE(COD_PER, 0) = 0 ORDER BY "
                                                   "ID_FOR, COD_PER"),
                                    {codArt, listino});
    }
    // When `collega` is neither "S" nor "N", nothing has been searched yet and this exact key
    // alone decides between changing and adding.
    std::optional<int> riga =
        catalogo ? std::optional<int>(catalogo->toInt()) : RigaPerChiave(codArt, listino, idFor);
    ScriviVendita(riga,
                  {QStringLiteral("COD_ART"), QStringLiteral("COD_ALT"), QStringLiteral("LISTINO"),
                   QStringLiteral("ULTVAR"), QStringLiteral("PREZZOIE"), QStringLiteral("PREZZOIC"),
                   QStringLiteral("ID_FOR"), QStringLiteral("DIVISA")},
                  {codArt, codAlt, listino, opzioni.oggi, Importo(prezzoIE),
                   Importo(ConIva(prezzoIE, aliquota)), idFor, divisaAzienda});
}

// Runs on Database1 in a transaction of its own, so it is not undone with the track's main
// transaction; call it once the track has succeeded. The refresh comes after the commit so that
// Puntatori shows the new value.
void Lavoro::RegistraTracciato()
{
    db::Transaction transazione(*Dati->Database1);
    Dati->Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET IMPORTADEFAULT = ?"), {opzioni.tracciato});
    transazione.Commit();
    Dati->Puntatori->Refresh();
}

// Only the file name is changed, so a folder called "Articoli" stays intact:
// "C:\Articoli\ART01.txt" gives "C:\Articoli\Ean01.txt". Every "art" in the name is replaced, in
// either case, and a name without one returns the same path.
QString FileEanGruppo(const QString &percorsoArticoli)
{
    // Either kind of slash may end the folder part. With neither present the result is -1, so the
    // folder part is empty and the whole text counts as the name.
    const int barra = int(std::max(percorsoArticoli.lastIndexOf(QLatin1Char('/')),
                                   percorsoArticoli.lastIndexOf(QLatin1Char('\\'))));
    QString nome = percorsoArticoli.mid(barra + 1);
    nome.replace(QStringLiteral("art"), QStringLiteral("Ean"), Qt::CaseInsensitive);
    return percorsoArticoli.left(barra + 1) + nome;
}

} // namespace outside
