#include "masterdata/RepPromozioni.h"

#include "app/ReportRegistry.h"
#include "masterdata/Calendario.h"
#include "masterdata/Condizioni.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

namespace masterdata {

TRepCal::TRepCal(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Calendario Promozioni"),
                 TabellaEditor(FCalendario ? FCalendario->Calendario : nullptr,
                               QStringLiteral("Calendario Promozioni")),
                 true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Periodi Validità"), QStringLiteral("Promozioni"), QStringLiteral(" ")};
    SetColumns({{QStringLiteral("Descrizione"), QStringLiteral("PROMOZIONE"), 110},
                {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 35},
                {QStringLiteral("Fine"), QStringLiteral("FINE"), 35}});
}

TRepCond::TRepCond(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Condizioni di Vendita"),
                 TabellaEditor(FCondizioni ? FCondizioni->Elenco() : nullptr,
                               QStringLiteral("Condizioni di Vendita")),
                 true, true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Condizioni di Vendita"), QStringLiteral("(Canvass Clienti e Agenti) ")};
    SetColumns({{QStringLiteral("Convenzione"), QStringLiteral("CONVENZIONE"), 16},
                {QStringLiteral("Soggetto"), QStringLiteral("SOGGETTO"), 17},
                {QStringLiteral("Applica"), QStringLiteral("APPLICA"), 17},
                {QStringLiteral("Posizione"), QStringLiteral("POSIZIONE"), 25},
                {QStringLiteral("Divisa"), QStringLiteral("DIVISA"), 10},
                {QStringLiteral("Listino"), QStringLiteral("LISTINO"), 10, true},
                {QStringLiteral("Cumula"), QStringLiteral("CUMULA"), 10},
                {QStringLiteral("% 1"), QStringLiteral("PERC1"), 11, true},
                {QStringLiteral("% 2"), QStringLiteral("PERC2"), 11, true},
                {QStringLiteral("Premio"), QStringLiteral("PREMIO"), 18, true},
                {QStringLiteral("Fornitore"), QStringLiteral("FORNITORE"), 25},
                {QStringLiteral("Reparto"), QStringLiteral("REPARTO"), 20},
                {QStringLiteral("Val.Minimo % 1"), QStringLiteral("VALOREMINIMO"), 20, true},
                {QStringLiteral("Pagamento % 2"), QStringLiteral("PAGAMENTO"), 20},
                {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 18},
                {QStringLiteral("Fine"), QStringLiteral("FINE"), 18}});
    // A line of headings above the captions, each over its group of columns.
    constexpr double riga = 4.5, ultimaLarghezza = 18, spazio = 2;
    rep::Band &captions = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    for (const auto &element : captions.Elements())
        element->SetTop(element->Top() + riga);
    captions.SetHeight(captions.Height() + riga);
    struct Gruppo {
        const char *nome, *titolo;
        int prima, ultima;
    };
    const Gruppo gruppi[] = {{"Estremi", "Estremi Condizioni", 0, 4},
                             {"Generali", "Condizioni Generali", 5, 9},
                             {"Particolari", "Condizioni Particolari", 10, 13},
                             {"Validita", "Validità", 14, 15}};
    for (const Gruppo &gruppo : gruppi) {
        const double sinistra = ColumnLeft(gruppo.prima);
        const double destra =
            gruppo.ultima < 15 ? ColumnLeft(gruppo.ultima + 1) - spazio : ColumnLeft(15) + ultimaLarghezza;
        auto &titolo = captions.Add<rep::Label>(QString::fromLatin1(gruppo.nome), sinistra, 1,
                                                destra - sinistra, riga, QString::fromUtf8(gruppo.titolo));
        titolo.GetFont().bold = true;
        titolo.SetAlignment(rep::Align::Center);
    }
}

namespace {

template <class Form> void Registra(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        auto *form = new Form(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

void RegisterPriceReports()
{
    Registra<TRepCond>(20);
    Registra<TRepCal>(47);
}

} // namespace masterdata
