// The document form's footer (totals, VAT summary, due dates) and "&Registra": the handlers
// that read the form's switches and hand the work to documents/Totali and
// documents/Registrazione.

#include "documents/Documenti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Contropartite.h"
#include "documents/Magazzino.h"
#include "documents/Modello.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "documents/Totali.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Reads isHidden() rather than isVisible(): a control on a tab page that is not selected is
// invisible yet not hidden, and it must still count as shown. A null pointer counts as not shown.
bool Mostrato(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

// Asks about the tab, not the page widget, because the page of an unselected tab is hidden even
// though the user can still reach it. A page that is not in the tab widget gives index -1, hence
// false.
bool PaginaMostrata(QTabWidget *pagine, QWidget *pagina)
{
    return pagine->isTabVisible(pagine->indexOf(pagina));
}

// The header fields whose change recomputes the footer while automatic totals are on.
const char *const kCampiCalcolo[] = {"AliquotaPrestazione",
                                     "Arrotondamento",
                                     "Bonifico",
                                     "Crediti",
                                     "ImponibilePrestazione",
                                     "IvaSpesa1",
                                     "IvaSpesa2",
                                     "IvaSpesa3",
                                     "Prov1",
                                     "Prov2",
                                     "ProvExtra",
                                     "Sc1",
                                     "Sc2",
                                     "Spesa1",
                                     "Spesa2",
                                     "Spesa3",
                                     "Pagamento"};

} // namespace

// The active test comes first because IsEmpty() means something only on an open table.
// CalcolaTotali and the switch-off branch of CalcoloAutomaticoCambiato do nothing until this
// holds.
bool TFDocumenti::TestataPronta() const
{
    return Intestazione()->Active() && !Intestazione()->IsEmpty();
}

void TFDocumenti::CollegaTotali()
{
    CheckNonModificareScadenze =
        new QCheckBox(QStringLiteral("Non modificare le scadenze e gli importi"), TabScadenze);
    if (TabScadenze->layout()) TabScadenze->layout()->addWidget(CheckNonModificareScadenze);

    // The boxes are read each time the lambda is called, not once here, so the VAT fields follow
    // later changes of "Iva compresa" and rounding.
    const auto opzioni = [this] {
        return documents::OpzioniTotali::DaImpostazioni(CheckIvaCompresa->isChecked(),
                                                        CheckArrotonda->isChecked());
    };
    // This object stays on the heap for the life of the form, unlike the temporary Totali built
    // for each calculation. The destroyed signal comes from the QObject destructor, when the
    // form's own members are already gone, so the lambda that deletes it captures just the pointer
    // and never touches the form.
    auto *totali = new documents::Totali(*m_tabelle, *Dati->Database3, *Dati->Database2);
    connect(this, &QObject::destroyed, [totali] { delete totali; });
    totali->InstallaCampiIva(&CalcoloAttivo, opzioni);

    db::Table *testa = Intestazione();
    for (const char *nome : kCampiCalcolo) {
        db::Field &campo = testa->FieldByName(QLatin1String(nome));
        // The calculation itself writes to the tables behind this form, so m_calcoloInCorso keeps
        // a change made during a run from starting another one. With automatic calculation off,
        // the change is stored and the totals stay as they are.
        campo.OnChange.Add([this](db::Field &) {
            if (CheckCalcolo->isChecked() && !m_calcoloInCorso) ui::Guarded([this] { CalcolaTotali(); });
        });
    }
    // "Acconto": recomputed when changed; refused without the default payments sub-account.
    db::Field &acconto = testa->FieldByName(QStringLiteral("Acconto"));
    acconto.OnChange.Add([this](db::Field &) {
        if (CheckCalcolo->isChecked() && !m_calcoloInCorso) ui::Guarded([this] { CalcolaTotali(); });
    });
    acconto.OnValidate.Add(
        [](db::Field &, const QVariant &valore) { documents::ControllaAcconto(valore.toDouble()); });
    db::Field &sospensione = testa->FieldByName(QStringLiteral("Sospensione"));
    sospensione.OnValidate.Add(
        [](db::Field &, const QVariant &valore) { documents::ControllaSospensione(valore.toBool()); });

    // Anything that sets this box from code also starts a full recalculation, or the reset of the
    // totals, unless it blocks the box's signals first, as DocumentoEsente1Click and Button1Click
    // do.
    connect(CheckCalcolo, &QCheckBox::toggled, this,
            [this](bool attivo) { ui::Guarded([&] { CalcoloAutomaticoCambiato(attivo); }); });
    // With automatic calculation off nothing happens now; the next calculation reads the box again
    // through DaImpostazioni.
    connect(CheckArrotonda, &QCheckBox::toggled, this, [this] {
        if (CheckCalcolo->isChecked()) ui::Guarded([this] { CalcolaTotali(); });
    });
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button1Click(); }); });
    // SerieprimaDocumento is 0 until the document has been registered, so a registered document
    // opens with the button disabled.
    Button1->setEnabled(SerieprimaDocumento == 0);
    // Menu entries are looked up by their caption. One that is not found is skipped, so a changed
    // caption silently leaves its command unconnected.
    const auto collega = [this](const QString &testo, void (TFDocumenti::*azione)()) {
        if (QAction *a = Azione(testo)) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this,
                    [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
        }
    };
    collega(QStringLiteral("Registra"), &TFDocumenti::Button1Click);
    collega(QStringLiteral("Documento Esente"), &TFDocumenti::DocumentoEsente1Click);
    if (QAction *a = Azione(QStringLiteral("Calcolo Automatico"))) {
        a->setEnabled(true);
        // The menu entry just flips the box; the toggled handlers then do the work, so menu and
        // box cannot disagree.
        connect(a, &QAction::triggered, CheckCalcolo, &QCheckBox::toggle);
    }
}

void TFDocumenti::CalcolaTotali()
{
    if (m_calcoloInCorso || !TestataPronta()) return;
    // Taken before the calculation, which may itself put the header in edit. Read later, it could
    // no longer tell the user's open edit from one begun here.
    const bool inModifica = Intestazione()->State() != db::DataSetState::Browse;
    m_calcoloInCorso = true;
    // Two flags are needed: CalcDoc(), which the line rules call, tests both, while the header's
    // OnChange handlers look at m_calcoloInCorso alone.
    CalcoloAttivo = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared before the scope guard, so it is destroyed after it: the VAT table is read again
    // while this object still exists. The guard also runs when the calculation throws, otherwise
    // the flags would stay set and no later total would be computed.
    documents::ScrittureLocali scritture(*Dati->Database3);
    const auto fine = qScopeGuard([this] {
        CalcoloAttivo = true;
        m_calcoloInCorso = false;
        documents::Rileggi(m_tabelle->Iva);
        QApplication::restoreOverrideCursor();
    });
    // The line being typed is settled first. An inserted line without an article code is dropped,
    // any other goes through CheckBrowseMode, so no line is left in edit when the totals are
    // worked out.
    db::Table *righe = Righe();
    if (righe->State() == db::DataSetState::Insert &&
        righe->FieldByName(QStringLiteral("CodiceArticolo")).IsNull())
        righe->Cancel();
    else
        righe->CheckBrowseMode();
    // The structure carries data both ways: the form's switches go in, and CalcDoc leaves in it
    // the reference warehouse and the counts that the labels below show.
    documents::StatoTotali stato;
    stato.opzioni =
        documents::OpzioniTotali::DaImpostazioni(CheckIvaCompresa->isChecked(), CheckArrotonda->isChecked());
    stato.nuovoDocumento = SerieprimaDocumento == 0;
    stato.gestioneRaee = GestioneRaee;
    stato.nonModificareScadenze = CheckNonModificareScadenze->isChecked();
    stato.trasportoVisibile = PaginaMostrata(PageControl1, TabTrasporto);
    stato.magazzinoRiferimento = MagazzinoRiferimento;
    stato.aliquotaIvaStandard =
        Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger();
    documents::Totali(*m_tabelle, *Dati->Database3, *Dati->Database2).CalcDoc(stato);
    MagazzinoRiferimento = stato.magazzinoRiferimento;
    EffettiPagamento();
    RegoleTestata()->ContrassegnoCliccato();
    // A header that was not being edited is posted again, so that the footer does not leave an
    // edit pending behind the user's back.
    if (!inModifica) Intestazione()->Post();
    // The labels are found by the start of their text, and each new text keeps that start so the
    // next run finds them again. For example, with 3 references "Referenze: 0" becomes "Referenze:
    // 3". Changing a prefix in one place alone stops the updates.
    for (QLabel *label : findChildren<QLabel *>()) {
        const QString testo = label->text();
        if (testo.startsWith(QLatin1String("Referenze:")))
            label->setText(QStringLiteral("Referenze: %1").arg(stato.referenze));
        else if (testo.startsWith(QLatin1String("Colli:")))
            label->setText(QStringLiteral("Colli: ") + QString::number(stato.colli));
        else if (testo.startsWith(QLatin1String("Confezioni:")))
            label->setText(QStringLiteral("Confezioni: ") +
                           FormatFloat(QStringLiteral("0.00"), stato.confezioni));
    }
}

// Recomputes the due dates alone, for the terms and amount given, without the line totals. It runs
// when the due-date page is opened, after a key in the payment combo and when the header rules ask
// for it. EffettiPagamento comes last, to match the controls to the terms.
void TFDocumenti::AggiornaScadenze(const QVariant &pagamento, double importo)
{
    documents::StatoTotali stato;
    stato.opzioni =
        documents::OpzioniTotali::DaImpostazioni(CheckIvaCompresa->isChecked(), CheckArrotonda->isChecked());
    stato.nuovoDocumento = SerieprimaDocumento == 0;
    stato.nonModificareScadenze = CheckNonModificareScadenze->isChecked();
    stato.trasportoVisibile = PaginaMostrata(PageControl1, TabTrasporto);
    documents::Totali(*m_tabelle, *Dati->Database3, *Dati->Database2)
        .AggiornaScadenze(stato, pagamento, importo);
    EffettiPagamento();
}

void TFDocumenti::CalcoloAutomaticoCambiato(bool attivo)
{
    // Switching on recomputes at once, since lines and header may have changed while it was off.
    // AggiornaPannelloRighe is optional and may be unset.
    if (attivo) {
        CalcolaTotali();
        if (AggiornaPannelloRighe) AggiornaPannelloRighe();
        return;
    }
    if (!TestataPronta()) return;
    // Same rule as in CalcolaTotali: a header that was not in edit is posted after the reset,
    // while an edit the user had open stays open.
    const bool inModifica = Intestazione()->State() != db::DataSetState::Browse;
    documents::StatoTotali stato;
    documents::Totali(*m_tabelle, *Dati->Database3, *Dati->Database2).Azzera(stato);
    if (!inModifica) Intestazione()->Post();
    for (QLabel *label : findChildren<QLabel *>())
        if (label->text().startsWith(QLatin1String("Referenze:")))
            label->setText(QStringLiteral("Referenze: 0"));
}

void TFDocumenti::DocumentoEsente1Click()
{
    // Stays in force until the function returns. The scope guard, declared later, runs first, so
    // its setChecked(true) raises no signal and the totals are computed once, by the explicit
    // call. Automatic calculation ends up on even if it was off before.
    const QSignalBlocker blocco(CheckCalcolo);
    CheckCalcolo->setChecked(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto fine = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        CheckCalcolo->setChecked(true);
        ui::Guarded([this] { CalcolaTotali(); });
    });
    Righe()->CheckBrowseMode();
    documents::Totali(*m_tabelle, *Dati->Database3, *Dati->Database2)
        .DocumentoEsente(app::SettingInteger(QStringLiteral("COD_AGE")));
}

void TFDocumenti::Button1Click()
{
    db::Table *righe = Righe();
    // Only a new line nobody typed into goes; a line being typed is kept, whatever follows.
    if (righe->State() == db::DataSetState::Insert &&
        righe->FieldByName(QStringLiteral("CodiceArticolo")).IsNull() && !righe->Modified() &&
        !DBGrid1->indexWidget(DBGrid1->currentIndex()))
        righe->Cancel();
    else
        righe->CheckBrowseMode();
    // A due date being typed is saved as a line is; one appended and left empty goes.
    if (m_tabelle->Scad->Active()) m_tabelle->Scad->CheckBrowseMode();
    {
        // Registering needs automatic totals on, but the toggled signal would run a whole
        // calculation here that registrazione.Registra() does anyway. The box stays checked
        // afterwards, even if the registration is refused.
        const QSignalBlocker blocco(CheckCalcolo);
        CheckCalcolo->setChecked(true);
    }
    PanelInferiore->setVisible(true);

    // A snapshot of the form's switches and visible panels. It is taken after the pending line and
    // due date are settled.
    documents::StatoRegistrazione stato;
    stato.arkRif = ArkRif;
    stato.tipoMov = TipoMov;
    stato.causaleMag = CausaleMag;
    stato.serieprimaDocumento = SerieprimaDocumento;
    stato.protocolloDocumento = ProtocolloDocumento;
    stato.paginaIntestazione = PaginaMostrata(PageControl1, TabIntestazione);
    stato.grigliaVisibile = Mostrato(DBGrid1);
    stato.pannelloPagamento = Mostrato(PanelPagamento);
    stato.pannelloAgente = Mostrato(PanelAgente);
    stato.ivaSospesaVisibile = Mostrato(CheckSospensione);
    stato.serieVisibile = Mostrato(ComboSerie);
    stato.trasportoVisibile = PaginaMostrata(PageControl1, TabTrasporto);
    stato.gestioneRaee = GestioneRaee;
    stato.nonModificareScadenze = CheckNonModificareScadenze->isChecked();
    stato.cambioProgressivo = Dati->Preferiti->FieldByName(QStringLiteral("CambioProgressivo")).AsBoolean();
    stato.aliquotaIvaStandard =
        Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger();
    stato.opzioni =
        documents::OpzioniTotali::DaImpostazioni(CheckIvaCompresa->isChecked(), CheckArrotonda->isChecked());
    // Must come before the date is read: DataRegistrazione() returns a null date both for an
    // invalid text and for an empty one. Once the check has passed, null can only mean that no
    // date was typed.
    if (!ControllaDataRegistrazione()) return;
    stato.dataRegistrazione = DataRegistrazione();
    stato.versioneDocumento = VersioneDocumento;

    // The registration talks to the user through these callbacks. A question counts as accepted
    // only on Yes; any other way of closing it is a no.
    documents::DialoghiRegistrazione dialoghi;
    dialoghi.domanda = [](const QString &testo) {
        return ui::MessageDlg(testo, ui::DialogType::Confirmation, ui::mbYesNo) ==
               ui::ResultOf(ui::Button::Yes);
    };
    dialoghi.informazione = [](const QString &testo) {
        ui::MessageDlg(testo, ui::DialogType::Information, ui::mbOk);
    };
    dialoghi.avviso = [](const QString &testo) { ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk); };
    documents::Registrazione registrazione(*m_tabelle, stato, dialoghi);
    registrazione.Avanzamento = [this](int valore, int massimo) {
        ProgressBar1->setMaximum(massimo);
        ProgressBar1->setValue(valore);
    };
    const auto magazzino = CreaMagazzino(registrazione, dialoghi);
    const QString modello = Intestazione()->FieldByName(QStringLiteral("Documento")).AsString();
    // The registration computes the totals itself: the header's triggers stay quiet meanwhile.
    CalcoloAttivo = false;
    m_calcoloInCorso = true;
    bool registrato = false;
    {
        // The inner block ends before the result is examined, so both flags are back to normal by
        // then. Without it, the CalcolaTotali call after changed credits would return at once
        // because m_calcoloInCorso was still true.
        const auto fine = qScopeGuard([this] {
            CalcoloAttivo = true;
            m_calcoloInCorso = false;
            documents::Rileggi(m_tabelle->Iva);
        });
        registrato = registrazione.Registra();
    }
    MagazzinoRiferimento = stato.magazzinoRiferimento;
    if (!registrato) {
        // The credits another workstation used are gone from what this document can use.
        if (registrazione.CreditiCambiati()) {
            // The credits are read again before the totals, which would otherwise still rest on
            // the old figures.
            m_testata->LeggiCrediti();
            CalcolaTotali();
        }
        return;
    }

    // From here the form holds a registered document: with SerieprimaDocumento no longer 0, later
    // calculations and a repeated "Registra" no longer treat it as new.
    SerieprimaRegistrata = registrazione.Serieprima();
    SerieprimaDocumento = registrazione.Serieprima();
    ProtocolloDocumento = registrazione.Protocollo();
    VersioneDocumento = stato.versioneDocumento;
    // Kept for the next document: ContestoRegole passes both values to the header rules.
    UltimoInizioTrasporto = Intestazione()->FieldByName(QStringLiteral("InizioTrasporto")).AsDate();
    UltimaOraTrasporto = Intestazione()->FieldByName(QStringLiteral("OraTrasporto")).AsString();
    Button1->setEnabled(false);
    const std::optional<documents::Modello> m = documents::Modello::Leggi(modello);
    if (m && m->Si("STOPCONFERMA"))
        ui::MessageDlg(QStringLiteral("Registrazione completata con successo (Protocollo ") +
                           QString::number(registrazione.Generale()) + QStringLiteral(")."),
                       ui::DialogType::Information, ui::mbOk);
    // A failed receipt or print keeps the registered document in the form, to register again.
    if (!DopoRegistrazione(modello)) {
        // The identifiers set above are kept, so the next attempt goes out with the number already
        // assigned rather than 0.
        Button1->setEnabled(true);
        return;
    }
    ProgressBar1->setValue(0);
    // The form stays open for another document only if the model was found, has AVVIANUOVO set and
    // the form was not opened from Primanota, Ricerca or Esplora. A missing model therefore closes
    // it, as does AVVIANUOVO on a form opened from Ricerca.
    const bool chiude = !m || !m->Si("AVVIANUOVO") || m_proprietario == Proprietario::Primanota ||
                        m_proprietario == Proprietario::Ricerca || m_proprietario == Proprietario::Esplora;
    if (chiude) {
        close();
    } else {
        Riavvio(modello);
        // Riavvio may change SerieprimaDocumento, so the button is set from its value after the
        // restart.
        Button1->setEnabled(SerieprimaDocumento == 0);
    }
}
