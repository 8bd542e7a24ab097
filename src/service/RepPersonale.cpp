// The lists of the staff module: rates (35), workers (40, and 36 for the name search's list),
// jobs (41).

#include "service/RepPersonale.h"

#include "app/ReportRegistry.h"
#include "masterdata/RClienti.h"
#include "masterdata/RepCodici.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "service/Lavori.h"
#include "service/Personale.h"
#include "service/Tariffe.h"

namespace service {

namespace {

// Takes the dataset and nothing else, the constructor shape that Registra needs to build a form by
// itself.
class TRepTar : public masterdata::TRepElenco {
public:
    TRepTar(QObject *owner, db::Dataset &rows)
        : TRepElenco(owner, QStringLiteral("Elenco Tariffe Competenze"), rows, true)
    {
        // Each entry gives heading, dataset column and width; the extra true marks the amount
        // column alone.
        SetColumns({{QStringLiteral("Codice"), QStringLiteral("COD_TAR"), 16},
                    {QStringLiteral("Descrizione"), QStringLiteral("DESC_TAR"), 66},
                    {QStringLiteral("Tipo"), QStringLiteral("TIPO"), 36},
                    {QStringLiteral("Importo"), QStringLiteral("VAL_TAR"), 30, true},
                    {QStringLiteral("Divisa"), QStringLiteral("DIV_TAR"), 14}});
        DataInPiede();
    }
};

class TRepLav : public masterdata::TRepElenco {
public:
    TRepLav(QObject *owner, db::Dataset &rows)
        : TRepElenco(owner, QStringLiteral("Elenco Lavori"), rows, true)
    {
        SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_LAV"), 20},
                    {QStringLiteral("Descrizione Lavoro"), QStringLiteral("LAVORO"), 80}});
        DataInPiede();
    }
};

// The workers of a dataset; the qualification line only where the rows carry it (the name
// search lists address and bank coordinates, not the qualification).
class TRepPers : public masterdata::TRepElenco {
public:
    // With qualifica false the last column keeps its heading and width but is given no DESCQUAL
    // field. It must stay in the list, because the IBAN line below takes its position from it.
    TRepPers(QObject *owner, db::Dataset &rows, bool qualifica)
        : TRepElenco(owner, QStringLiteral("Elenco Nominativi Personale"), rows, true, true)
    {
        SetColumns(
            {{QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 56},
             {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 50},
             {QStringLiteral("Cap"), QStringLiteral("CAP"), 11},
             {QStringLiteral("Città"), QStringLiteral("CITTA"), 34},
             {QStringLiteral("Prov"), QStringLiteral("PROV"), 8},
             {QStringLiteral("Telefono"), QStringLiteral("TELEFONO"), 24},
             {QStringLiteral("Cellulare"), QStringLiteral("CELLULARE"), 24},
             {QStringLiteral("Qualifica/Iban"), qualifica ? QStringLiteral("DESCQUAL") : QString(), 50}});
        DataInPiede();
        // Reached only after SetColumns, since ColumnLeft(7) refers to the eighth column defined
        // there.
        rep::Band &detail = *QuickRep1.Detail();
        // Makes room for a second line: the IBAN starts at 5 and is 4.5 high, ending at 9.5. It
        // shares the left edge and the width of 50 with the qualification above it.
        detail.SetHeight(10);
        detail.Add<rep::DataField>(QStringLiteral("Iban"), ColumnLeft(7), 5, 50, 4.5, QStringLiteral("IBAN"))
            .GetFont()
            .size = 7;
    }
};

// Registers a list whose form needs only owner and rows. The lookup function is captured by value,
// because the argument is a temporary that is gone when printing starts. It runs at each print, so
// the dataset is the one current at that moment, not at registration.
template <class Form> void Registra(int codice, const std::function<db::Dataset &()> &righe)
{
    printing::RegisterReport(codice, [righe](const app::ReportContext &context) {
        auto *form = new Form(context.owner, righe());
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

void RegisterStaffListReports()
{
    // Code 35 stands for all four, which are registered together below.
    if (app::IsRegistered(35)) return;
    Registra<TRepTar>(35, []() -> db::Dataset & {
        // FTariffe is tested at print time; when it is null, a null dataset goes to TabellaEditor
        // together with the name.
        return masterdata::TabellaEditor(FTariffe ? FTariffe->Tariffe : nullptr, QStringLiteral("Tariffe"));
    });
    Registra<TRepLav>(41, []() -> db::Dataset & {
        return masterdata::TabellaEditor(FLavori ? FLavori->Lavori : nullptr, QStringLiteral("Lavori"));
    });
    // Registered by hand because TRepPers takes a third argument, which Registra does not pass.
    printing::RegisterReport(40, [](const app::ReportContext &context) {
        db::Dataset &righe = masterdata::TabellaEditor(FPersonale ? FPersonale->Personale : nullptr,
                                                       QStringLiteral("Anagrafica Personale"));
        auto *form = new TRepPers(context.owner, righe, true);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    printing::RegisterReport(36, [](const app::ReportContext &context) {
        // The null test comes first because the other two read through the pointer. A search on
        // another archive is refused even with its query open, while an open query without rows is
        // accepted.
        if (RClienti == nullptr || RClienti->Archivio != QLatin1String("Personale") ||
            !RClienti->Query1->Active())
            throw db::Error(QStringLiteral("Aprire \"Ricerca Nominativi\" per stamparne l'elenco."));
        // The form receives a reference to the search's own query, not a copy, so it lists what
        // that search currently holds.
        auto *form = new TRepPers(context.owner, *RClienti->Query1, false);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace service
