/*
 * Maps each listed table to a way of opening the window that deletes its rows and a way of finding
 * a row in that window. Costruisci builds the entries once: Tabella and Dettaglio cover the forms
 * with a common shape, and the rest are written out by hand. A caller looks up an entry with
 * FinestraDi, calls apri, and passes the object it got to riga of the same entry. The searches end
 * in Posiziona, which takes the key columns from the deletion map.
 */
#include "support/FinestreCheCancellano.h"

#include "app/Cancellazioni.h"
#include "app/Dati.h"
#include "bookkeeping/ModPrimaDati.h"
#include "documents/Modelli.h"
#include "masterdata/Agenti.h"
#include "masterdata/Articoli.h"
#include "masterdata/Calendario.h"
#include "masterdata/Clienti.h"
#include "masterdata/CodMag.h"
#include "masterdata/Condizioni.h"
#include "masterdata/Depositi.h"
#include "masterdata/Fornitori.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/Raee.h"
#include "masterdata/Reparti.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "service/Assistenze.h"
#include "service/Lavori.h"
#include "service/Personale.h"
#include "service/Prodotti.h"
#include "service/Tariffe.h"

#include <QStringList>

namespace test {

namespace {

// The row of `righe` with `chiave` in the columns of the map's key of `tabella`.
db::Dataset *Posiziona(db::Dataset *righe, const QString &tabella, const QVariantList &chiave)
{
    // The column names come from the deletion map, so `chiave` must hold its values in the order
    // the map lists them. A table missing from the map gives null, like a row that is not found.
    const app::cancellazioni::Cancellabile *voce = app::cancellazioni::Trova(tabella);
    if (righe == nullptr || voce == nullptr) return nullptr;
    // A dataset the window has not opened yet is opened here, since the search needs its rows.
    if (!righe->Active()) righe->Open();
    return righe->Locate(voce->chiave, chiave) ? righe : nullptr;
}

// Entry for a form whose Tabella() is the dataset that deletes. The lambda keeps the bare
// `tabella` pointer for as long as the entry lives, so callers must pass a string literal.
template <class Form> FinestraCheCancella Tabella(const char *tabella)
{
    return {QLatin1String(tabella), [] { return std::make_unique<Form>(nullptr); },
            [tabella](QObject &finestra, const QVariantList &chiave) {
                // The cast is unchecked: `finestra` must be the object that this same entry's apri
                // made.
                return Posiziona(static_cast<Form &>(finestra).Tabella(), QLatin1String(tabella), chiave);
            }};
}

// Entry for a detail table inside a form. `dettaglio` is a pointer to member, so the dataset is
// picked from the form instance at call time, and `colonnaMaestro` is the master column matched by
// the first key value. For a key ("A", "B") on SUBFAMIGLIE, the master is placed where COD_REP is
// "A", then both values are searched in SubFamiglie.
template <class Form>
FinestraCheCancella Dettaglio(const char *tabella, db::Table *Form::*dettaglio, const char *colonnaMaestro)
{
    return {QLatin1String(tabella), [] { return std::make_unique<Form>(nullptr); },
            [=](QObject &finestra, const QVariantList &chiave) -> db::Dataset * {
                Form &form = static_cast<Form &>(finestra);
                // The master row first: the detail shows its rows.
                if (!form.Tabella()->Locate(QLatin1String(colonnaMaestro), chiave.value(0))) return nullptr;
                // The whole key is used here, the master's value included, because the map's key
                // columns are those of the detail table.
                return Posiziona(form.*dettaglio, QLatin1String(tabella), chiave);
            }};
}

std::vector<FinestraCheCancella> Costruisci()
{
    std::vector<FinestraCheCancella> finestre = {
        Tabella<TFMastri>("MASTRI"),
        Tabella<TFSottoconti>("SOTTOCONTI"),
        Tabella<TFIva>("IVA"),
        Tabella<TFPagamenti>("PAGAMENTI"),
        Tabella<TFMisure>("MISURE"),
        Tabella<TFImballi>("IMBALLI"),
        Tabella<TFPosizioni>("POSIZIONI"),
        Tabella<TFCodMag>("CODMAG"),
        Tabella<TFDepositi>("DEPOSITI"),
        Tabella<TFReparti>("REPARTI"),
        Dettaglio<TFReparti>("SUBFAMIGLIE", &TFReparti::SubFamiglie, "COD_REP"),
        Tabella<TFRaee>("RAEE"),
        Tabella<TFCalendario>("CALENDARI"),
        Tabella<TFCondizioni>("CONDIZIONI"),
        Tabella<TFLavori>("LAVORI"),
        Tabella<TFPersonale>("PERSONALE"),
        Tabella<TFTariffe>("TARIFFE"),
        Tabella<TFProdotti>("PRODFINITI"),
        Tabella<TFAssistenze>("ASSISTENZE"),
        Tabella<TFClienti>("CLIENTI"),
        Dettaglio<TFClienti>("DESTINAZIONI", &TFClienti::Destinazioni, "COD_CLI"),
        Tabella<TFFornitori>("FORNITORI"),
        Tabella<TFAgenti>("AGENTI"),
        {QStringLiteral("ARTICOLI"), [] { return std::make_unique<TFArticoli>(nullptr); },
         [](QObject &finestra, const QVariantList &chiave) {
             // This form's rows are reached through its Table1 member, so the Tabella template
             // does not fit.
             return Posiziona(static_cast<TFArticoli &>(finestra).Table1, QStringLiteral("ARTICOLI"), chiave);
         }},
        {QStringLiteral("LISTFOR"), [] { return std::make_unique<TFArticoli>(nullptr); },
         [](QObject &finestra, const QVariantList &chiave) -> db::Dataset * {
             auto &form = static_cast<TFArticoli &>(finestra);
             // The key holds only COD_ALT, which does not say which article the form must stand
             // on, so the article is read from the company database first.
             const QVariant articolo = Dati->Database2->SelectValue(
                 QStringLiteral("SELECT COD_ART FROM LISTFOR WHERE COD_ALT = ?"), {chiave.value(0)});
             // Table1 goes to the article before Table2 is searched, the same master-then-detail
             // order as in Dettaglio; without the article the search stops with null.
             if (!Posiziona(form.Table1, QStringLiteral("ARTICOLI"), {articolo})) return nullptr;
             return Posiziona(form.Table2, QStringLiteral("LISTFOR"), chiave);
         }},
        {QStringLiteral("MODELLI"), [] { return std::make_unique<TFModelli>(nullptr); },
         [](QObject &finestra, const QVariantList &chiave) {
             return Posiziona(static_cast<TFModelli &>(finestra).Modelli, QStringLiteral("MODELLI"), chiave);
         }},
        {QStringLiteral("MODPRIMA"), [] { return std::make_unique<bookkeeping::ModelliPrimanota>(*Dati); },
         [](QObject &finestra, const QVariantList &chiave) {
             auto &modelli = static_cast<bookkeeping::ModelliPrimanota &>(finestra);
             // ModelliPrimanota is a data module, not a form, and Apri is called on it before its
             // ModPrima is searched.
             modelli.Apri();
             return Posiziona(modelli.ModPrima, QStringLiteral("MODPRIMA"), chiave);
         }},
        // The configuration deletes through the data module's own tables.
        {QStringLiteral("PROGRESSIVI"), [] { return std::make_unique<QObject>(); },
         [](QObject &, const QVariantList &chiave) {
             // The object from apri is an empty placeholder that keeps the entry's shape; the row
             // is sought in the global data module, so Dati must be set and connected when this
             // runs.
             return Posiziona(Dati->Progressivi, QStringLiteral("PROGRESSIVI"), chiave);
         }},
        {QStringLiteral("DIVISE"), [] { return std::make_unique<QObject>(); },
         [](QObject &, const QVariantList &chiave) {
             return Posiziona(Dati->Divise, QStringLiteral("DIVISE"), chiave);
         }},
    };
    return finestre;
}

} // namespace

const std::vector<FinestraCheCancella> &FinestreCheCancellano()
{
    // Built at the first call and kept for the whole process. Building it opens no window and does
    // not touch Dati, because both happen only inside the lambdas.
    static const std::vector<FinestraCheCancella> finestre = Costruisci();
    return finestre;
}

const FinestraCheCancella *FinestraDi(const QString &tabella)
{
    // Names are compared exactly, case included. The returned address stays valid because the list
    // never changes after it is built.
    for (const FinestraCheCancella &finestra : FinestreCheCancellano())
        if (finestra.tabella == tabella) return &finestra;
    // A table without an entry gives null, so callers must test the result before using it.
    return nullptr;
}

} // namespace test
