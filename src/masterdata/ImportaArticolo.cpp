/*
 * Turns supplier-catalogue rows into articles, code rows and sale rows of the main database, and
 * works out the prices the article picker shows for such rows. LeggiProdotto copies a dataset row
 * into a plain ProdottoCatalogo, which feeds both paths: CalcolaCatalogo writes prices and flags
 * back to the row, and ImportazioneArticolo stores the product. Importa wraps Esegui in one
 * transaction on Dati->Database2; Esegui first settles the article from the current product, then
 * attaches the products to it one after another. codArtScelto and codAltScelto serve both as the
 * caller's preset and as the result, so they must be set before Importa and read after it.
 */
#include "masterdata/ImportaArticolo.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/ArticoliRegole.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace masterdata {

const QString kImportazioneAnnullata = QStringLiteral("Importazione anagrafica annullata.");
const QString kBaseNonCollegata =
    QStringLiteral("Base anagrafica non collegata al codice fornitore. Operazione annullata.");
const QString kAgganciaBaseEsistente =
    QStringLiteral("E' possibile agganciare il codice selezionato ad una base anagrafica esistente. "
                   "Confermi questa opzione?");

namespace {

// A column missing from the dataset and a null value both give 0, so callers cannot tell them from
// a real zero. Fields where that matters are read through FindField instead.
double Numero(const db::Dataset &riga, const char *colonna)
{
    const db::Field *campo = riga.FindField(QLatin1String(colonna));
    return campo == nullptr || campo->IsNull() ? 0.0 : campo->AsFloat();
}

QString Testo(const db::Dataset &riga, const char *colonna)
{
    const db::Field *campo = riga.FindField(QLatin1String(colonna));
    return campo == nullptr ? QString() : campo->AsString();
}

// With a price of 100 and a rate of 22 the result is 122 when conIva is set, else 100. Nothing is
// rounded here; Importo does that for the amounts that are stored.
double ConIva(double prezzo, double aliquota, bool conIva)
{
    return conIva ? prezzo + prezzo * aliquota / 100.0 : prezzo;
}

// Amounts are kept to four decimals, as every stored amount.
double Importo(double valore)
{
    return Money::FromDouble(valore).ToDouble();
}

// One statement prepared once inside the import's transaction and run with new values.
class Istruzione {
public:
    Istruzione(db::Database &database, const QString &sql) : m_query(database.Prepare(sql)) {}
    // Binds by position, so the values must follow the order of the question marks in the
    // statement. The returned query is the object's own: running the same Istruzione again
    // replaces the rows still being read.
    QSqlQuery &Esegui(const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            m_query.bindValue(i, valori.at(i));
        if (!m_query.exec()) throw db::ServerError(m_query.lastError());
        return m_query;
    }
    // The first column of the first row, or nothing.
    std::optional<QVariant> Valore(const QVariantList &valori)
    {
        QSqlQuery &query = Esegui(valori);
        std::optional<QVariant> valore;
        if (db::Avanti(query)) valore = query.value(0);
        // The value is taken out before finish(), which drops the result set but keeps the
        // statement prepared for its next run.
        query.finish();
        return valore;
    }

private:
    QSqlQuery m_query;
};

// The defaults describe a supplier that was not found: no code, and its own list price goes to
// sale list 99.
struct Fornitore {
    QVariant codCli; // null when the catalogue's supplier is not in the master data
    int listino = 99;
};

} // namespace

ProdottoCatalogo LeggiProdotto(const db::Dataset &riga)
{
    ProdottoCatalogo p;
    p.codice = Testo(riga, "CODICE");
    p.idVendor = Testo(riga, "IDVENDOR");
    p.descrizione = Testo(riga, "DESCRIZIONE");
    p.descInterna = Testo(riga, "DESC_INTERNA");
    p.ean = Testo(riga, "EAN").trimmed();
    p.editore = Testo(riga, "EDITORE");
    p.libro = Testo(riga, "LIBRO");
    p.divisa = Testo(riga, "DIVISA");
    // CONFEZIONE and LOTTOMIN stay variants so that null survives: ConfezioneCatalogo turns it
    // into 1 and the import stores a minimum lot of 1, where Numero would have given 0.
    if (const db::Field *f = riga.FindField(QStringLiteral("CONFEZIONE"))) p.confezione = f->Value();
    if (const db::Field *f = riga.FindField(QStringLiteral("LOTTOMIN"))) p.lottoMin = f->Value();
    p.listino = Numero(riga, "LISTINO");
    p.sc1Acq = Numero(riga, "SC1ACQ");
    p.sc2Acq = Numero(riga, "SC2ACQ");
    p.offerta = Numero(riga, "OFFERTA");
    p.sc1Off = Numero(riga, "SC1OFF");
    p.sc2Off = Numero(riga, "SC2OFF");
    // A null date leaves dataVal invalid, which OffertaInCorso takes as no offer.
    if (const db::Field *f = riga.FindField(QStringLiteral("DATAVAL")); f != nullptr && !f->IsNull())
        p.dataVal = f->AsDate();
    p.pubblico = Numero(riga, "PUBBLICO");
    p.tecnico = Numero(riga, "TECNICO");
    p.prezzo = Numero(riga, "PREZZO");
    p.sc1List = Numero(riga, "SC1LIST");
    p.sc2List = Numero(riga, "SC2LIST");
    return p;
}

bool OffertaInCorso(const QDate &dataVal, const QDate &oggi)
{
    return dataVal.isValid() && oggi <= dataVal;
}

// 12 gives 12, while null, 0, 2.5 and text that is no number give 1. The upper bound is the
// largest 32-bit int, so the cast at the end cannot overflow.
int ConfezioneCatalogo(const QVariant &confezione)
{
    if (confezione.isNull()) return 1;
    bool ok = false;
    const double valore = confezione.toDouble(&ok);
    if (!ok || valore < 1 || valore > 2147483647.0 || std::floor(valore) != valore) return 1;
    return int(valore);
}

// Goes through text, so " 3 " gives 3 while an empty or non-numeric value fails the conversion and
// gives 99. A stored 0 is a number and is kept.
int ListinoFornitore(const QVariant &listino)
{
    if (listino.isNull()) return 99;
    bool ok = false;
    const int valore = listino.toString().trimmed().toInt(&ok);
    return ok ? valore : 99;
}

// Discounts are passed on beside the prices and not applied to them. With listino 100, offerta 80,
// a rate of 22 and acquistoIC set, prezzoA is 122 and prezzoO is 97.6; costo is 97.6 through the
// day dataVal and 122 from the next day.
PrezziCatalogo CalcolaPrezziCatalogo(const ProdottoCatalogo &p, double aliquota, bool acquistoIC,
                                     bool venditaIC, const QDate &oggi)
{
    PrezziCatalogo r;
    r.prezzoA = ConIva(p.listino, aliquota, acquistoIC);
    r.prezzoO = ConIva(p.offerta, aliquota, acquistoIC);
    // The price and its two discounts are switched together, so that an offer price is never
    // paired with the discounts of the normal list.
    if (OffertaInCorso(p.dataVal, oggi)) {
        r.costo = r.prezzoO;
        r.sc1Cos = p.sc1Off;
        r.sc2Cos = p.sc2Off;
    } else {
        r.costo = r.prezzoA;
        r.sc1Cos = p.sc1Acq;
        r.sc2Cos = p.sc2Acq;
    }
    r.prezzoP = ConIva(p.pubblico, aliquota, venditaIC);
    r.prezzoT = ConIva(p.tecnico, aliquota, venditaIC);
    r.prezzoL = ConIva(p.prezzo, aliquota, venditaIC);
    r.sc1L = p.sc1List;
    r.sc2L = p.sc2List;
    return r;
}

// Only the exact value "S" marks a book. When the RepartoLibri department or its VAT code is not
// found, the empty result converts to a rate of 0, not to `standard`.
double AliquotaCatalogo(const ProdottoCatalogo &prodotto, double standard)
{
    if (prodotto.libro != QStringLiteral("S")) return standard;
    return Dati->Database2
        ->SelectValue(QStringLiteral("SELECT I.ALI_IVA FROM REPARTI R JOIN IVA I ON I.COD_IVA = R.COD_IVA "
                                     "WHERE R.COD_REP = ?"),
                      {app::SettingInteger(QStringLiteral("RepartoLibri"))})
        .toDouble();
}

// The query selects a constant, so only the presence of a row counts: a valid result means that at
// least one locked article carries this code for this supplier.
bool ProdottoBlindato(const ProdottoCatalogo &prodotto)
{
    return Dati->Database2
        ->SelectValue(
            QStringLiteral("SELECT FIRST 1 1 FROM LISTFOR L JOIN FORNITORI F ON F.COD_CLI = L.COD_FOR "
                           "JOIN ARTICOLI A ON A.COD_ART = L.COD_ART "
                           "WHERE L.ID_FOR = ? AND F.ID_CLI = ? AND A.BLINDATO = 'S'"),
            {prodotto.codice, prodotto.idVendor})
        .isValid();
}

void CalcolaCatalogo(db::Dataset &riga, int aliquotaStandard, bool mostraPrezzi)
{
    // A row without a code holds no product, so its computed fields are left as they are and no
    // query is run.
    if (Testo(riga, "CODICE").isEmpty()) return;
    const ProdottoCatalogo p = LeggiProdotto(riga);
    const double aliquota = AliquotaCatalogo(p, aliquotaStandard);
    const bool blindato = ProdottoBlindato(p);
    riga.FieldByName(QStringLiteral("BLINDATO")).SetValue(blindato);
    // BLINDATO is set in either case, but for a locked product with mostraPrezzi off the price
    // fields are not touched at all, rather than set to 0.
    if (!blindato || mostraPrezzi) {
        // While Preferiti is missing or closed both flags are false, and the prices are shown
        // without VAT.
        const bool acquistoIC = Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
                                Dati->Preferiti->FieldByName(QStringLiteral("AcqConIva")).AsBoolean();
        const bool venditaIC = Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
                               Dati->Preferiti->FieldByName(QStringLiteral("VendConIva")).AsBoolean();
        const PrezziCatalogo r =
            CalcolaPrezziCatalogo(p, aliquota, acquistoIC, venditaIC, QDate::currentDate());
        const std::pair<const char *, double> valori[] = {
            {"PREZZOA", r.prezzoA}, {"PREZZOO", r.prezzoO}, {"COSTO", r.costo},     {"SC1COS", r.sc1Cos},
            {"SC2COS", r.sc2Cos},   {"PREZZOP", r.prezzoP}, {"PREZZOT", r.prezzoT}, {"PREZZOL", r.prezzoL},
            {"SC1L", r.sc1L},       {"SC2L", r.sc2L}};
        for (const auto &[campo, valore] : valori)
            riga.FieldByName(QLatin1String(campo)).SetValue(valore);
    }
    if (app::SettingYes(QStringLiteral("VisualizzaObsoleti"))) {
        const QVariant ultList = Dati->Database2->SelectValue(
            QStringLiteral("SELECT ULT_LIST FROM FORNITORI WHERE ID_CLI = ?"), {p.idVendor});
        // An invalid value means that no supplier matched, a null one that the supplier has no
        // last catalogue; both leave ULT_LIST unset.
        if (ultList.isValid() && !ultList.isNull())
            riga.FieldByName(QStringLiteral("ULT_LIST")).SetValue(ultList);
    }
}

bool ImportazioneArticolo::Importa(const ProdottoCatalogo &corrente,
                                   const QList<ProdottoCatalogo> &selezionati)
{
    errore.clear();
    try {
        db::Transaction transazione(*Dati->Database2, db::Transaction::Pending::Discard);
        // A selection of fewer than two products is ignored in favour of `corrente`, so a single
        // selected row that differs from it is not imported. The list passed on therefore holds at
        // least one product.
        Esegui(corrente, selezionati.size() >= 2 ? selezionati : QList<ProdottoCatalogo>{corrente});
        transazione.Commit();
        return true;
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        // Only this branch fills errore. An Abort, thrown when the user gives up at a question,
        // leaves it empty and so ends the import without an error text.
        errore = e.Message();
    }
    // The rows of a failed import are gone: the caller must not take its article as the choice.
    codArtScelto = 0;
    codAltScelto = 0;
    return false;
}

// Works in two stages. The first settles codArtScelto from `corrente` alone, by attaching or
// inserting; the second reads the article's VAT and lock and loops over `righe`, writing code rows
// and sale rows for that one article. Leaving early is done by throwing, which takes Importa past
// its Commit.
void ImportazioneArticolo::Esegui(const ProdottoCatalogo &corrente, const QList<ProdottoCatalogo> &righe)
{
    db::Database &database = *Dati->Database2;

    // Attach to an existing code row, or create the article.
    std::optional<QVariant> collegato;
    if (daArticolo) {
        collegato = database.SelectValue(QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = ?"),
                                         {codAltScelto});
        // Assigning the query result fills the optional even when no row was found, so an invalid
        // value has to be turned back into "nothing to attach".
        if (collegato && !collegato->isValid()) collegato.reset();
    } else {
        // The search goes by the product code alone, whatever the supplier; with several matches
        // the lowest COD_ALT decides the article.
        const QVariant trovato = database.SelectValue(
            QStringLiteral("SELECT FIRST 1 COD_ART FROM LISTFOR WHERE ID_FOR = ? ORDER BY COD_ALT"),
            {corrente.codice});
        if (trovato.isValid()) collegato = trovato;
    }
    int codAltCorrente = daArticolo && collegato ? codAltScelto : 0;
    if (collegato && app::Setting(QStringLiteral("CollegArticoli")) == QStringLiteral("N")) {
        // Without a callback the answer counts as a cancel, so the import is abandoned rather than
        // attached unasked.
        const int risposta = chiediAggancio ? chiediAggancio() : ui::mrCancel;
        // The comma joins both resets under the one condition: answering no must also drop the
        // preset code row, since it belongs to the article that was refused.
        if (risposta == ui::mrNo)
            collegato.reset(), codAltCorrente = 0;
        else if (risposta != ui::mrYes)
            throw db::Abort();
    }
    if (collegato) {
        const int codArt = collegato->toInt();
        // The code row may name an article that does not exist, or none, in which case toInt gives
        // 0. The check comes before the update, which would otherwise change no row and say
        // nothing.
        if (!database.SelectValue(QStringLiteral("SELECT 1 FROM ARTICOLI WHERE COD_ART = ?"), {codArt})
                 .isValid())
            throw db::Error(kBaseNonCollegata);
        database.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET ULT_VAR = ?, ULT_TX = NULL WHERE COD_ART = ?"),
                         {oggi, codArt});
        codArtScelto = codArt;
    } else {
        const int codArt = Dati->Puntatore(QStringLiteral("articoli"), QStringLiteral("W"));
        // With CreaCodice off, article number 1234 gets the code ANAG1234. Either code is used
        // only when the product has no EAN, because the EAN takes its place as ID_ART in the
        // insert below.
        const QString codice = app::SettingYes(QStringLiteral("CreaCodice"))
                                   ? CreaCodice(app::Setting(QStringLiteral("PrefissoCodice")),
                                                app::SettingInteger(QStringLiteral("CifreCodice")), codArt)
                                   : QStringLiteral("ANAG") + QString::number(codArt);
        int reparto = 0;
        if (corrente.libro == QStringLiteral("S")) {
            reparto = app::SettingInteger(QStringLiteral("RepartoLibri"));
            // A book takes the department the settings name for books: without one it would be
            // an article of no department.
            if (reparto == 0 ||
                database.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REPARTI WHERE COD_REP = ?"),
                                     {reparto})
                        .toInt() == 0)
                throw db::Error(
                    QStringLiteral("Il \"Reparto predefinito\" dei libri non è stato indicato nella "
                                   "configurazione: il libro non può essere importato!"));
        } else {
            reparto = scegliReparto ? scegliReparto() : 0;
            // Not choosing a department is the user's decision, not an error, so it aborts without
            // a message, unlike the missing department of a book above.
            if (reparto == 0) throw db::Abort();
        }
        const QVariant imballo =
            database.SelectValue(QStringLiteral("SELECT FIRST 1 COD_IMB FROM IMBALLI ORDER BY COD_IMB"));
        const QVariant misura =
            database.SelectValue(QStringLiteral("SELECT FIRST 1 COD_MIS FROM MISURE ORDER BY COD_MIS"));
        // The same number goes into CONFEZIONE and SCORTAMIN: a pack of 12 also sets the minimum
        // stock to 12.
        const int confezione = ConfezioneCatalogo(corrente.confezione);
        database.ExecSQL(
            QStringLiteral(
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, ELABORA, DETTAGLI, DISTINTA, COD_IMB, COD_MIS, "
                "COD_REP, DESCRIZ, DESCRIZ2, COD_EDI, CONFEZIONE, SCORTAMIN, FORMATO, CAUZIONE, "
                "ULT_VAR, ULT_TX) VALUES (?, ?, 'N', 'N', 'No', ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, ?, NULL)"),
            {codArt, corrente.ean.isEmpty() ? codice : corrente.ean, imballo, misura, reparto,
             corrente.descrizione.left(40), corrente.descInterna.left(30), corrente.editore, confezione,
             confezione, oggi});
        codArtScelto = codArt;
    }

    // VAT of the article's department, else of the workstation's standard code.
    QVariant codIva = database.SelectValue(
        QStringLiteral("SELECT R.COD_IVA FROM ARTICOLI A JOIN REPARTI R ON R.COD_REP = A.COD_REP "
                       "WHERE A.COD_ART = ?"),
        {codArtScelto});
    // The fallback applies when the join finds no department for the article. If Preferiti cannot
    // supply a code either, the rate below becomes 0 and prices with and without VAT are equal.
    if (!codIva.isValid() && Dati->Preferiti != nullptr && Dati->Preferiti->Active())
        codIva = Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value();
    aliquota =
        codIva.isValid()
            ? database.SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
                  .toDouble()
            : 0.0;
    // Factor from a price without VAT to one with it: a rate of 22 gives 1.22, so 10 is stored as
    // 10 and 12.2.
    const double k = (aliquota + 100.0) / 100.0;
    // Read only now because codArtScelto is settled by the stage above, whether the article was
    // attached or created.
    const bool blindato =
        database
            .SelectValue(QStringLiteral("SELECT BLINDATO FROM ARTICOLI WHERE COD_ART = ?"), {codArtScelto})
            .toString() == QStringLiteral("S");
    const bool avanzata = app::SettingYes(QStringLiteral("GestioneAvanzataListini"));
    const bool aggiornaListino = app::SettingYes(QStringLiteral("AggiornaListino"));
    const QString collegaListini = app::Setting(QStringLiteral("CollegaListini"));

    Istruzione fornitore(database, QStringLiteral("SELECT COD_CLI, LISTINO FROM FORNITORI WHERE ID_CLI = ?"));
    Istruzione codiceFornitore(
        database, QStringLiteral("SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE ID_FOR = ? AND COD_FOR + 0 = ?"));
    // Looks for the code under any supplier, unlike codiceFornitore, because EAN rows are stored
    // without one.
    Istruzione codiceEsiste(database, QStringLiteral("SELECT FIRST 1 1 FROM LISTFOR WHERE ID_FOR = ?"));
    Istruzione nuovoCodice(
        database,
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, ID_FOR, COD_FOR, COD_ART, LOTTOMIN, PREZZOIE, "
                       "PREZZOIC, SCONTO1, SCONTO2, DATAVAL, DIVISA, ULTVAR, TIPOCODICE, PERIFERICA, "
                       "MANUTENZIONE, FLAGPRESENTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "'', 'N')"));
    Istruzione venditaNormale(database,
                              QStringLiteral("SELECT CATALOGO, ID_FOR FROM LISTCLI WHERE COD_ART = ? AND "
                                             "LISTINO = ? AND COD_PER + 0 = 0 ORDER BY COD_ALT, LISTINO"));
    Istruzione nuovaVendita(
        database,
        QStringLiteral("INSERT INTO LISTCLI (COD_ART, COD_ALT, LISTINO, ID_FOR, ULTVAR, PREZZOIE, "
                       "PREZZOIC, DIVISA, SCONTO1, SCONTO2, NXM, QNTOMAGGIO, VALOREIC, VALOREIE, "
                       "TABELLA, COD_PER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"));
    Istruzione aggiornaVendita(
        database, QStringLiteral("UPDATE LISTCLI SET COD_ALT = ?, ID_FOR = ?, ULTVAR = ?, PREZZOIE = ?, "
                                 "PREZZOIC = ?, DIVISA = ? WHERE CATALOGO = ?"));
    // Under the advanced price lists a row is "always appended", but the key of LISTCLI allows one
    // row per list, code and period: a second product of the article writes over its row instead.
    Istruzione aggiornaChiave(
        database, QStringLiteral("UPDATE LISTCLI SET COD_ALT = ?, ULTVAR = ?, PREZZOIE = ?, PREZZOIC = ?, "
                                 "DIVISA = ?, SCONTO1 = ?, SCONTO2 = ? WHERE COD_ART = ? AND LISTINO = ? "
                                 "AND ID_FOR = ? AND COD_PER = 0"));
    // Runs on Database4, the only statement here that is not on the connection of the import's
    // transaction.
    Istruzione eanCatalogo(*Dati->Database4,
                           QStringLiteral("SELECT EAN FROM EANCODE WHERE CODICE = ? AND IDVENDOR = ?"));
    // "+ 0" above keeps the optimiser on the code's index: the supplier's and the promotion's
    // indexes hold thousands of equal keys, and walking them for every product made the import
    // quadratic.
    QHash<QString, Fornitore> fornitori;

    // A sale row of the article: appended, or written over the first normal row of the list
    // that `corrisponde` accepts (no row is written over when it is empty), or under the advanced
    // price lists over the row with its key.
    const auto vendita = [&](int listino, double prezzo, const QString &idFor, double sc1, double sc2,
                             const std::function<bool(const QString &)> &corrisponde) {
        // The order matches the first five placeholders of aggiornaVendita; currency and CATALOGO
        // are appended to it there. That update leaves the discounts of the row as they were.
        const QVariantList valori{codAltCorrente, idFor, oggi, Importo(prezzo), Importo(prezzo * k)};
        if (!avanzata && corrisponde) {
            QSqlQuery &righe = venditaNormale.Esegui({codArtScelto, listino});
            QVariant catalogo;
            // Stops at the first row accepted, in the order of COD_ALT, and the query is finished
            // before the row it found is updated.
            while (!catalogo.isValid() && db::Avanti(righe))
                if (corrisponde(righe.value(1).toString())) catalogo = righe.value(0);
            righe.finish();
            if (catalogo.isValid()) {
                aggiornaVendita.Esegui(valori + QVariantList{corrente.divisa, catalogo});
                return;
            }
        }
        // Tries the update first and inserts only when it changed no row, so the key of LISTCLI is
        // not violated by a second product of the article.
        if (avanzata && aggiornaChiave
                                .Esegui({codAltCorrente, oggi, Importo(prezzo), Importo(prezzo * k),
                                         corrente.divisa, sc1, sc2, codArtScelto, listino, idFor})
                                .numRowsAffected() > 0)
            return;
        nuovaVendita.Esegui({codArtScelto, codAltCorrente, listino, idFor, oggi, Importo(prezzo),
                             Importo(prezzo * k), corrente.divisa, sc1, sc2});
    };

    for (const ProdottoCatalogo &p : righe) {
        // Each supplier is looked up once per import. One that is not found is cached too, with
        // the defaults of Fornitore.
        if (!fornitori.contains(p.idVendor)) {
            Fornitore f;
            QSqlQuery &riga = fornitore.Esegui({p.idVendor});
            if (db::Avanti(riga)) f = {riga.value(0), ListinoFornitore(riga.value(1))};
            riga.finish();
            fornitori.insert(p.idVendor, f);
        }
        // The reference points into the hash, so nothing may be inserted into `fornitori` before
        // this pass of the loop ends.
        const Fornitore &f = fornitori[p.idVendor];
        const int L = f.listino;

        // The supplier's code is already on file: the row only becomes the current one. The
        // product's EAN codes and sale prices are skipped with it.
        if (const auto esistente = codiceFornitore.Valore({p.codice, f.codCli})) {
            codAltCorrente = esistente->toInt();
            continue;
        }
        // Price, discounts and DATAVAL follow this one flag. Outside an offer DATAVAL is stored as
        // a null date, even if the catalogue holds an expired one.
        const bool offerta = OffertaInCorso(p.dataVal, oggi);
        const double prezzoIE = offerta ? p.offerta : p.listino;
        codAltCorrente = Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
        nuovoCodice.Esegui(
            {codAltCorrente, p.codice, f.codCli, codArtScelto,
             p.lottoMin.isNull() ? QVariant(1.0) : p.lottoMin, Importo(prezzoIE), Importo(prezzoIE * k),
             offerta ? p.sc1Off : p.sc1Acq, offerta ? p.sc2Off : p.sc2Acq,
             offerta ? QVariant(p.dataVal) : QVariant(QMetaType::fromType<QDate>()), p.divisa, oggi,
             TDati::EanCheck(p.codice) ? QStringLiteral("EAN") : QStringLiteral("<Standard>"),
             QStringLiteral("Manuale")});

        // The codes are collected first, so the catalogue query is finished before the main
        // connection is searched and written to.
        QSqlQuery &eans = eanCatalogo.Esegui({p.codice, p.idVendor});
        QStringList codiciEan;
        while (db::Avanti(eans))
            codiciEan << eans.value(0).toString();
        eans.finish();
        for (const QString &ean : codiciEan) {
            // Also skips an EAN equal to the product code, since that row was inserted just above
            // in the same transaction, and an EAN listed twice.
            if (codiceEsiste.Valore({ean})) continue;
            // The number moves on with each EAN row, so the sale rows below carry the last code
            // row inserted, not necessarily the supplier's.
            codAltCorrente = Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
            nuovoCodice.Esegui({codAltCorrente, ean, QVariant(QMetaType::fromType<int>()), codArtScelto, 1.0,
                                0.0, 0.0, 0.0, 0.0, QVariant(QMetaType::fromType<QDate>()), p.divisa, oggi,
                                QStringLiteral("EAN"), QStringLiteral("POS")});
        }

        const auto normale = [](const QString &) { return true; };
        if (!blindato) {
            const std::function<bool(const QString &)> regola =
                aggiornaListino ? std::function<bool(const QString &)>(normale) : nullptr;
            // Without AggiornaListino an existing normal row stays as it is: nothing is written.
            const auto listini = {std::pair{1, p.pubblico}, std::pair{2, p.tecnico}};
            // Take two new products of a new article with public prices 10 and 12, without
            // advanced lists: with AggiornaListino the second overwrites the first and list 1 ends
            // at 12; without it the row of the first stays and list 1 ends at 10.
            for (const auto &[listino, prezzo] : listini) {
                // Missing prices are read as 0, so this keeps them from becoming sale rows at no
                // price.
                if (prezzo <= 0) continue;
                if (!avanzata && !aggiornaListino &&
                    venditaNormale.Valore({codArtScelto, listino}).has_value())
                    continue;
                vendita(listino, prezzo, QString(), 0, 0, regola);
            }
        }
        if (p.prezzo > 0) {
            // CollegaListini decides the link of the sale row. "S" overwrites a row with this code
            // or with no code, "N" overwrites the first row of the list and stores no code, and
            // another value accepts no row, so without advanced lists a new one is added.
            const QString idFor = collegaListini == QStringLiteral("N") ? QString() : p.codice;
            std::function<bool(const QString &)> corrisponde;
            if (collegaListini == QStringLiteral("S"))
                corrisponde = [&p](const QString &id) { return id == p.codice || id.isEmpty(); };
            else if (collegaListini == QStringLiteral("N"))
                corrisponde = normale;
            else
                corrisponde = [](const QString &) { return false; };
            vendita(L, p.prezzo, idFor, avanzata ? p.sc1List : 0, avanzata ? p.sc2List : 0, corrisponde);
        }
    }
    // Hands back the last code row reached, so after several products the choice is that of the
    // last one in the list.
    if (codAltCorrente != 0) codAltScelto = codAltCorrente;
}

} // namespace masterdata
