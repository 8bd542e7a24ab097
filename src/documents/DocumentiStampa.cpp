// The document form's printing: "&Stampa", the handover to the print manager, the customer card
// and the loading list.
#include "documents/Documenti.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "documents/StampaDocumento.h"
#include "documents/Tabelle.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

#include <optional>

namespace {

using documents::Copia;

// The order matters: PreparaStampaDocumento passes the copies' names to the print buffer as a
// plain list, where only the position tells one from another.
constexpr Copia kOrdineBuffer[] = {Copia::Int, Copia::Mov, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Det};

// The model columns the printing reads, by the header's model code.
struct ModelloStampa {
    QString modulo, orientamento, messaggio;
    // Kept as a variant so that an empty column reaches ScegliStampa as null and not as 0.
    QVariant copie;
    bool stampaMessaggio = false, allegati = false, cmr = false, noteScontrino = false;
};

// Columns are read by position, so the indexes below must follow the order of the SELECT.
ModelloStampa LeggiModello(const QString &codice)
{
    ModelloStampa m;
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "SELECT MODULO, ORIENTAMENTO, COPIE, STAMPAMESS, MESSAGGIO, ALLEGATI, CMR, NOTESCONTRINO "
            "FROM MODELLI WHERE CODICE = ?"),
        {codice});
    // An unknown model gives empty texts, a null copy count and all flags off, so no message and
    // no accompanying papers.
    if (!db::Avanti(query)) return m;
    // Only an exact "S" means yes; null, "N" and a lower-case "s" all mean no.
    auto si = [&query](int i) { return query.value(i).toString() == QLatin1String("S"); };
    m.modulo = query.value(0).toString();
    m.orientamento = query.value(1).toString();
    m.copie = query.value(2);
    m.stampaMessaggio = si(3);
    m.messaggio = query.value(4).toString();
    m.allegati = si(5);
    m.cmr = si(6);
    m.noteScontrino = si(7);
    return m;
}

// The working tables open again and the form back to its size, whatever happened in between.
class DopoStampa {
public:
    // Button8Click creates this before its other work, so the clean-up runs on every return and on
    // exceptions.
    explicit DopoStampa(TFDocumenti &form) : m_form(form) {}
    ~DopoStampa()
    {
        // An exception leaving a destructor would end the program, so errors are shown here
        // instead.
        try {
            TDati::RefreshQuery(Dati->Fornitori);
            TDati::RefreshQuery(Dati->Clienti);
            m_form.RiapriTabelleStampa();
        } catch (const std::exception &error) {
            ui::ShowError(error);
        }
    }
    // The form steps aside for the rest of the print, as every printing window does.
    void Riduci() { m_ridotta.emplace(&m_form); }
    // The form stays minimised while the document search e-mails the document.
    void Lascia()
    {
        // Does nothing if Riduci has not been called.
        if (m_ridotta) m_ridotta->Keep();
    }

    // A copy would run the clean-up twice.
    DopoStampa(const DopoStampa &) = delete;
    DopoStampa &operator=(const DopoStampa &) = delete;

private:
    TFDocumenti &m_form;
    // Ends after the destructor's body: the form comes back once its tables are open again.
    std::optional<ui::Minimised> m_ridotta;
};

// Tells the user when a report is missing and leaves the consequence to the caller: the main print
// stops, an accompanying paper is just skipped.
bool Disponibile(int codice)
{
    if (app::IsRegistered(codice)) return true;
    ui::MessageDlg(documents::StampaNonDisponibile(codice), ui::DialogType::Warning, ui::mbOk);
    return false;
}

} // namespace

// Carriers are looked up among the suppliers; a document with no carrier (0) gives an empty name
// without a query.
QString TFDocumenti::NomeVettoreStampa() const
{
    const int vettore = Intestazione()->FieldByName(QStringLiteral("Vettore")).AsInteger();
    if (vettore == 0) return QString();
    return Dati->Database2
        ->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"), {vettore})
        .toString();
}

// Opens only the tables that are closed, so it can be called again after each print and once more
// by DopoStampa.
void TFDocumenti::RiapriTabelleStampa()
{
    for (Copia copia : kOrdineBuffer) {
        db::Table *table = m_tabelle->Tabella(copia);
        if (!table->Active()) table->Open();
    }
}

// Recalculates the document, picks the report from the model, prints or e-mails it, then prints
// the papers that go with it. It returns false only when the main report is not registered; a
// print left undone returns true.
bool TFDocumenti::Button8Click()
{
    // Only a warning: an unregistered document still prints, and PreparaStampaDocumento marks it
    // as pro forma.
    if (SerieprimaDocumento == 0)
        ui::MessageDlg(documents::kStampaProForma, ui::DialogType::Warning, ui::mbOk);
    DopoStampa dopo(*this);
    ui::BusyCursor busy;

    CalcDoc();
    db::Table &testata = *Intestazione();
    // Counted while the lines are still open, since preparing the print closes them.
    const int righeVisibili = Righe()->RecordCount();
    const bool bordero = testata.FieldByName(QStringLiteral("Bordero")).AsBoolean();
    // Read now because the header is closed during the print; the accompanying papers reuse these
    // texts.
    const QString vettore = NomeVettoreStampa();
    const QString nominativo = ComboSoggetto->currentText();
    if (bordero) documents::ScriviColli(*Dati->Database3, testata, nominativo, ComboAgente->currentText());

    const ModelloStampa modello = LeggiModello(testata.FieldByName(QStringLiteral("Documento")).AsString());
    // PreparaStampaDocumento passes this on, so it must be set before the dialog is prepared. It
    // is emptied when the model prints no message, so that an earlier one does not linger.
    MessaggioStampa = modello.stampaMessaggio ? modello.messaggio : QString();
    const documents::SceltaStampa scelta =
        documents::ScegliStampa(modello.modulo, modello.orientamento, modello.copie, righeVisibili);
    // The user is told, but the print goes on with the report already chosen.
    if (scelta.ricevutaTroppoLunga) {
        ui::SuspendBusyCursor normale;
        ui::MessageDlg(documents::kRicevutaTroppoLunga, ui::DialogType::Warning, ui::mbOk);
    }
    const bool posta = !DestinatarioPosta.isEmpty();
    if (!Disponibile(scelta.codice)) return false;

    // The form is minimised only after the check on the report, so a refusal leaves it in view.
    dopo.Riduci();
    // Taken before the dialog is set up, because PreparaStampaDocumento closes the header.
    const QString note = testata.FieldByName(QStringLiteral("Note")).AsString();
    auto imposta = [&](TQRDialog &dialogo) {
        dialogo.DestinatarioPosta = DestinatarioPosta;
        // Sent only: the document goes to the outbox and not to a printer.
        dialogo.CheckBox3->setChecked(posta);
        dialogo.SetTabVisible(dialogo.TabSheet4, modello.noteScontrino);
        dialogo.Edit2->setText(note);
        PreparaStampaDocumento(dialogo);
        dialogo.SpinEdit1->setValue(scelta.copie);
    };
    if (posta) {
        // An e-mailed document ends here: the attachments, the CMR and the loading papers are not
        // printed.
        dopo.Lascia();
        printing::StampaDiretta(this, scelta.codice, imposta);
        return true;
    }
    const bool stampato = printing::StampaReport(this, scelta.codice, imposta);
    // Needed before the papers below and not only at the end, because the CMR reads the header
    // again.
    RiapriTabelleStampa();
    // The papers that go with the document follow its print, never a print left undone.
    if (!stampato) return true;

    if (modello.allegati && Disponibile(76)) {
        // This report gets only the document's key, holder and copies, so the working tables stay
        // open.
        printing::StampaReport(this, 76, [&](TQRDialog &dialogo) {
            dialogo.SeriePrimaDocumento = SerieprimaDocumento;
            dialogo.IntestatarioDocumento = nominativo;
            dialogo.SpinEdit1->setValue(scelta.copie);
        });
    }
    if (modello.cmr && Disponibile(78)) {
        printing::StampaReport(this, 78, [&](TQRDialog &dialogo) {
            PreparaStampaDocumento(dialogo);
            // Its own file, beside the document's.
            dialogo.TitoloStampa = QStringLiteral("CMR ") + dialogo.TitoloStampa;
            dialogo.IntestatarioDocumento = nominativo;
            dialogo.NomeVettore = vettore;
            // One copy, whatever number the document itself is printed in.
            dialogo.SpinEdit1->setValue(1);
        });
        RiapriTabelleStampa();
    }
    if (bordero && Disponibile(144)) {
        printing::StampaReport(this, 144, [&](TQRDialog &dialogo) {
            dialogo.NomeVettore = vettore;
            dialogo.SpinEdit1->setValue(1);
        });
    }
    return true;
}

// For callers with no dialog at hand: it fills the print manager that is already open and throws
// if there is none.
void TFDocumenti::PreparaStampaDocumento()
{
    if (QRDialog == nullptr) throw db::Error(QStringLiteral("Nessuna gestione stampa aperta."));
    PreparaStampaDocumento(*QRDialog);
}

// Copies the form's texts and settings to the dialog, then closes the working tables and lets the
// print buffer open them. Whatever is needed from those tables must be read before the Close, and
// the caller must call RiapriTabelleStampa before using them again.
void TFDocumenti::PreparaStampaDocumento(TQRDialog &dialogo)
{
    db::Table &testata = *Intestazione();
    TDati::RefreshQuery(Dati->Pagamenti);
    // Remembered here because the same answer decides both the call below and the Post further
    // down.
    const bool modifica =
        testata.State() == db::DataSetState::Edit || testata.State() == db::DataSetState::Insert;
    if (modifica) DBLookupComboBox7Click();

    dialogo.ProForma = SerieprimaDocumento == 0;
    dialogo.StampaProspettoCauzioni = false; // the form has no "Prospetto cauzioni" box
    dialogo.IntestatarioDocumento = ComboSoggetto->currentText();
    dialogo.DescrizionePagamento =
        Dati->Database2
            ->SelectValue(QStringLiteral("SELECT PAGAMENTO FROM PAGAMENTI WHERE COD_PAG = ?"),
                          {testata.FieldByName(QStringLiteral("Pagamento")).AsInteger()})
            .toString();
    dialogo.NomeAgente = ComboAgente->currentText();
    dialogo.DescrizioneDivisa = ComboDivisa->currentText();
    dialogo.SoggettoDocumento = ArkRif;
    dialogo.CodiceFiscaleDocumento = testata.FieldByName(QStringLiteral("CodiceFiscale")).AsString();
    dialogo.NomeVettore = NomeVettoreStampa();
    dialogo.DescrizioneModello = ComboModello->currentText();
    const QString tipo = testata.FieldByName(QStringLiteral("Tipo")).AsString().trimmed();
    // A Tipo that is empty or only spaces falls back on the model's name for the title.
    dialogo.TitoloStampa =
        documents::TitoloStampaDocumento(tipo.isEmpty() ? ComboModello->currentText() : tipo,
                                         testata.FieldByName(QStringLiteral("Numero")).Value(),
                                         testata.FieldByName(QStringLiteral("Data")).AsDate());
    dialogo.GestioneRaee = GestioneRaee;
    dialogo.MessaggioModello = MessaggioStampa;
    dialogo.DescrizioneSpesa1 = LabelSpesa[0]->text();
    dialogo.DescrizioneSpesa2 = LabelSpesa[1]->text();
    dialogo.DescrizioneSpesa3 = LabelSpesa[2]->text();
    // isHidden tells only whether the label itself was hidden. isVisible would also be false when
    // its page is not in front, and the expense would vanish from the print.
    dialogo.Spesa1Visibile = !LabelSpesa[0]->isHidden();
    dialogo.Spesa2Visibile = !LabelSpesa[1]->isHidden();
    dialogo.Spesa3Visibile = !LabelSpesa[2]->isHidden();
    dialogo.DescrizioneBonifico = LabelBonifico->text();
    dialogo.IvaSospesaVisibile = !CheckSospensione->isHidden();
    dialogo.IvaSospesa = CheckSospensione->isChecked();
    dialogo.PrezziIvaCompresa = CheckIvaCompresa->isChecked();
    dialogo.SerieVisibile = !LabelSerie->isHidden();
    dialogo.ArrotondaImporti = CheckArrotonda->isChecked();
    dialogo.CollegamentiVisibili = !ListDocumentiDistinta->isHidden();
    dialogo.ListBox2->clear();
    for (int i = 0; i < ListDocumentiDistinta->count(); ++i)
        dialogo.ListBox2->addItem(ListDocumentiDistinta->item(i)->text());
    const int codice = testata.FieldByName(QStringLiteral("Codice")).AsInteger();
    // Without a holder's code, StampaPrezziNominativo keeps the value the dialog already had.
    if (codice > 0) {
        // A table name cannot be a bound parameter, so it is one of two fixed names; any ArkRif
        // other than "Fornitori" reads CLIENTI.
        const QString tabella =
            ArkRif == QLatin1String("Fornitori") ? QStringLiteral("FORNITORI") : QStringLiteral("CLIENTI");
        dialogo.StampaPrezziNominativo =
            Dati->Database2
                ->SelectValue(QStringLiteral("SELECT STAMPAPREZZI FROM %1 WHERE COD_CLI = ?").arg(tabella),
                              {codice})
                .toString() == QLatin1String("S");
    }

    // The open edit is stored before the header closes, so that the print includes it.
    if (modifica) testata.Post();
    QString formati[3];
    const char *prezzi[3] = {"UnitarioIE", "UnitarioIC", "Finito"};
    // The display formats belong to the form's own fields, so they are saved before the Close and
    // set again on the buffer's fields after it opens. A price field the lines lack leaves its
    // format empty.
    for (int i = 0; i < 3; ++i)
        if (const db::Field *field = Righe()->FindField(QLatin1String(prezzi[i])))
            formati[i] = field->DisplayFormat();
    QStringList copie;
    for (Copia copia : kOrdineBuffer) {
        // Each copy is closed on the form's side before the buffer opens it by name.
        m_tabelle->Tabella(copia)->Close();
        copie << m_tabelle->NomeCopia(copia);
    }
    printing::BufferDocumento &buffer = dialogo.Buffer();
    // The buffer is told which copies to use before it opens them.
    buffer.Punta(copie);
    buffer.Apri();
    for (int i = 0; i < 3; ++i)
        buffer.Table2->FieldByName(QLatin1String(prezzi[i])).SetDisplayFormat(formati[i]);
}

// The loading list's code depends on two settings. StampaListadiCarico1Click works it out in the
// same way, so the menu entry is enabled for the report that will print.
void TFDocumenti::AggiornaMenuStampa()
{
    Azione(QStringLiteral("Stampa Scheda Cliente"))->setEnabled(app::IsRegistered(115));
    Azione(QStringLiteral("Stampa Lista di Carico"))
        ->setEnabled(app::IsRegistered(
            documents::CodiceListaCarico(app::SettingYes(QStringLiteral("ListaTesto")),
                                         app::SettingYes(QStringLiteral("GestioneLibri")))));
}

void TFDocumenti::StampaSchedaCliente1Click()
{
    if (!Disponibile(115)) return;
    printing::StampaReport(this, 115);
    Button1->setFocus();
}

// Writes the loading data from the document's lines, prints the list, then puts the lines back as
// they were on screen.
void TFDocumenti::StampaListadiCarico1Click()
{
    ui::BusyCursor busy;
    db::Table &righe = *Righe();
    // Writing the list moves through the lines, so the place is saved and the controls are
    // switched off to keep the grid still.
    const db::Bookmark segno = righe.GetBookmark();
    righe.DisableControls();
    try {
        righe.First();
        documents::ScriviBordero(*Dati->Database3, *Dati->Database2, righe,
                                 ArkRif == QLatin1String("Clienti"),
                                 app::SettingYes(QStringLiteral("GestioneLibri")));
        const int codice = documents::CodiceListaCarico(app::SettingYes(QStringLiteral("ListaTesto")),
                                                        app::SettingYes(QStringLiteral("GestioneLibri")));
        // The list names the document it covers: model, number, date and holder.
        const QString riferimento =
            printing::SottotitoloDocumento(ComboModello->currentText(), EditNumero->text(),
                                           printing::DataStampata(*EditData), ComboSoggetto->currentText());
        if (Disponibile(codice))
            printing::StampaReport(this, codice,
                                   [&riferimento](TQRDialog &dialogo) { dialogo.Riferimento = riferimento; });
    } catch (const std::exception &) {
        // The exception goes no further: the user sees a fixed message, and the lines below still
        // run.
        ui::SuspendBusyCursor normale;
        ui::MessageDlg(documents::kErroreListaCarico, ui::DialogType::Warning, ui::mbOk);
    }
    // The position is restored before the controls come back, so the grid does not show the jump.
    // An invalid bookmark is skipped.
    if (segno.IsValid()) righe.GotoBookmark(segno);
    righe.EnableControls();
}
