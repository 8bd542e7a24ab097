// The document form's glue for line details, the stock part of the registration, the steps
// after the commit, and the reload of a registered document.

#include "documents/Documenti.h"

#include "app/Cassa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Magazzino.h"
#include "documents/Modello.h"
#include "documents/Registrazione.h"
#include "documents/Riferimenti.h"
#include "documents/Riprendi.h"
#include "documents/Tabelle.h"
#include "documents/Totali.h"
#include "masterdata/Aggiorna.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// ApriDettagliRiga multiplies these in pairs, the first with the second and the third with the
// fourth, so a change to one of them changes the line's expected quantity.
const char *const kCampiColli[] = {"Colli", "Confezione", "ColliOmaggio", "ConfezioneOmaggio"};

double Numero(db::Table &t, const char *campo)
{
    return t.FieldByName(QLatin1String(campo)).AsFloat();
}

} // namespace

// --- Line details ---------------------------------------------------------------------------------

void TFDocumenti::CollegaRiferimenti()
{
    db::Table &mov = *Righe();
    for (const char *nome : kCampiColli) {
        db::Field &campo = mov.FieldByName(QLatin1String(nome));
        // All four fields share one handler, which reads the current line afresh and so does not
        // need to know which field changed.
        campo.OnChange.Add([this](db::Field &) { ColliCambiati(); });
    }
}

// Chooses what follows a change of packages: the details window for an article whose Dettagli is
// "S", otherwise a rescale when Base is negative. Both are put off with a zero timer, so that
// neither posts or moves the table inside the field's own change event.
void TFDocumenti::ColliCambiati()
{
    // The flag is off while code, not the user, writes the packages, as in GestioneDettagli,
    // RiscalaComposizione and RiprendiDocumento. Without this test those writes would queue
    // windows and rescales of their own.
    if (!AggiornaColli) return;
    db::Table &mov = *Righe();
    // A line with no article (0) skips the query and goes straight to the test on Base.
    const int articolo = mov.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    // The window opens once the edit that changed the packages has returned to the event loop,
    // once however many of the four fields that edit changed (a survey's line sets two).
    if (articolo > 0 &&
        Dati->Database2
                ->SelectValue(QStringLiteral("SELECT Dettagli FROM ARTICOLI WHERE Cod_Art = ?"), {articolo})
                .toString()
                .trimmed() == QLatin1String("S")) {
        // Queued for its own line: a run over every line ("Adegua Quantità Confezione") has
        // moved on to another when the window opens.
        if (m_dettagliInAttesa) return;
        // While this is set, further changes queue no second window.
        m_dettagliInAttesa = true;
        // The line number is captured by value, because the table's cursor may stand elsewhere
        // when the timer fires.
        const int rigo = mov.FieldByName(QStringLiteral("Rigo")).AsInteger();
        QTimer::singleShot(0, this, [this, rigo] {
            // Cleared before the guarded work, so an early return or an error there cannot leave
            // the flag set and block later windows.
            m_dettagliInAttesa = false;
            ui::Guarded([this, rigo] {
                db::Table &righe = *Righe();
                // If the cursor has moved, an edit open on the other line is posted before the
                // move. If the line has been deleted in the meantime, Locate finds nothing and no
                // window opens.
                if (righe.FieldByName(QStringLiteral("Rigo")).AsInteger() != rigo) {
                    if (righe.State() != db::DataSetState::Browse) righe.Post();
                    if (!righe.Locate(QStringLiteral("Rigo"), rigo)) return;
                }
                // The quantity is worked out only now, so it includes every field the finished
                // edit changed.
                ApriDettagliRiga();
            });
        });
        // An article with details never reaches the rescale below, even when its Base is negative.
        return;
    }
    if (mov.FieldByName(QStringLiteral("Base")).AsInteger() < 0) {
        const int rigo = mov.FieldByName(QStringLiteral("Rigo")).AsInteger();
        // The values are those at the moment of the change, and each change queues its own run.
        // Going from 2 x 6 to 3 x 10, with Colli set first, queues one run with 3 and 6 and
        // another with 3 and 10.
        const int colli = mov.FieldByName(QStringLiteral("Colli")).AsInteger();
        const double confezione = Numero(mov, "Confezione");
        QTimer::singleShot(0, this, [this, rigo, colli, confezione] {
            ui::Guarded([&] { RiscalaComposizione(rigo, colli, confezione); });
        });
    }
}

// Posts the open line, has the composition under rigoTesta recalculated for the new packages, then
// returns to that line in edit mode so that typing can go on.
void TFDocumenti::RiscalaComposizione(int rigoTesta, int colli, double confezione)
{
    db::Table &mov = *Righe();
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    {
        // The components' new packages open no details window of theirs.
        const bool aggiornaColli = AggiornaColli;
        AggiornaColli = false;
        // Puts back the earlier value rather than true, even after an exception, so a caller that
        // had already switched the flag off keeps it off.
        const auto ripristina = qScopeGuard([this, aggiornaColli] { AggiornaColli = aggiornaColli; });
        documents::RiscalaComposizione(*m_tabelle, rigoTesta, colli, confezione);
    }
    // The cursor is brought back to the head line before Edit, which reopens the editing that the
    // Post above ended.
    mov.Locate(QStringLiteral("Rigo"), rigoTesta);
    mov.Edit();
}

// The expected quantity counts paid and free goods together: 3 packages of 12 plus 1 free package
// of 6 give 42.
void TFDocumenti::ApriDettagliRiga()
{
    db::Table &mov = *Righe();
    GestioneDettagli(Numero(mov, "Colli") * Numero(mov, "Confezione") +
                     Numero(mov, "ColliOmaggio") * Numero(mov, "ConfezioneOmaggio"));
}

// Opens the details window on the current line with the expected quantity and, if the window
// computed a result, writes the four package values back and posts the line.
void TFDocumenti::GestioneDettagli(double quantita)
{
    ui::BusyCursor busy;
    db::Table &mov = *Righe();
    documents::RigaDettagli riga;
    riga.rigo = mov.FieldByName(QStringLiteral("Rigo")).AsInteger();
    riga.serieMag = mov.FieldByName(QStringLiteral("SerieMag")).AsInteger();
    riga.codiceArticolo = mov.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    riga.codiceProdotto = mov.FieldByName(QStringLiteral("CodiceProdotto")).AsInteger();
    riga.confezione = Numero(mov, "Confezione");
    riga.confezioneOmaggio = Numero(mov, "ConfezioneOmaggio");
    auto *form =
        new TFRiferimenti(this, m_tabelle, riga, mov.FieldByName(QStringLiteral("Descrizione")).AsString());
    // Runs on every way out, including the early return and exceptions. It sets the flag to true
    // whatever it was before, so a caller cannot count on it staying off across this call.
    const auto libera = qScopeGuard([this, form] {
        delete form;
        AggiornaColli = true;
    });
    form->QuantitaPrevista = quantita;
    form->TipoMovimento = TipoMov;
    form->SoloTotaleQuantita = SoloTotaleQuantita;
    form->SenzaOmaggio = SenzaOmaggio;
    {
        // The normal cursor lasts only as long as the window; the busy one returns for the writes
        // below.
        ui::SuspendBusyCursor normale;
        ui::ShowModal(form);
    }
    // A window left without "&Ritorna" computed nothing: the line keeps its packages.
    if (!form->Calcolato) return;
    AggiornaColli = false;
    // The line may already be in edit, from the change that opened the window, so Edit is called
    // only from Browse.
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
    mov.FieldByName(QStringLiteral("Colli")).SetAsInteger(form->Colli);
    mov.FieldByName(QStringLiteral("Confezione")).SetAsFloat(form->Confezione);
    mov.FieldByName(QStringLiteral("ColliOmaggio")).SetAsInteger(form->ColliOmaggio);
    mov.FieldByName(QStringLiteral("ConfezioneOmaggio")).SetAsFloat(form->ConfezioneOmaggio);
    mov.Post();
}

// --- Registration ---------------------------------------------------------------------------------

std::unique_ptr<documents::MovimentiMagazzino>
TFDocumenti::CreaMagazzino(documents::Registrazione &registrazione,
                           const documents::DialoghiRegistrazione &dialoghi)
{
    documents::ContestoMagazzino contesto;
    contesto.arkRif = ArkRif;
    contesto.causaleMag = CausaleMag;
    contesto.gestioneCauzioni = GestioneCauzioni;
    contesto.repartoModificabile = RepartoModificabile;
    contesto.bloccoListini = app::CurrentSession().flags.bloccoListiniArticoli;
    contesto.modoAggiornaListini = app::SettingYes(QStringLiteral("MODIFICALISTINI"))
                                       ? QStringLiteral("Tutti")
                                       : QStringLiteral("Aggiorna");
    ModoAggiornaListini = contesto.modoAggiornaListini;
    contesto.dataRegistrazione = DataRegistrazione();
    contesto.arrotonda = CheckArrotonda->isChecked();
    auto magazzino = std::make_unique<documents::MovimentiMagazzino>(*m_tabelle, *Dati->Database2,
                                                                     *Dati->Database3, contesto, dialoghi);
    // The callback holds this form's pointer, so the form must outlive the returned object. It
    // turns the outcome of a modal price window into the answer the stock code expects.
    magazzino->MostraListinoVendita = [this](const documents::RigaListinoVendita &riga) {
        auto *form = new TFAggiorna(this);
        const auto libera = qScopeGuard([form] { delete form; });
        form->Ingressi() = riga.ingressi;
        form->Label5->setText(riga.codice);
        form->Label6->setText(riga.descrizione);
        form->FormatoPrezzo = riga.formatoPrezzo;
        // The article, its texts and the price format are set before these calls, which work on
        // them in this order.
        form->FiltraArticolo();
        form->Prepara();
        form->Esegui();
        // The outcome "Tutti" counts as accepted even when Accettato is not set.
        return documents::EsitoListinoVendita{form->Esito, form->Precedente,
                                              form->Accettato || form->Esito == QLatin1String("Tutti")};
    };
    // Only a document not yet registered can be a "Rettifica" here: registering an existing one
    // again passes false, whatever its type.
    const bool rettifica =
        SerieprimaDocumento == 0 &&
        Intestazione()->FieldByName(QStringLiteral("Tipo")).AsString() == QLatin1String("Rettifica");
    // The registration is connected to this object before the caller takes ownership, so the
    // caller must keep it until the registration has finished.
    documents::CollegaMagazzino(registrazione, *magazzino, rettifica);
    return magazzino;
}

// Gathers the receipt's data and hands it to the till's hook. Failures leave as exceptions, which
// DopoRegistrazione turns into a warning.
bool TFDocumenti::PreparaScontrino()
{
    // The till receipt belongs to the point of sale; without it the receipt is reported missing.
    if (!app::Cassa::ScontrinoDocumento) throw db::Error(QStringLiteral("Scontrino fiscale non disponibile"));
    db::Table *t = Intestazione();
    app::DatiScontrino dati;
    dati.modello = t->FieldByName(QStringLiteral("Documento")).AsString();
    dati.serieprima = SerieprimaRegistrata;
    // When several rows share the same Fonte, the lowest Cod_Mas is taken.
    dati.codMastro = Dati->Database2
                         ->SelectValue(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? "
                                                      "ORDER BY Cod_Mas"),
                                       {ArkRif})
                         .toInt();
    dati.segno = TipoMov == QLatin1String("Carico") ? QStringLiteral("D") : QStringLiteral("A");
    const int pagamento = t->FieldByName(QStringLiteral("Pagamento")).AsInteger();
    // A document with no payment code counts as not paid at once, and the lookup is skipped.
    dati.pagamentoImmediato =
        pagamento > 0 && documents::LeggiPagamento(*Dati->Database2, pagamento).immediato;
    dati.utilizzoCrediti = Money::FromDouble(t->FieldByName(QStringLiteral("UtilizzoCrediti")).AsFloat());
    app::Cassa::ScontrinoDocumento(this, dati);
    return true;
}

// False comes back only when the chosen report is not registered; a print the user leaves undone
// still returns true.
bool TFDocumenti::StampaDopoRegistrazione()
{
    return Button8Click();
}

// Runs the receipt and then the print, as the model asks. The document is already committed, so
// errors end here as a warning and a false result, and a failed receipt also skips the print.
bool TFDocumenti::DopoRegistrazione(const QString &modello)
{
    const std::optional<documents::Modello> m = documents::Modello::Leggi(modello);
    if (!m) return true;
    // Names the step under way, so that the single catch below can tell the user which one failed.
    QString fase = QStringLiteral("dello scontrino");
    try {
        // A total of 0 still gives a receipt, while a total of -10 gives none.
        if (m->Si("STAMPASCONTRINO") && Intestazione()->FieldByName(QStringLiteral("Totale")).AsFloat() >= 0)
            PreparaScontrino();
        fase = QStringLiteral("del documento");
        if (m->Si("STAMPADOC") && !StampaDopoRegistrazione())
            throw db::Error(QStringLiteral("stampa non riuscita"));
    } catch (const std::exception &error) {
        qWarning().noquote() << "Dopo la registrazione" << fase << ":" << error.what();
        ui::MessageDlg(QStringLiteral("Errore durante la stampa ") + fase +
                           QStringLiteral(". Stampa Annullata!"),
                       ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    return true;
}

// --- Reload ---------------------------------------------------------------------------------------

void TFDocumenti::RiprendiDocumento()
{
    // Calculation stays off until the rows, the date, the VAT box and the currency are in place,
    // so it does not run on a half-loaded document.
    CheckCalcolo->setChecked(false);
    AggiornaColli = false;
    const auto fine = qScopeGuard([this] {
        AggiornaColli = true;
        // The grid is never left on half-filled copies.
        Righe()->Refresh();
        m_tabelle->Det->Refresh();
    });
    documents::OpzioniRipresa opzioni;
    opzioni.costoDaAcquisti = CostoDaAcquisti;
    opzioni.aliquotaIvaStandard =
        Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger();
    opzioni.formatoPrezzo = app::CurrentSession().formats.editPrezzo;
    opzioni.decimali = app::SettingInteger(QStringLiteral("DECIMALI"));
    // Read before the rows: a change committed in between makes the re-registration refuse, never
    // overwrite.
    VersioneDocumento = documents::VersioneDocumento(*Dati->Database2, SerieprimaDocumento);
    const documents::DocumentoRipreso ripreso =
        documents::RiprendiDocumento(*m_tabelle, *Dati->Database2, SerieprimaDocumento, opzioni);
    EditRegistrazione->setText(FormatDate(ripreso.dataRegistrazione));
    CheckIvaCompresa->setChecked(ripreso.ivaCompresa);
    DivisaScelta();
    CheckCalcolo->setChecked(true);
    ImpostaSoggetti();
    resize(LarghezzaForm, height());
    // The form has just taken its full width, so one that starts further right is moved left to
    // make room: from x 300 it goes to 50, from x 20 it stays.
    if (x() > 50) move(50, y());
    // Shown by the model, whichever page is in front.
    if (!ListDocumentiDistinta->isHidden()) {
        // Cleared first, or a second reload would add to the entries of the one before.
        ListDocumentiDistinta->clear();
        ListDocumentiDistinta->addItems(ripreso.documentiInDistinta);
    }
    // Model, number and series of a registered document change only through "Modifica Estremi".
    ComboModello->setEnabled(false);
    EditNumero->setEnabled(false);
    ComboSerie->setEnabled(false);
    Button1->setEnabled(true);
}
