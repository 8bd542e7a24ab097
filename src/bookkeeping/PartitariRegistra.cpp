/*
 * Connects the ledger window, the statements and four reports to the program's registries, so that
 * commands and report numbers reach them. The reports are built on a window that is already open:
 * when one is asked for, the opener reads the window's global pointer, has the window and its list
 * checked, and only then creates the report on it.
 */
#include "bookkeeping/PartitariRegistra.h"

#include "app/Aperture.h"
#include "app/Commands.h"
#include "bookkeeping/Estratti.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/RepDis.h"
#include "bookkeeping/RepPar.h"
#include "bookkeeping/RepSFatt.h"
#include "bookkeeping/RepSVend.h"
#include "bookkeeping/StatFatt.h"
#include "bookkeeping/StatVend.h"
#include "platform/db/Dataset.h"
#include "printing/Openers.h"

namespace bookkeeping {

namespace {

// The opener of a report that prints from an open window: refused while that window is closed,
// or while its list was not searched yet.
template <class Report, class Window>
void RegistraDaFinestra(int codice, Window *const &finestra, db::Dataset *(*righe)(Window &),
                        const QString &titolo)
{
    // finestra refers to the global pointer itself, so the lambda sees the window open at print
    // time; a copy would keep the value held at registration.
    printing::RegisterReport(codice, [&finestra, righe, titolo](const app::ReportContext &context) {
        // The check has to come first, because creating the report dereferences finestra.
        printing::RigheDaStampare(finestra != nullptr, finestra ? righe(*finestra) : nullptr, titolo);
        auto *form = new Report(context.owner, *finestra);
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace

void RegisterPartitariForms()
{
    app::CommandRegistry &commands = app::CommandRegistry::Instance();
    commands.Register(app::Command::Partitari, app::Opens<TFPartitari>());
    app::FormCommand estratti;
    estratti.run = [](QWidget *owner) { Partitari2Click(owner); };
    commands.Register(app::Command::StampaPartitari, estratti);

    app::Aperture::PartitarioSoggetto = [](QWidget *owner, const QString &fonte, int codice) {
        TFPartitari::ApriPerSoggetto(owner, fonte, codice);
    };

    // The unary plus turns the lambda into a plain function pointer, which the deduction of Window
    // needs.
    RegistraDaFinestra<TRepPar>(
        25, FPartitari, +[](TFPartitari &f) -> db::Dataset * { return f.Query1; },
        QStringLiteral("Partitari"));
    // Same window as report 25, but judged on Query2, the open due dates.
    RegistraDaFinestra<TRepDis>(
        42, FPartitari, +[](TFPartitari &f) -> db::Dataset * { return f.Query2; },
        QStringLiteral("Partitari"));
    RegistraDaFinestra<TRepSVend>(
        59, StatVend, +[](TStatVend &f) -> db::Dataset * { return f.Partitari.Query1; },
        QStringLiteral("Statistiche Venduto"));
    RegistraDaFinestra<TRepSFatt>(
        60, StatFatt, +[](TStatFatt &f) -> db::Dataset * { return f.Query1; },
        QStringLiteral("Statistiche Fatturato"));
}

} // namespace bookkeeping
