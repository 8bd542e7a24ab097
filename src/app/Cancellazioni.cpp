/*
 * Decides what happens to the rows that name a record about to be deleted. Costruisci builds a
 * static map, one entry per deletable table, whose references carry an action: refuse, delete with
 * the parent, set to NULL, or none because the column holds another key. InstallaControllo hooks a
 * dataset's delete; the key goes through MessaggioRifiuto, which asks Impedimenti for blocking
 * rows, and then PrimaDiEliminare repeats the check and changes the dependants. Refusals are
 * settled before the first change, and dependants before the record itself. A table absent from
 * the map is not checked.
 */
#include "app/Cancellazioni.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

namespace app::cancellazioni {

// A message of this kind takes the place of the list of uses: MessaggioRifiuto returns the first
// one whose reference blocks the delete. This one reaches customers and suppliers through Partita.
const QString kMovimentazioni =
    QStringLiteral("Impossibile cancellare il nominativo perchè esistono movimentazioni.");
const QString kMovimentiAgente =
    QStringLiteral("Impossibile cancellare l'agente. Esistono movimenti collegati.");
const QString kMovimentiArticolo =
    QStringLiteral("Impossibile cancellare questo codice. Esistono movimenti collegati.");

namespace {

using A = Azione;

// A journal line, a template line or a due date names a partner or a sub-account by a number
// whose meaning its ledger gives.
QString SottoMastri(const char *fonte)
{
    // Without this clause customer 12 and supplier 12 would be confused, since both appear as
    // COD_SUB 12; the ledger in COD_MAS tells them apart. The table queried must have a COD_MAS
    // column of its own.
    return QStringLiteral("COD_MAS IN (SELECT COD_MAS FROM MASTRI WHERE FONTE = '%1')")
        .arg(QLatin1String(fonte));
}
// For tables whose ledger is reached through the journal: SERIEPRIMA leads to the PRIMANOTA rows,
// and one of these under a ledger of the given FONTE is enough. The outer table's name ties the
// subquery to the row being tested; a bare SERIEPRIMA could resolve to the journal's own column.
QString DaPrimanota(const char *tabella, const char *fonte)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM PRIMANOTA P JOIN MASTRI M ON M.COD_MAS = P.COD_MAS "
                          "WHERE P.SERIEPRIMA = %1.SERIEPRIMA AND M.FONTE = '%2')")
        .arg(QLatin1String(tabella), QLatin1String(fonte));
}

// These descriptions are shown to the user and also serve as keys: Impedimenti drops repeats by
// comparing them, and MessaggioRifiuto finds the reference of a message through them. Two uses
// that should count as one need the same spelling.
const QString kImpostazioni = QStringLiteral("impostazioni");
const QString kDocumenti = QStringLiteral("documenti");
const QString kPrimanota = QStringLiteral("movimenti di primanota");
const QString kModelliPrimanota = QStringLiteral("modelli primanota");
const QString kScadenze = QStringLiteral("scadenze");
const QString kCrediti = QStringLiteral("crediti usati");
const QString kArticoli = QStringLiteral("articoli");
const QString kMagazzino = QStringLiteral("movimenti di magazzino");
const QString kModelli = QStringLiteral("modelli documento");
const QString kVariazioni = QStringLiteral("variazioni da trasmettere");

// The partner's own rows of the journal, due dates and templates, under its registry's ledgers.
std::vector<Riferimento> Partita(const char *fonte, const QString &messaggio)
{
    // DETTPRIMA gets no message even when one is passed: a partner named by templates alone is
    // refused with the general text, which ends "È usato da: modelli primanota."
    return {
        {QStringLiteral("PRIMANOTA"), QStringLiteral("COD_SUB"), A::Rifiuta, SottoMastri(fonte), kPrimanota,
         messaggio},
        {QStringLiteral("DETTPRIMA"),
         QStringLiteral("COD_SUB"),
         A::Rifiuta,
         SottoMastri(fonte),
         kModelliPrimanota,
         {}},
        {QStringLiteral("SCADENZE"), QStringLiteral("CONTO"), A::Rifiuta, DaPrimanota("SCADENZE", fonte),
         kScadenze, messaggio},
        {QStringLiteral("CREDITIUSATI"), QStringLiteral("CONTO"), A::Rifiuta,
         DaPrimanota("CREDITIUSATI", fonte), kCrediti, messaggio},
    };
}

// The left list is taken by value because it is extended and returned. Its references stay in
// front, and MessaggioRifiuto searches in this order, so a message from Partita is considered
// before those that follow.
std::vector<Riferimento> operator+(std::vector<Riferimento> a, const std::vector<Riferimento> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Records that a column with a name this key uses elsewhere holds something different in this
// table. Neither Impedimenti nor PrimaDiEliminare acts on AltraChiave, so the entry causes no
// query; it tells a reader not to treat the column as a reference.
Riferimento Altra(const char *tabella, const char *colonna)
{
    return {QLatin1String(tabella), QLatin1String(colonna), A::AltraChiave, {}, {}, {}};
}
// A plain refusal: any row whose column equals the key blocks the delete, with no message of its
// own. It fits columns with a single meaning; where a number may belong to several registries, a
// condition is needed, as in Partita.
Riferimento Usato(const char *tabella, const char *colonna, const QString &descrizione)
{
    return {QLatin1String(tabella), QLatin1String(colonna), A::Rifiuta, {}, descrizione, {}};
}

// The order of references fixes the order of the uses in the message and that of the changes made
// by PrimaDiEliminare. A new column that stores one of these keys needs a reference here, or the
// rows that name a deleted record would go unnoticed.
std::vector<Cancellabile> Costruisci()
{
    std::vector<Cancellabile> mappa;
    // ECCEZIONI keeps customers and suppliers in the same COD_CLI, so its condition is what saves
    // supplier 12's exceptions when customer 12 is deleted. CIRCOLARITA in FORNITORI names a
    // customer and is cleared, so the supplier row stays; in CLIENTI the same column names a
    // supplier, hence its entry as another key.
    mappa.push_back(
        {QStringLiteral("CLIENTI"),
         QStringLiteral("COD_CLI"),
         QStringLiteral("il cliente"),
         {QStringLiteral("COD_CLI"), QStringLiteral("COD_SUB"), QStringLiteral("CONTO"),
          QStringLiteral("CLIENTEINTERNO"), QStringLiteral("OPERATORE"), QStringLiteral("CIRCOLARITA")},
         Partita("Clienti", kMovimentazioni) +
             std::vector<Riferimento>{
                 {QStringLiteral("DESTINAZIONI"), QStringLiteral("COD_CLI"), A::Porta, {}, {}, {}},
                 {QStringLiteral("CODITTE"), QStringLiteral("COD_CLI"), A::Porta, {}, {}, {}},
                 // The sender's key a customer received without a code is found again by.
                 {QStringLiteral("CLIENTI_RICEVUTI"), QStringLiteral("COD_CLI"), A::Porta, {}, {}, {}},
                 {QStringLiteral("ECCEZIONI"),
                  QStringLiteral("COD_CLI"),
                  A::Porta,
                  QStringLiteral("SOGGETTO = 'Clienti'"),
                  {},
                  {}},
                 Usato("SCHEDE", "COD_CLI", QStringLiteral("schede di assistenza")),
                 Usato("PREFERITI", "CLIENTEINTERNO", QStringLiteral("profili")),
                 // An internal customer is the operator of the till documents.
                 Usato("FATTURE", "OPERATORE", kDocumenti),
                 // The supplier a customer is also, and back.
                 {QStringLiteral("FORNITORI"), QStringLiteral("CIRCOLARITA"), A::Azzera, {}, {}, {}},
                 Altra("CLIENTI", "CIRCOLARITA"),
                 Altra("AGENTI", "CIRCOLARITA"),
                 // The settings' switch of the operator's entry.
                 Altra("PUNTATORI", "OPERATORE"),
                 Altra("PROVVIGIONI", "COD_SUB"),
                 Altra("AGENTI", "COD_CLI"),
                 Altra("FORNITORI", "COD_CLI"),
                 Altra("PERSONALE", "COD_CLI"),
                 Altra("PRESENZE", "COD_CLI"),
                 Altra("SOTTOCONTI", "COD_SUB"),
             }});
    // Mirrors the customer's entry: here CLIENTI.CIRCOLARITA is the one to clear. CODITTE stands
    // twice because its columns differ: FORNITORE names the supplier and takes the row away,
    // COD_CLI names a customer. LISTFOR rows refuse the delete, so the supplier's article codes
    // have to go first. A column that is cleared must accept NULL.
    mappa.push_back(
        {QStringLiteral("FORNITORI"),
         QStringLiteral("COD_CLI"),
         QStringLiteral("il fornitore"),
         {QStringLiteral("COD_FOR"), QStringLiteral("FORNITORE"), QStringLiteral("COD_CLI"),
          QStringLiteral("COD_SUB"), QStringLiteral("CONTO"), QStringLiteral("VETTORE"),
          QStringLiteral("CIRCOLARITA")},
         Partita("Fornitori", kMovimentazioni) +
             std::vector<Riferimento>{
                 {QStringLiteral("ECCEZIONI"),
                  QStringLiteral("COD_CLI"),
                  A::Porta,
                  QStringLiteral("SOGGETTO = 'Fornitori'"),
                  {},
                  {}},
                 // The supplier's codes of articles carry the articles' stock and documents.
                 Usato("LISTFOR", "COD_FOR", QStringLiteral("codici articolo")),
                 Usato("CONDIZIONI", "COD_FOR", QStringLiteral("condizioni speciali")),
                 Usato("SEGNALAZIONI", "FORNITORE", QStringLiteral("segnalazioni articoli da ordinare")),
                 {QStringLiteral("CODITTE"), QStringLiteral("FORNITORE"), A::Porta, {}, {}, {}},
                 {QStringLiteral("EDITORI"), QStringLiteral("COD_FOR"), A::Azzera, {}, {}, {}},
                 // A carrier: the documents it carried keep it; a subject's usual carrier goes.
                 Usato("FATTURE", "VETTORE", kDocumenti),
                 {QStringLiteral("CLIENTI"), QStringLiteral("VETTORE"), A::Azzera, {}, {}, {}},
                 {QStringLiteral("FORNITORI"), QStringLiteral("VETTORE"), A::Azzera, {}, {}, {}},
                 {QStringLiteral("CLIENTI"), QStringLiteral("CIRCOLARITA"), A::Azzera, {}, {}, {}},
                 Altra("FORNITORI", "CIRCOLARITA"),
                 Altra("AGENTI", "CIRCOLARITA"),
                 // The service centre's accounting code as a supplier, a text of its own.
                 Altra("ASSISTENZE", "FORNITORE"),
                 Altra("PROVVIGIONI", "COD_SUB"),
                 Altra("CLIENTI_RICEVUTI", "COD_CLI"),
                 Altra("CLIENTI", "COD_CLI"),
                 Altra("AGENTI", "COD_CLI"),
                 Altra("DESTINAZIONI", "COD_CLI"),
                 Altra("CODITTE", "COD_CLI"),
                 Altra("SCHEDE", "COD_CLI"),
                 Altra("PERSONALE", "COD_CLI"),
                 Altra("PRESENZE", "COD_CLI"),
                 Altra("SOTTOCONTI", "COD_SUB"),
             }});
    // PROVVIGIONI.COD_SUB is matched without a ledger condition, as it holds agents; customers,
    // suppliers and sub-accounts mark the same column as another key. AGENTI.COD_AREA refers back
    // to the same table: agents that name the deleted one there stay, with the column set to NULL.
    mappa.push_back(
        {QStringLiteral("AGENTI"),
         QStringLiteral("COD_CLI"),
         QStringLiteral("l'agente"),
         {QStringLiteral("COD_AGE"), QStringLiteral("AGENTE"), QStringLiteral("COD_AREA"),
          QStringLiteral("COD_SUB"), QStringLiteral("CONTO")},
         Partita("Agenti", kMovimentiAgente) +
             std::vector<Riferimento>{
                 {QStringLiteral("PROVVIGIONI"),
                  QStringLiteral("COD_SUB"),
                  A::Rifiuta,
                  {},
                  QStringLiteral("provvigioni"),
                  kMovimentiAgente},
                 {QStringLiteral("FATTURE"),
                  QStringLiteral("AGENTE"),
                  A::Rifiuta,
                  {},
                  kDocumenti,
                  kMovimentiAgente},
                 // A customer or delivery point keeps no agent that is gone.
                 {QStringLiteral("CLIENTI"), QStringLiteral("COD_AGE"), A::Azzera, {}, {}, {}},
                 {QStringLiteral("FORNITORI"), QStringLiteral("COD_AGE"), A::Azzera, {}, {}, {}},
                 {QStringLiteral("DESTINAZIONI"), QStringLiteral("COD_AGE"), A::Azzera, {}, {}, {}},
                 {QStringLiteral("AGENTI"), QStringLiteral("COD_AREA"), A::Azzera, {}, {}, {}},
                 // The settings' COD_AGE is the VAT code of exempt documents.
                 Altra("PUNTATORI", "COD_AGE"),
                 Altra("SOTTOCONTI", "COD_SUB"),
             }});
    // Every reference refuses, so nothing is deleted or cleared along with a ledger, and its
    // sub-accounts have to be removed first. Five columns of PUNTATORI share one description and
    // show as a single "impostazioni".
    mappa.push_back(
        {QStringLiteral("MASTRI"),
         QStringLiteral("COD_MAS"),
         QStringLiteral("il mastro"),
         {QStringLiteral("COD_MAS"), QStringLiteral("CONTO_DISP"), QStringLiteral("CONTO_CORRENTE"),
          QStringLiteral("CONTO_DEFAULT"), QStringLiteral("MASTROEFFETTI"),
          QStringLiteral("MASTROIVASOSPENSIONE"), QStringLiteral("MASTROIVADESTINAZIONE")},
         {
             Usato("SOTTOCONTI", "COD_MAS", QStringLiteral("sottoconti")),
             Usato("PRIMANOTA", "COD_MAS", kPrimanota),
             Usato("DETTPRIMA", "COD_MAS", kModelliPrimanota),
             Usato("FATTURE", "MASTROIVADESTINAZIONE", kDocumenti),
             Usato("PUNTATORI", "CONTO_DISP", kImpostazioni),
             Usato("PUNTATORI", "CONTO_CORRENTE", kImpostazioni),
             Usato("PUNTATORI", "CONTO_DEFAULT", kImpostazioni),
             Usato("PUNTATORI", "MASTROEFFETTI", kImpostazioni),
             Usato("PUNTATORI", "MASTROIVASOSPENSIONE", kImpostazioni),
         }});
    // A sub-account shares the journal columns with the partners, so it goes through Partita under
    // the ledgers of FONTE 'Sottoconti'. Three columns of MODREG and four of REPARTI can name it;
    // each needs its own query, yet they show as one "modelli di registrazione" and one "reparti".
    mappa.push_back(
        {QStringLiteral("SOTTOCONTI"),
         QStringLiteral("COD_SUB"),
         QStringLiteral("il sottoconto"),
         {QStringLiteral("COD_SUB"), QStringLiteral("SOTTO_DISP"), QStringLiteral("DISP_NOTA"),
          QStringLiteral("ACQ_IVA"), QStringLiteral("VEND_IVA"), QStringLiteral("ACQ_NOTA"),
          QStringLiteral("VEND_NOTA"), QStringLiteral("SOTTOCONTOCAUZIONI"),
          QStringLiteral("SOTTOCONTOIVASOSPENSIONE"), QStringLiteral("SOTTOCONTOSPESE"),
          QStringLiteral("SOTTOCONTOIVADESTINAZIONE"), QStringLiteral("SOTTOCONTOVOCE1"),
          QStringLiteral("SOTTOCONTOVOCE2"), QStringLiteral("SOTTOCONTOVOCE3"), QStringLiteral("CONTO")},
         Partita("Sottoconti", {}) +
             std::vector<Riferimento>{
                 Usato("MODREG", "SOTTOCONTOVOCE1", QStringLiteral("modelli di registrazione")),
                 Usato("MODREG", "SOTTOCONTOVOCE2", QStringLiteral("modelli di registrazione")),
                 Usato("MODREG", "SOTTOCONTOVOCE3", QStringLiteral("modelli di registrazione")),
                 Usato("PAGAMENTI", "DISP_NOTA", QStringLiteral("causali di pagamento")),
                 Usato("REPARTI", "ACQ_IVA", QStringLiteral("reparti")),
                 Usato("REPARTI", "VEND_IVA", QStringLiteral("reparti")),
                 Usato("REPARTI", "ACQ_NOTA", QStringLiteral("reparti")),
                 Usato("REPARTI", "VEND_NOTA", QStringLiteral("reparti")),
                 Usato("FATTURE", "SOTTOCONTOIVADESTINAZIONE", kDocumenti),
                 Usato("PUNTATORI", "SOTTO_DISP", kImpostazioni),
                 Usato("PUNTATORI", "SOTTOCONTOCAUZIONI", kImpostazioni),
                 Usato("PUNTATORI", "SOTTOCONTOIVASOSPENSIONE", kImpostazioni),
                 Usato("PUNTATORI", "SOTTOCONTOSPESE", kImpostazioni),
                 Altra("PROVVIGIONI", "COD_SUB"),
             }});
    // COD_AGE changes meaning by table: in PUNTATORI it is a VAT code and blocks the delete, in
    // CLIENTI, FORNITORI and DESTINAZIONI it is an agent and is left alone. The entry for AGENTI
    // holds the opposite pairing, so the two have to be changed together.
    mappa.push_back({QStringLiteral("IVA"),
                     QStringLiteral("COD_IVA"),
                     QStringLiteral("il codice Iva"),
                     {QStringLiteral("COD_IVA"), QStringLiteral("IVASPESA1"), QStringLiteral("IVASPESA2"),
                      QStringLiteral("IVASPESA3"), QStringLiteral("IVASPESE1"), QStringLiteral("IVASPESE2"),
                      QStringLiteral("IVASPESE3"), QStringLiteral("ALIQUOTAPRESTAZIONE"),
                      QStringLiteral("ALIQUOTACAUZIONI"), QStringLiteral("ALIQUOTAIVARAEE"),
                      QStringLiteral("ALIQUOTAIVASTANDARD"), QStringLiteral("COD_AGE")},
                     {
                         Usato("CLIENTI", "COD_IVA", QStringLiteral("clienti")),
                         Usato("ERARIO", "COD_IVA", QStringLiteral("registri Iva")),
                         Usato("MAGAZZINO", "COD_IVA", QStringLiteral("movimenti di magazzino")),
                         Usato("REPARTI", "COD_IVA", QStringLiteral("reparti")),
                         Usato("FATTURE", "IVASPESA1", kDocumenti),
                         Usato("FATTURE", "IVASPESA2", kDocumenti),
                         Usato("FATTURE", "IVASPESA3", kDocumenti),
                         Usato("FATTURE", "ALIQUOTAPRESTAZIONE", kDocumenti),
                         Usato("MODELLI", "IVASPESE1", QStringLiteral("modelli documento")),
                         Usato("MODELLI", "IVASPESE2", QStringLiteral("modelli documento")),
                         Usato("MODELLI", "IVASPESE3", QStringLiteral("modelli documento")),
                         Usato("PUNTATORI", "COD_AGE", kImpostazioni),
                         Usato("PUNTATORI", "ALIQUOTACAUZIONI", kImpostazioni),
                         Usato("PUNTATORI", "ALIQUOTAIVARAEE", kImpostazioni),
                         Usato("PREFERITI", "ALIQUOTAIVASTANDARD", QStringLiteral("profili")),
                         Altra("CLIENTI", "COD_AGE"),
                         Altra("FORNITORI", "COD_AGE"),
                         Altra("DESTINAZIONI", "COD_AGE"),
                     }});
    // PAGAMENTO is this key in FATTURE and PUNTATORI but a text in PAGAMENTI itself, so the column
    // name alone does not settle whether it is a reference.
    mappa.push_back({QStringLiteral("PAGAMENTI"),
                     QStringLiteral("COD_PAG"),
                     QStringLiteral("la causale di pagamento"),
                     {QStringLiteral("COD_PAG"), QStringLiteral("PAGAMENTO"),
                      QStringLiteral("PAGAMENTOCONTRASSEGNO"), QStringLiteral("TIPOPAGAMENTO")},
                     {
                         Usato("CLIENTI", "COD_PAG", QStringLiteral("clienti")),
                         Usato("FORNITORI", "COD_PAG", QStringLiteral("fornitori")),
                         Usato("FATTURE", "PAGAMENTO", kDocumenti),
                         Usato("FATTURE", "PAGAMENTOCONTRASSEGNO", kDocumenti),
                         Usato("CONDIZIONI", "TIPOPAGAMENTO", QStringLiteral("condizioni speciali")),
                         Usato("PUNTATORI", "PAGAMENTO", kImpostazioni),
                         // Its own description.
                         Altra("PAGAMENTI", "PAGAMENTO"),
                     }});
    // No reference refuses, and the DETTPRIMA lines go before the template. Those lines are also
    // what Partita looks at, so removing a template may free a partner or sub-account that was
    // held only by it.
    mappa.push_back({QStringLiteral("MODPRIMA"),
                     QStringLiteral("COD_SCHEMA"),
                     QStringLiteral("il modello"),
                     {QStringLiteral("COD_SCHEMA")},
                     {
                         {QStringLiteral("DETTPRIMA"), QStringLiteral("COD_SCHEMA"), A::Porta, {}, {}, {}},
                         // The counter the next template's number is taken from.
                         Altra("PUNTATORI", "COD_SCHEMA"),
                     }});
    // A document model is named by the documents made on it and by the settings and profiles that
    // choose it; a model no one uses may go.
    mappa.push_back({QStringLiteral("MODELLI"),
                     QStringLiteral("CODICE"),
                     QStringLiteral("il modello documento"),
                     {QStringLiteral("DOCUMENTO"), QStringLiteral("MOD_PREF"), QStringLiteral("MODELLOORD"),
                      QStringLiteral("MODELLOIMP"), QStringLiteral("MODELLOPREVENTIVO"),
                      QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("MODELLORICAMBI"),
                      QStringLiteral("MODELLOPRODUZIONE"), QStringLiteral("GRUPPODOCUMENTO"),
                      QStringLiteral("MODELLOVENDITE"), QStringLiteral("MODELLOVENDITEBIL")},
                     {
                         Usato("FATTURE", "DOCUMENTO", kDocumenti),
                         Usato("NUMERIDOCUMENTO", "DOCUMENTO", kDocumenti),
                         Usato("PUNTATORI", "MODELLOORD", kImpostazioni),
                         Usato("PUNTATORI", "MODELLOIMP", kImpostazioni),
                         Usato("PUNTATORI", "MODELLOPREVENTIVO", kImpostazioni),
                         Usato("PUNTATORI", "MODELLOCOMMESSA", kImpostazioni),
                         Usato("PUNTATORI", "MODELLORICAMBI", kImpostazioni),
                         Usato("PUNTATORI", "MODELLOPRODUZIONE", kImpostazioni),
                         Usato("PUNTATORI", "GRUPPODOCUMENTO", kImpostazioni),
                         Usato("PREFERITI", "MOD_PREF", QStringLiteral("profili")),
                         Usato("PREFERITI", "MODELLOVENDITE", QStringLiteral("profili")),
                         Usato("PREFERITI", "MODELLOVENDITEBIL", QStringLiteral("profili")),
                         // The kind of document a registration template is for.
                         Altra("MODREG", "DOCUMENTO"),
                     }});
    // --- Code tables -------------------------------------------------------------------------
    mappa.push_back({QStringLiteral("MISURE"),
                     QStringLiteral("COD_MIS"),
                     QStringLiteral("l'unità di misura"),
                     {QStringLiteral("COD_MIS")},
                     {Usato("ARTICOLI", "COD_MIS", kArticoli)}});
    mappa.push_back({QStringLiteral("IMBALLI"),
                     QStringLiteral("COD_IMB"),
                     QStringLiteral("il codice imballo"),
                     {QStringLiteral("COD_IMB")},
                     {Usato("ARTICOLI", "COD_IMB", kArticoli)}});
    // Customers and suppliers have different descriptions, so a class used by both is refused with
    // "clienti, fornitori", in the order of the references.
    mappa.push_back({QStringLiteral("POSIZIONI"),
                     QStringLiteral("COD_POS"),
                     QStringLiteral("la classe"),
                     {QStringLiteral("COD_POS")},
                     {Usato("CLIENTI", "COD_POS", QStringLiteral("clienti")),
                      Usato("FORNITORI", "COD_POS", QStringLiteral("fornitori"))}});
    mappa.push_back({QStringLiteral("RAEE"),
                     QStringLiteral("COD_ECR"),
                     QStringLiteral("l'eco contributo"),
                     {QStringLiteral("COD_ECR")},
                     {Usato("ARTICOLI", "COD_ECR", kArticoli)}});
    // Three tables can hold a period back. LISTCLI and PROMOTER rows also go with their article,
    // so deleting an article may release the period.
    mappa.push_back({QStringLiteral("CALENDARI"),
                     QStringLiteral("COD_PER"),
                     QStringLiteral("il periodo promozionale"),
                     {QStringLiteral("COD_PER")},
                     {Usato("CONDIZIONI", "COD_PER", QStringLiteral("condizioni speciali")),
                      Usato("LISTCLI", "COD_PER", QStringLiteral("listini")),
                      Usato("PROMOTER", "COD_PER", QStringLiteral("promozioni"))}});
    mappa.push_back({QStringLiteral("TARIFFE"),
                     QStringLiteral("COD_TAR"),
                     QStringLiteral("la tariffa"),
                     {QStringLiteral("COD_TAR")},
                     {Usato("PERSONALE", "COD_TAR", QStringLiteral("personale")),
                      Usato("PRESENZE", "COD_TAR", QStringLiteral("presenze"))}});
    // The reference list is empty: Impedimenti has nothing to query and PrimaDiEliminare nothing
    // to change, so the delete goes straight on. Trova still finds the table, unlike one that is
    // not mapped.
    mappa.push_back({QStringLiteral("LAVORI"),
                     QStringLiteral("ID_LAV"),
                     QStringLiteral("il lavoro"),
                     {QStringLiteral("ID_LAV")},
                     {}});
    // COD_CLI is the key column of CLIENTI, FORNITORI, AGENTI and PERSONALE alike, so the name
    // alone does not tell which registry a row refers to. Among the tables listed here PRESENZE is
    // the one that stores a staff member, and customers and suppliers mark its column as another
    // key.
    mappa.push_back({QStringLiteral("PERSONALE"),
                     QStringLiteral("COD_CLI"),
                     QStringLiteral("il dipendente"),
                     {QStringLiteral("COD_CLI")},
                     {
                         Usato("PRESENZE", "COD_CLI", QStringLiteral("presenze")),
                         Altra("CLIENTI_RICEVUTI", "COD_CLI"),
                         Altra("CLIENTI", "COD_CLI"),
                         Altra("FORNITORI", "COD_CLI"),
                         Altra("AGENTI", "COD_CLI"),
                         Altra("DESTINAZIONI", "COD_CLI"),
                         Altra("CODITTE", "COD_CLI"),
                         Altra("ECCEZIONI", "COD_CLI"),
                         Altra("SCHEDE", "COD_CLI"),
                     }});
    // ECCEZIONI is matched here by COD_REP without the SOGGETTO condition, so the exceptions on a
    // department go for customers and suppliers alike. They are removed only after the other uses,
    // from articles to settings, have been found absent.
    mappa.push_back({QStringLiteral("REPARTI"),
                     QStringLiteral("COD_REP"),
                     QStringLiteral("il reparto"),
                     {QStringLiteral("COD_REP"), QStringLiteral("REPARTO"), QStringLiteral("REPARTOLIBRI")},
                     {
                         Usato("ARTICOLI", "COD_REP", kArticoli),
                         Usato("CONDIZIONI", "COD_REP", QStringLiteral("condizioni speciali")),
                         Usato("MAGAZZINO", "COD_REP", kMagazzino),
                         Usato("PERSONALE", "COD_REP", QStringLiteral("personale")),
                         Usato("PRESENZE", "COD_REP", QStringLiteral("presenze")),
                         Usato("VARIAZIONI", "REPARTO", kVariazioni),
                         Usato("PUNTATORI", "REPARTOLIBRI", kImpostazioni),
                         // A department's exceptions and sub-families only describe it.
                         {QStringLiteral("ECCEZIONI"), QStringLiteral("COD_REP"), A::Porta, {}, {}, {}},
                         {QStringLiteral("SUBFAMIGLIE"), QStringLiteral("COD_REP"), A::Porta, {}, {}, {}},
                         // The till's own department number of a VAT code.
                         Altra("IVA", "REPARTO"),
                     }});
    // MAGAZZINO is a table name and a column name at once. In the table MAGAZZINO and in DETTASS
    // the column holds the depot's key; in DEPOSITI it does not, so that one is excluded. REGISTRO
    // is reported as "movimenti di primanota", the description it shares with the journal.
    mappa.push_back({QStringLiteral("DEPOSITI"),
                     QStringLiteral("NUM_MAG"),
                     QStringLiteral("il deposito"),
                     {QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"), QStringLiteral("DEPOSITO"),
                      QStringLiteral("MAGRIF"), QStringLiteral("COD_MAG")},
                     {
                         Usato("FATTURE", "NUM_MAG", kDocumenti),
                         Usato("REGISTRO", "NUM_MAG", kPrimanota),
                         Usato("MAGAZZINO", "MAGAZZINO", kMagazzino),
                         Usato("GIACENZE", "DEPOSITO", QStringLiteral("giacenze")),
                         Usato("STORICO", "DEPOSITO", QStringLiteral("storico")),
                         Usato("PROMOTER", "NUM_MAG", QStringLiteral("promozioni")),
                         Usato("DETTASS", "MAGAZZINO", QStringLiteral("assistenze")),
                         Usato("CLIENTI", "COD_MAG", QStringLiteral("clienti")),
                         Usato("FORNITORI", "COD_MAG", QStringLiteral("fornitori")),
                         Usato("PUNTATORI", "MAGRIF", kImpostazioni),
                         // The depot's own code, a text.
                         Altra("DEPOSITI", "MAGAZZINO"),
                     }});
    // CAUSALE holds this key in MODELLI and something else in CODMAG itself. CAUSALEINV and
    // CAUSALEINV2 are queried apart but reported once.
    mappa.push_back({QStringLiteral("CODMAG"),
                     QStringLiteral("ID_MAG"),
                     QStringLiteral("la causale di magazzino"),
                     {QStringLiteral("ID_MAG"), QStringLiteral("CAUSALE"), QStringLiteral("CAUSALEINV"),
                      QStringLiteral("CAUSALEINV2")},
                     {
                         Usato("MAGAZZINO", "ID_MAG", kMagazzino),
                         Usato("MODELLI", "CAUSALE", kModelli),
                         Usato("PUNTATORI", "CAUSALEINV", kImpostazioni),
                         Usato("PUNTATORI", "CAUSALEINV2", kImpostazioni),
                         // The kind of movement a causale is ("Vendita").
                         Altra("CODMAG", "CAUSALE"),
                     }});
    // Nothing here refuses. Conditions themselves hold back suppliers, payment terms, departments,
    // periods and currencies, so removing one can make those deletable.
    mappa.push_back(
        {QStringLiteral("CONDIZIONI"),
         QStringLiteral("CONVENZIONE"),
         QStringLiteral("la condizione di vendita"),
         {QStringLiteral("CONVENZIONE")},
         {
             // Its levels only describe it.
             {QStringLiteral("MULTILIVELLO"), QStringLiteral("CONVENZIONE"), A::Porta, {}, {}, {}},
         }});
    // The same table can weigh differently by parent: a BOARD row refuses the delete of a finished
    // product through MODELLO, while under ARTICOLI it goes with the article through COD_ART.
    mappa.push_back({QStringLiteral("PRODFINITI"),
                     QStringLiteral("MODELLO"),
                     QStringLiteral("il prodotto finito"),
                     {QStringLiteral("MODELLO")},
                     {
                         Usato("BOARD", "MODELLO", QStringLiteral("schede circuito")),
                         // Its lines only describe it.
                         {QStringLiteral("DETTPROD"), QStringLiteral("MODELLO"), A::Porta, {}, {}, {}},
                     }});
    // The centre's key is CODICE in its own table and in DETTASS but COD_ASS in SCHEDE. DETTASS
    // lines go with the centre, yet the same lines hold back the depot they name in MAGAZZINO.
    mappa.push_back({QStringLiteral("ASSISTENZE"),
                     QStringLiteral("CODICE"),
                     QStringLiteral("il centro di assistenza"),
                     {QStringLiteral("COD_ASS")},
                     {
                         Usato("SCHEDE", "COD_ASS", QStringLiteral("schede di assistenza")),
                         // Its lines only describe it.
                         {QStringLiteral("DETTASS"), QStringLiteral("CODICE"), A::Porta, {}, {}, {}},
                     }});
    // --- Articles and their codes --------------------------------------------------------------
    mappa.push_back(
        {QStringLiteral("ARTICOLI"),
         QStringLiteral("COD_ART"),
         QStringLiteral("l'articolo"),
         {QStringLiteral("COD_ART"), QStringLiteral("CODICEARTICOLO"), QStringLiteral("COMPONENTE"),
          QStringLiteral("COD_EQU")},
         {
             {QStringLiteral("MAGAZZINO"),
              QStringLiteral("CODICEARTICOLO"),
              A::Rifiuta,
              {},
              kMagazzino,
              kMovimentiArticolo},
             // A kit keeps its components; an article listed in its own kit is no use of it.
             {QStringLiteral("DISTINTA"),
              QStringLiteral("COMPONENTE"),
              A::Rifiuta,
              QStringLiteral("COD_ART <> COMPONENTE"),
              QStringLiteral("distinte base"),
              {}},
             Usato("GIACENZE", "CODICEARTICOLO", QStringLiteral("giacenze")),
             Usato("STORICO", "CODICEARTICOLO", QStringLiteral("storico")),
             Usato("LOTTI", "CODICEARTICOLO", QStringLiteral("lotti")),
             Usato("SCHEDE", "COD_ART", QStringLiteral("schede di assistenza")),
             Usato("SEGNALAZIONI", "CODICEARTICOLO", QStringLiteral("segnalazioni articoli da ordinare")),
             Usato("VARIAZIONI", "COD_ART", kVariazioni),
             // Its prices, codes, components, adoptions, promotions and equivalences only describe it.
             {QStringLiteral("LISTCLI"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("LISTFOR"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("DISTINTA"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("ADOZIONI"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("PROMOTER"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("LISTAPLU"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             // The lock row of a code the article review gave it.
             {QStringLiteral("REVISIONECODICI"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("EQUIVALENTI"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
             {QStringLiteral("EQUIVALENTI"), QStringLiteral("COD_EQU"), A::Porta, {}, {}, {}},
             {QStringLiteral("BOARD"), QStringLiteral("COD_ART"), A::Porta, {}, {}, {}},
         }});
    // LISTCLI rows are matched by COD_ALT, so the price rows of the article's other codes stay.
    // They are deleted only when no movement, lot, kit or other refusing row names the code.
    mappa.push_back(
        {QStringLiteral("LISTFOR"),
         QStringLiteral("COD_ALT"),
         QStringLiteral("il codice"),
         {QStringLiteral("COD_ALT"), QStringLiteral("CODICEPRODOTTO")},
         {
             {QStringLiteral("MAGAZZINO"),
              QStringLiteral("CODICEPRODOTTO"),
              A::Rifiuta,
              {},
              kMagazzino,
              kMovimentiArticolo},
             Usato("DETTAGLI", "COD_ALT", kMagazzino),
             Usato("LOTTI", "CODICEPRODOTTO", QStringLiteral("lotti")),
             Usato("SEGNALAZIONI", "CODICEPRODOTTO", QStringLiteral("segnalazioni articoli da ordinare")),
             Usato("DISTINTA", "COD_ALT", QStringLiteral("distinte base")),
             Usato("VARIAZIONI", "COD_ALT", kVariazioni),
             // The sale rows priced on the code.
             {QStringLiteral("LISTCLI"), QStringLiteral("COD_ALT"), A::Porta, {}, {}, {}},
         }});
    // --- Counters and currencies of the configuration -------------------------------------------
    mappa.push_back(
        {QStringLiteral("PROGRESSIVI"),
         QStringLiteral("TIPO"),
         QStringLiteral("il puntatore"),
         {QStringLiteral("PUNTATORE"), QStringLiteral("PROGRESSIVOCMR"), QStringLiteral("PROGRESSIVOSCHEDA")},
         {
             Usato("MODELLI", "PUNTATORE", kModelli),
             Usato("PUNTATORI", "PROGRESSIVOCMR", kImpostazioni),
             Usato("PUNTATORI", "PROGRESSIVOSCHEDA", kImpostazioni),
             Usato("NUMERIPRESI", "TIPO", kDocumenti),
         }});
    {
        // Fifteen tables keep the currency in a column called DIVISA, so those references come
        // from a loop; columns with other names are added after it.
        std::vector<Riferimento> divisa;
        const std::pair<const char *, const char *> usi[] = {
            {"AGENTI", "agenti"},
            {"CLIENTI", "clienti"},
            {"FORNITORI", "fornitori"},
            {"SOTTOCONTI", "sottoconti"},
            {"CONDIZIONI", "condizioni speciali"},
            {"LISTCLI", "listini"},
            {"LISTFOR", "codici articolo"},
            {"MAGAZZINO", "movimenti di magazzino"},
            {"REGISTRO", "documenti"},
            {"SCHEDE", "schede di assistenza"},
            {"DETTPROD", "prodotti finiti"},
            {"PRESENZE", "presenze"},
            {"RAEE", "eco contributi"},
            {"VARIAZIONI", "variazioni da trasmettere"},
            {"PUNTATORI", "impostazioni"},
        };
        // The converted literals compare equal to the constants above, so "impostazioni" from this
        // loop and kImpostazioni below merge into one use.
        for (const auto &[tabella, descrizione] : usi)
            divisa.push_back(Usato(tabella, "DIVISA", QString::fromUtf8(descrizione)));
        divisa.push_back(Usato("PUNTATORI", "DIVISA2", kImpostazioni));
        divisa.push_back(Usato("PUNTATORI", "HOSTDIVISA", kImpostazioni));
        divisa.push_back(Usato("TARIFFE", "DIV_TAR", QStringLiteral("tariffe")));
        mappa.push_back({QStringLiteral("DIVISE"),
                         QStringLiteral("DIV"),
                         QStringLiteral("la divisa"),
                         {QStringLiteral("DIV"), QStringLiteral("DIVISA"), QStringLiteral("DIVISA2"),
                          QStringLiteral("HOSTDIVISA"), QStringLiteral("DIV_TAR")},
                         divisa});
    }
    return mappa;
}

// Tables without a map entry, each with the reason in words. Trova gives null for them, so
// PrimaDiEliminare returns without a query. If rows elsewhere begin to name one of these, it needs
// an entry in Costruisci instead.
std::vector<Foglia> CostruisciFoglie()
{
    return {
        {QStringLiteral("DESTINAZIONI"),
         QStringLiteral("a document keeps its own copy of the destination's address and shop code")},
        {QStringLiteral("DETTPRIMA"), QStringLiteral("a registration template's line: no row names a line")},
        {QStringLiteral("DETTPROD"), QStringLiteral("a finished product's line: no row names a line")},
        {QStringLiteral("LISTCLI"), QStringLiteral("a sale price row: no row names it")},
        {QStringLiteral("DISTINTA"), QStringLiteral("a kit's component row: no row names it")},
        {QStringLiteral("PREFERITI"),
         QStringLiteral("a profile: no row names it (a service centre's NOME is its own name)")},
        {QStringLiteral("PRESENZE"), QStringLiteral("an attendance row: no row names it")},
        {QStringLiteral("LOTTI"),
         QStringLiteral("a batch, keyed by number and article: its window refuses one with movements")},
    };
}

// Builds the WHERE text shared by the check, the delete and the update, so the rows found and the
// rows changed follow the same rule. For customer exceptions it gives "COD_CLI = ? AND SOGGETTO =
// 'Clienti'".
QString Dove(const Riferimento &riferimento)
{
    // The key stays a parameter. A null key matches nothing, because = with NULL is not true in
    // SQL: no use is found and no dependant is touched.
    QString dove = riferimento.colonna + QStringLiteral(" = ?");
    // The condition is joined without parentheses, so one with OR at its outer level would escape
    // the key test; such a condition must bring its own.
    if (!riferimento.condizione.isEmpty()) dove += QStringLiteral(" AND ") + riferimento.condizione;
    return dove;
}

} // namespace

const std::vector<Cancellabile> &Mappa()
{
    // Built on the first call, since it copies the strings defined above, which must already be
    // initialised; a call from another file's static initialiser could come too early. The list
    // does not change afterwards, so pointers to its entries stay valid.
    static const std::vector<Cancellabile> mappa = Costruisci();
    return mappa;
}

const std::vector<Foglia> &Foglie()
{
    static const std::vector<Foglia> foglie = CostruisciFoglie();
    return foglie;
}

// Matches without regard to case, so "clienti" finds CLIENTI. Null means the table is not mapped,
// and both callers then return without doing anything.
const Cancellabile *Trova(const QString &tabella)
{
    for (const Cancellabile &voce : Mappa())
        if (voce.tabella.compare(tabella, Qt::CaseInsensitive) == 0) return &voce;
    return nullptr;
}

// Asks one query per refusing reference and goes on after a hit, so the user sees the full list of
// uses at once. The result is empty when nothing blocks.
QStringList Impedimenti(db::Database &database, const Cancellabile &voce, const QVariant &chiave)
{
    QStringList usi;
    for (const Riferimento &riferimento : voce.riferimenti) {
        // References that are deleted or cleared are no obstacle, and those marked as another key
        // would match unrelated rows.
        if (riferimento.azione != Azione::Rifiuta) continue;
        // Names and clauses come from the map, never from what was typed.
        const QVariant trovato = database.SelectValue(
            QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2").arg(riferimento.tabella, Dove(riferimento)),
            {chiave});
        // The query asks for the constant 1 from at most one row, so a value means that a use
        // exists. Several columns with the same description add it once.
        if (!trovato.isNull() && !usi.contains(riferimento.descrizione)) usi << riferimento.descrizione;
    }
    return usi;
}

// An empty text means the delete may go on. Otherwise a specific message wins over the list: a
// customer with journal rows and service cards gets the sentence about movements alone, while a
// VAT code used by customers and departments gets "Impossibile cancellare il codice Iva. È usato
// da: clienti, reparti."
QString MessaggioRifiuto(const Cancellabile &voce, db::Database &database, const QVariant &chiave)
{
    const QStringList usi = Impedimenti(database, voce, chiave);
    if (usi.isEmpty()) return {};
    // usi keeps descriptions, not references, so the blocking reference is found again through its
    // description. References with the same one therefore share a message: a supplier code held
    // only by DETTAGLI gets the text of MAGAZZINO.
    for (const Riferimento &riferimento : voce.riferimenti)
        if (riferimento.azione == Azione::Rifiuta && !riferimento.messaggio.isEmpty() &&
            usi.contains(riferimento.descrizione))
            return riferimento.messaggio;
    // The noun already includes its article, so the sentence reads correctly for "il sottoconto"
    // and "l'unità di misura".
    return QStringLiteral("Impossibile cancellare %1. È usato da: %2.")
        .arg(voce.nome, usi.join(QStringLiteral(", ")));
}

// Works without any dialog, for a caller that holds a table name and a key. The record itself is
// not deleted here: that is left to the caller, once the dependants are dealt with.
void PrimaDiEliminare(db::Database &database, const QString &tabella, const QVariant &chiave)
{
    const Cancellabile *voce = Trova(tabella);
    if (voce == nullptr) return;
    const QString rifiuto = MessaggioRifiuto(*voce, database, chiave);
    // Thrown before the loop, so a refused delete leaves the dependants as they were.
    if (!rifiuto.isEmpty()) throw db::Error(rifiuto);
    // The child tables' own map entries are not looked up, so a dependant two levels down needs a
    // reference in this entry too: LISTCLI is listed under ARTICOLI although it also depends on
    // LISTFOR.
    for (const Riferimento &riferimento : voce->riferimenti) {
        // For article 7, DISTINTA loses the rows with COD_ART = 7. A row with 7 in both COD_ART
        // and COMPONENTE is exempt from the refusal and goes here; a row of another kit with
        // component 7 would have stopped the delete above.
        if (riferimento.azione == Azione::Porta)
            database.ExecSQL(
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(riferimento.tabella, Dove(riferimento)),
                {chiave});
        else if (riferimento.azione == Azione::Azzera)
            database.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3")
                                 .arg(riferimento.tabella, riferimento.colonna, Dove(riferimento)),
                             {chiave});
    }
}

void InstallaControllo(db::Dataset &righe, const QString &tabella)
{
    const Cancellabile *voce = Trova(tabella);
    if (voce == nullptr) return;
    // The handler keeps the pointer to the map entry and works on the dataset passed with the
    // event, not on righe.
    righe.BeforeDelete = [voce](db::Dataset &riga) {
        // The dataset has to be attached to a database and to include the key column, which is
        // read from the row about to be deleted.
        db::Database &database = *riga.GetDatabase();
        const QVariant chiave = riga.FieldByName(voce->chiave).Value();
        const QString rifiuto = MessaggioRifiuto(*voce, database, chiave);
        if (!rifiuto.isEmpty()) {
            ui::MessageDlg(rifiuto, ui::DialogType::Warning, ui::mbOk);
            // The user has already read the reason in the dialog; the exception leaves the handler
            // here, so PrimaDiEliminare is not reached and no dependant changes.
            throw db::Abort();
        }
        // Checks once more, then removes or clears the dependants while the record still exists,
        // so the delete that follows leaves no row naming it through the map's references.
        PrimaDiEliminare(database, voce->tabella, chiave);
    };
}

} // namespace app::cancellazioni
