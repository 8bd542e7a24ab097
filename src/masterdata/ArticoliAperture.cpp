// The article form's commands that open windows of later folders through their hooks, and the
// reports of later folders that it prints by code.
#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/Articoli.h"
#include "masterdata/ArticoliAzioni.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/Profilo.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QPushButton>

namespace {

// The form owns the returned action, but ownership alone does not make its shortcut work: Qt needs
// the action added to a widget, which is not done here. Once added, the key answers while the
// focus is on that widget or on a child of it.
QAction *Comando(QWidget *form, const QString &caption, const QKeySequence &key)
{
    auto *action = new QAction(caption, form);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

} // namespace

void TFArticoli::BuildAperture()
{
    using app::ApertureArticolo;
    ActionOrdini = Comando(this, QStringLiteral("Ordini"), QKeySequence(Qt::Key_F8));
    ActionImpegnativi = Comando(this, QStringLiteral("Impegnativi"), QKeySequence(Qt::Key_F9));
    ActionConfronta = Comando(this, QStringLiteral("Confronta..."), QKeySequence(Qt::CTRL | Qt::Key_C));
    ActionInformazioni = Comando(this, QStringLiteral("Informazioni..."), QKeySequence(Qt::Key_F12));
    ActionStoriaSegnalazioni =
        Comando(this, QStringLiteral("Storia Segnalazioni"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    ActionEtichette =
        Comando(this, QStringLiteral("Stampa Frontalini ed Etichette"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionCauzione = Comando(this, QStringLiteral("Giacenza Cauzione"), QKeySequence(Qt::CTRL | Qt::Key_G));

    // The hooks and the two report numbers are tested once, while the form is built, so one set
    // later does not change these flags. The methods that call a hook test it again before using
    // it.
    const bool segnala = bool(ApertureArticolo::Segnala);
    app::Aggancia(ActionOrdini, segnala, this, [this] { SegnalaClick(true); });
    app::Aggancia(ActionImpegnativi, segnala, this, [this] { SegnalaClick(false); });
    app::Aggancia(ActionConfronta, bool(ApertureArticolo::Confronta), this, [this] { ConfrontaClick(); });
    const bool info = bool(ApertureArticolo::InfoArticolo);
    app::Aggancia(ActionInformazioni, info, this, [this] { InformazioniClick(); });
    // The button gets the same handler as the menu command, but only if it has been created before
    // this method runs.
    if (BitBtnInfo) app::Aggancia(BitBtnInfo, info, this, [this] { InformazioniClick(); });
    app::Aggancia(ActionEtichette, bool(ApertureArticolo::Etichette), this, [this] { EtichetteClick(); });
    app::Aggancia(ActionStoriaSegnalazioni, app::IsRegistered(72), this, [this] { StampaMinimizzata(72); });
    app::Aggancia(ActionCauzione, app::IsRegistered(103), this, [this] { StampaMinimizzata(103); });
}

// Builds the request from the article and its current code row, opens it, then reloads the
// article. An order takes its subject from the code row, a commitment from the profile.
void TFArticoli::SegnalaClick(bool ordine)
{
    if (Table1->IsEmpty() || !app::ApertureArticolo::Segnala) return;
    // The request posts on the shared connection and ends its transaction: edits not yet
    // confirmed are confirmed or dropped first, as the user says.
    if (!m_editor->Leave(DatasetPagina())) return;
    // Kept in a local because both reloads below need the same article, whatever row the table
    // stands on by then.
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    app::RichiestaArticolo richiesta;
    richiesta.ordine = ordine;
    richiesta.codArt = codArt;
    richiesta.descrizione = Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString();
    if (!Table2->IsEmpty()) richiesta.codAlt = Table2->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
    if (ordine) {
        if (!Table2->IsEmpty()) {
            richiesta.soggetto = Table2->FieldByName(QStringLiteral("COD_FOR")).AsInteger();
            const double lotto = Table2->FieldByName(QStringLiteral("LOTTOMIN")).AsFloat();
            // A LOTTOMIN of 12 proposes 12, while 0 or a negative value proposes 1, as does an
            // article without code rows.
            richiesta.quantitaProposta = lotto > 0 ? lotto : 1;
        } else {
            richiesta.quantitaProposta = 1;
        }
    } else {
        // A commitment starts from what is stored: the form's own edits are dropped first.
        richiesta.soggetto = masterdata::ProfiloIntero("ClienteInterno");
        // If this reload fails the request is not opened at all.
        if (!ui::Guarded([&] { Archivio->Ricarica(codArt); })) return;
    }
    // The outcome is not tested, unlike that of the reload before a commitment, so the article is
    // read again even when the request did not succeed.
    ui::Guarded([&] { app::ApertureArticolo::Segnala(this, richiesta); });
    // The request wrote its own documents: the article again, in a new transaction.
    ui::Guarded([&] { Archivio->Ricarica(codArt); });
    AggiornaIcone();
}

void TFArticoli::ConfrontaClick()
{
    if (app::CurrentSession().flags.bloccoMag || Table1->IsEmpty() || !app::ApertureArticolo::Confronta)
        return;
    // Pending edits must be confirmed first, and a confirmation that stops cancels the command.
    // The fields are read after it, so the comparison receives the row as confirmed.
    if (!ConfermaClick()) return;
    app::ApertureArticolo::Confronta(this, Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                     Table1->FieldByName(QStringLiteral("ID_ART")).AsString(),
                                     Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString(), 0);
}

// Unlike the comparison, this neither confirms nor drops pending edits: the window opens beside
// them.
void TFArticoli::InformazioniClick()
{
    if (app::CurrentSession().flags.bloccoMag || Table1->IsEmpty() || !app::ApertureArticolo::InfoArticolo)
        return;
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    if (codArt == 0) return;
    app::ApertureArticolo::InfoArticolo(this, codArt,
                                        Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString());
    // Only a row being browsed is read again; one in edit or insert is left alone, so that what
    // the user has typed is kept.
    if (Table1->State() == db::DataSetState::Browse) Table1->Refresh();
}

// Hands over a single label entry for the current article, with a proposed quantity. Nothing is
// confirmed first, so the form's edits stay pending.
void TFArticoli::EtichetteClick()
{
    if (Table1->IsEmpty() || !app::ApertureArticolo::Etichette) return;
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    if (codArt == 0) return;
    app::Etichetta etichetta;
    etichetta.codArt = codArt;
    // A stock of 12 gives 12 labels, but just 1 when FLAGPRESENTE is yes on the current code row.
    // Without code rows the flag counts as no, and a stock of 0 gives 0.
    etichetta.quantita = masterdata::NumeroEtichette(
        Dati->Giacenza(codArt),
        !Table2->IsEmpty() && Table2->FieldByName(QStringLiteral("FLAGPRESENTE")).IsYes());
    app::ApertureArticolo::Etichette(this, {etichetta});
}

void TFArticoli::StampaMinimizzata(int codice)
{
    // With no article the code is 0 and the report is still started. Only report 72 receives it,
    // through its dialog; report 103 gets no article from here.
    const int codArt = Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    ui::Guarded([&] {
        printing::StampaReport(this, codice, [&](TQRDialog &dialogo) {
            if (codice == 72) dialogo.CodiceArticoloSegnalazioni = codArt;
        });
    });
}
