#include "app/Cancellazioni.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

namespace app::cancellazioni {

const QString kMovimentazioni =
    QStringLiteral("Impossibile cancellare il nominativo perchè esistono movimentazioni.");
const QString kMovimentiAgente =
    QStringLiteral("Impossibile cancellare l'agente. Esistono movimenti collegati.");

namespace {

using A = Azione;

// A journal line, a template line or a due date names a partner or a sub-account by a number
// whose meaning its ledger gives.
QString SottoMastri(const char *fonte)
{
    return QStringLiteral("COD_MAS IN (SELECT COD_MAS FROM MASTRI WHERE FONTE = '%1')")
        .arg(QLatin1String(fonte));
}
QString DaPrimanota(const char *tabella, const char *fonte)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM PRIMANOTA P JOIN MASTRI M ON M.COD_MAS = P.COD_MAS "
                          "WHERE P.SERIEPRIMA = %1.SERIEPRIMA AND M.FONTE = '%2')")
        .arg(QLatin1String(tabella), QLatin1String(fonte));
}

const QString kImpostazioni = QStringLiteral("impostazioni");
const QString kDocumenti = QStringLiteral("documenti");
const QString kPrimanota = QStringLiteral("movimenti di primanota");
const QString kModelliPrimanota = QStringLiteral("modelli primanota");
const QString kScadenze = QStringLiteral("scadenze");
const QString kCrediti = QStringLiteral("crediti usati");

// The partner's own rows of the journal, due dates and templates, under its registry's ledgers.
std::vector<Riferimento> Partita(const char *fonte, const QString &messaggio)
{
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

std::vector<Riferimento> operator+(std::vector<Riferimento> a, const std::vector<Riferimento> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Riferimento Altra(const char *tabella, const char *colonna)
{
    return {QLatin1String(tabella), QLatin1String(colonna), A::AltraChiave, {}, {}, {}};
}
Riferimento Usato(const char *tabella, const char *colonna, const QString &descrizione)
{
    return {QLatin1String(tabella), QLatin1String(colonna), A::Rifiuta, {}, descrizione, {}};
}

std::vector<Cancellabile> Costruisci()
{
    std::vector<Cancellabile> mappa;
    mappa.push_back(
        {QStringLiteral("CLIENTI"),
         QStringLiteral("COD_CLI"),
         QStringLiteral("il cliente"),
         {QStringLiteral("COD_CLI"), QStringLiteral("COD_SUB"), QStringLiteral("CONTO"),
          QStringLiteral("CLIENTEINTERNO")},
         Partita("Clienti", kMovimentazioni) +
             std::vector<Riferimento>{
                 {QStringLiteral("DESTINAZIONI"), QStringLiteral("COD_CLI"), A::Porta, {}, {}, {}},
                 {QStringLiteral("CODITTE"), QStringLiteral("COD_CLI"), A::Porta, {}, {}, {}},
                 {QStringLiteral("ECCEZIONI"),
                  QStringLiteral("COD_CLI"),
                  A::Porta,
                  QStringLiteral("SOGGETTO = 'Clienti'"),
                  {},
                  {}},
                 Usato("SCHEDE", "COD_CLI", QStringLiteral("schede di assistenza")),
                 Usato("PREFERITI", "CLIENTEINTERNO", QStringLiteral("profili")),
                 Altra("PROVVIGIONI", "COD_SUB"),
                 Altra("AGENTI", "COD_CLI"),
                 Altra("FORNITORI", "COD_CLI"),
                 Altra("PERSONALE", "COD_CLI"),
                 Altra("PRESENZE", "COD_CLI"),
                 Altra("SOTTOCONTI", "COD_SUB"),
             }});
    mappa.push_back(
        {QStringLiteral("FORNITORI"),
         QStringLiteral("COD_CLI"),
         QStringLiteral("il fornitore"),
         {QStringLiteral("COD_FOR"), QStringLiteral("FORNITORE"), QStringLiteral("COD_CLI"),
          QStringLiteral("COD_SUB"), QStringLiteral("CONTO")},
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
                 // The service centre's accounting code as a supplier, a text of its own.
                 Altra("ASSISTENZE", "FORNITORE"),
                 Altra("PROVVIGIONI", "COD_SUB"),
                 Altra("CLIENTI", "COD_CLI"),
                 Altra("AGENTI", "COD_CLI"),
                 Altra("DESTINAZIONI", "COD_CLI"),
                 Altra("CODITTE", "COD_CLI"),
                 Altra("SCHEDE", "COD_CLI"),
                 Altra("PERSONALE", "COD_CLI"),
                 Altra("PRESENZE", "COD_CLI"),
                 Altra("SOTTOCONTI", "COD_SUB"),
             }});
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
    mappa.push_back({QStringLiteral("MODPRIMA"),
                     QStringLiteral("COD_SCHEMA"),
                     QStringLiteral("il modello"),
                     {QStringLiteral("COD_SCHEMA")},
                     {
                         {QStringLiteral("DETTPRIMA"), QStringLiteral("COD_SCHEMA"), A::Porta, {}, {}, {}},
                         // The counter the next template's number is taken from.
                         Altra("PUNTATORI", "COD_SCHEMA"),
                     }});
    return mappa;
}

QString Dove(const Riferimento &riferimento)
{
    QString dove = riferimento.colonna + QStringLiteral(" = ?");
    if (!riferimento.condizione.isEmpty()) dove += QStringLiteral(" AND ") + riferimento.condizione;
    return dove;
}

} // namespace

const std::vector<Cancellabile> &Mappa()
{
    static const std::vector<Cancellabile> mappa = Costruisci();
    return mappa;
}

const Cancellabile *Trova(const QString &tabella)
{
    for (const Cancellabile &voce : Mappa())
        if (voce.tabella.compare(tabella, Qt::CaseInsensitive) == 0) return &voce;
    return nullptr;
}

QStringList Impedimenti(db::Database &database, const Cancellabile &voce, const QVariant &chiave)
{
    QStringList usi;
    for (const Riferimento &riferimento : voce.riferimenti) {
        if (riferimento.azione != Azione::Rifiuta) continue;
        // Names and clauses come from the map, never from what was typed.
        const QVariant trovato = database.SelectValue(
            QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2").arg(riferimento.tabella, Dove(riferimento)),
            {chiave});
        if (!trovato.isNull() && !usi.contains(riferimento.descrizione)) usi << riferimento.descrizione;
    }
    return usi;
}

QString MessaggioRifiuto(const Cancellabile &voce, db::Database &database, const QVariant &chiave)
{
    const QStringList usi = Impedimenti(database, voce, chiave);
    if (usi.isEmpty()) return {};
    for (const Riferimento &riferimento : voce.riferimenti)
        if (riferimento.azione == Azione::Rifiuta && !riferimento.messaggio.isEmpty() &&
            usi.contains(riferimento.descrizione))
            return riferimento.messaggio;
    return QStringLiteral("Impossibile cancellare %1. È usato da: %2.")
        .arg(voce.nome, usi.join(QStringLiteral(", ")));
}

void PrimaDiEliminare(db::Database &database, const QString &tabella, const QVariant &chiave)
{
    const Cancellabile *voce = Trova(tabella);
    if (voce == nullptr) return;
    const QString rifiuto = MessaggioRifiuto(*voce, database, chiave);
    if (!rifiuto.isEmpty()) throw db::Error(rifiuto);
    for (const Riferimento &riferimento : voce->riferimenti) {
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
    righe.BeforeDelete = [voce](db::Dataset &riga) {
        db::Database &database = *riga.GetDatabase();
        const QVariant chiave = riga.FieldByName(voce->chiave).Value();
        const QString rifiuto = MessaggioRifiuto(*voce, database, chiave);
        if (!rifiuto.isEmpty()) {
            ui::MessageDlg(rifiuto, ui::DialogType::Warning, ui::mbOk);
            throw db::Abort();
        }
        PrimaDiEliminare(database, voce->tabella, chiave);
    };
}

} // namespace app::cancellazioni
