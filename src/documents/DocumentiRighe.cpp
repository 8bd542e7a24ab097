// The document form's header rules, line pricing and line grid: the form keeps the logic units
// (TestataDocumento, Prezzi, RigheDocumento) in step with its controls and turns their outcomes
// into messages, captions and grid moves.

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "documents/Listino.h"
#include "documents/Modello.h"
#include "documents/Prezzi.h"
#include "documents/Registrazione.h"
#include "documents/RiferimentiCalcoli.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "documents/Totali.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RArticoli.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/KeyLookup.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumericKeys.h"
#include "printing/Periodo.h"

#include <QDate>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

const QString kRicalcolaPrezzi = QStringLiteral("Vuoi realmente ricalcolare i prezzi per questo documento?");

int PreferitoIntero(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return 0;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field ? field->AsInteger() : 0;
}

// Runs a handler for the events of one object (key presses of the grid's cell editors, the
// subject combo losing the focus).
class Filtro : public QObject {
public:
    Filtro(QObject *parent, std::function<bool(QObject *, QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};

// The field of a grid column ("" when the grid shows no dataset).
QString CampoColonna(const ui::DBGrid *grid, int colonna)
{
    const auto *model = qobject_cast<const db::DatasetModel *>(grid->model());
    return model && colonna >= 0 && colonna < model->columnCount() ? model->FieldNameAt(colonna) : QString();
}

// The line has neither an article nor a description yet.
bool RigaSenzaCodice(db::Dataset &mov)
{
    return mov.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger() == 0 &&
           mov.FieldByName(QStringLiteral("Descrizione")).AsString().trimmed().isEmpty();
}

int ColonnaDescrizione(const ui::DBGrid *grid)
{
    const auto *model = qobject_cast<const db::DatasetModel *>(grid->model());
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (model->FieldNameAt(c).compare(QLatin1String("Descrizione"), Qt::CaseInsensitive) == 0) return c;
    return 1;
}

// Profiles that may not change the prices of the lines (BloccaDistinta): typing in a unit-price
// cell of a line that has a price is refused.
bool PrezzoBloccato(const TFDocumenti &form, const QKeyEvent &key)
{
    if (!app::CurrentSession().flags.bloccaDistinta) return false;
    const QString campo = CampoColonna(form.DBGrid1, form.DBGrid1->currentIndex().column());
    if (!campo.startsWith(QLatin1String("Unitario"), Qt::CaseInsensitive)) return false;
    db::Table *mov = form.Righe();
    if (!mov->Active() || mov->IsEmpty() || mov->FieldByName(QStringLiteral("UnitarioIE")).AsFloat() == 0)
        return false;
    const QString testo = key.text();
    const bool digita = (!testo.isEmpty() && testo.at(0).isPrint()) || key.key() == Qt::Key_Backspace ||
                        key.key() == Qt::Key_Delete || key.key() == Qt::Key_F2;
    if (digita) QApplication::beep();
    return digita;
}

} // namespace

namespace documents {

RicercaArticolo RicercaConSelettore(QWidget *owner)
{
    return [owner](const QString &testo) {
        TRArticoli picker(owner);
        picker.Edit1->setText(testo);
        picker.Ricerca();
        SceltaArticolo scelta;
        if (picker.SceltaManuale()) {
            ui::ShowModal(&picker);
            scelta.mostrata = true;
        } else {
            switch (picker.GrigliaRisultato()) {
            case 1:
                picker.DBGrid1DblClick();
                break;
            case 2:
                picker.DBGrid2DblClick();
                break;
            case 3:
                picker.DBGrid3DblClick();
                break;
            default:
                break;
            }
        }
        scelta.codArt = picker.CodArtScelto();
        scelta.codAlt = picker.CodAltScelto();
        return scelta;
    };
}

} // namespace documents

// --- Creation -------------------------------------------------------------------------------------

void TFDocumenti::CreaRegole()
{
    m_righe = new documents::RigheDocumento(*m_tabelle, this);
    m_prezzi = std::make_shared<documents::Prezzi>(*m_tabelle, *Dati->Database2);
    m_testata = std::make_shared<documents::TestataDocumento>(*Intestazione(), *Dati->Database2);
    m_righe->CalcDoc = [this] { CalcDoc(); };
    m_righe->Ufficiale = [this](int articolo, const QDate &data) {
        return m_prezzi->Ufficiale(articolo, data);
    };
    m_prezzi->Avanzamento = [this](int fatte, int totale) {
        ProgressBar1->setMaximum(std::max(totale, 1));
        ProgressBar1->setValue(fatte);
    };
    // Lines created or saved follow the form's state of the moment.
    db::Table *mov = Righe();
    mov->OnNewRecord.AddFirst([this](db::Dataset &) { ContestoRegole(); });
    mov->BeforePost.AddFirst([this](db::Dataset &) { ContestoRegole(); });
    m_testata->AggiornaScadenze = [this] {
        db::Table *t = Intestazione();
        AggiornaScadenze(t->FieldByName(QStringLiteral("Pagamento")).Value(),
                         t->FieldByName(QStringLiteral("DaPagare")).AsFloat());
    };
    ColleghiTestata();
    ColleghiGriglia();
    ColleghiMenu();
    ColleghiTrasporto();
}

void TFDocumenti::ContestoRegole()
{
    db::Table *t = Intestazione();
    const QString divisa =
        t->Active() ? t->FieldByName(QStringLiteral("Divisa")).AsString().trimmed() : QString();
    documents::DocumentoPrezzi &d = m_prezzi->documento;
    d.arkRif = ArkRif;
    d.listinoCorrente = ListinoCorrente;
    d.senzaVendiUltimo = m_testata->senzaVendiUltimo;
    d.documentoEsente = DocumentoEsente;
    d.costoDaAcquisti = CostoDaAcquisti;
    d.ivaCompresa = CheckIvaCompresa->isChecked();
    d.data = t->Active() ? t->FieldByName(QStringLiteral("Data")).AsDate() : QDate();
    d.soggetto = t->Active() ? t->FieldByName(QStringLiteral("Codice")).AsInteger() : 0;
    d.divisa = divisa.isEmpty() ? app::Setting(QStringLiteral("DIVISA")).trimmed() : divisa;
    d.modello = t->Active() ? t->FieldByName(QStringLiteral("Documento")).AsString().trimmed() : QString();
    d.formatoPrezzo = Righe()->FieldByName(QStringLiteral("UnitarioIE")).EditFormat();

    documents::RigheDocumento::Opzioni &o = m_righe->opzioni;
    o.calcoloAutomatico = CheckCalcolo->isChecked();
    o.ivaCompresa = d.ivaCompresa;
    o.arrotonda = CheckArrotonda->isChecked();
    o.cambioDocumento = CambioDocumento;
    o.decimali = app::SettingInteger(QStringLiteral("DECIMALI"));
    o.magazzinoRiferimento = MagazzinoRiferimento;
    o.soloTotaleQuantita = SoloTotaleQuantita;
    o.causale = t->Active() ? t->FieldByName(QStringLiteral("Causale")).AsString() : QString();
    o.aliquotaStandard = PreferitoIntero("AliquotaIvaStandard");
    o.data = d.data;
    o.acquistoDaGruppo = CausaleMag == QLatin1String("Acquisto") && d.soggetto > 0 &&
                         d.soggetto == app::SettingInteger(QStringLiteral("GRUPPO"));

    documents::TestataDocumento &h = *m_testata;
    h.arkRif = ArkRif;
    h.nuovoDocumento = SerieprimaDocumento == 0;
    h.listinoModello = ListinoModello;
    h.modelloPreferito = Dati->Preferiti && Dati->Preferiti->Active() && !Dati->Preferiti->IsEmpty()
                             ? Dati->Preferiti->FieldByName(QStringLiteral("Mod_Pref")).AsString()
                             : QString();
    h.aliquotaStandard = o.aliquotaStandard;
    h.ultimoInizioTrasporto = UltimoInizioTrasporto;
    h.ultimaOraTrasporto = UltimaOraTrasporto;
    if (const auto modello = documents::Modello::Leggi(d.modello)) {
        h.compensaCrediti = modello->Si("COMPENSACREDITI");
        h.puntatore = modello->Testo("PUNTATORE");
    }
}

// --- Header ---------------------------------------------------------------------------------------

void TFDocumenti::ColleghiTestata()
{
    db::Table *t = Intestazione();
    t->OnNewRecord.Add([this](db::Dataset &ds) {
        const bool calcolo = CalcoloAttivo;
        CalcoloAttivo = false;
        ContestoRegole();
        m_testata->NuovaRiga(ds);
        CalcoloAttivo = calcolo;
    });
    db::Field &codice = t->FieldByName(QStringLiteral("Codice"));
    codice.OnValidate = [this](db::Field &, const QVariant &) { ContestoRegole(); };
    codice.OnChange.Add([this](db::Field &) {
        ListinoCorrente = m_testata->listinoCorrente;
        GroupSaldo->setVisible(m_testata->soggetto.saldoVisibile);
        MostraCodiceIva();
    });
    connect(ComboSoggetto, &ui::DBCodeField::CodeChosen, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { ui::Guarded([this] { DBLookupComboBox7Click(); }); }, Qt::QueuedConnection);
    });
    // Leaving the field runs after the typed text was written; opening its list is not leaving.
    ComboSoggetto->CodeEdit()->installEventFilter(new Filtro(ComboSoggetto, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !ComboSoggetto->List())
            QMetaObject::invokeMethod(
                this, [this] { ui::Guarded([this] { LasciaSoggetto(); }); }, Qt::QueuedConnection);
        return false;
    }));
    // The clerk knows a subject by its own code (Id_Cli, "C1") as much as by its name; the field
    // finds names and the numeric key only. A typed text that is not a key and is a subject's own
    // code is turned into its key before the field reads it (Enter, or leaving the field).
    ComboSoggetto->CodeEdit()->installEventFilter(new Filtro(
        ComboSoggetto, [this, codici = std::shared_ptr<ui::KeyLookup>()](QObject *, QEvent *event) mutable {
            const bool invio = event->type() == QEvent::KeyPress &&
                               (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
            if (!invio && event->type() != QEvent::FocusOut) return false;
            QLineEdit *edit = ComboSoggetto->CodeEdit();
            const QString scritto = edit->text().trimmed();
            bool numero = false;
            scritto.toLongLong(&numero);
            db::Dataset *elenco = ComboSoggetto->ListSource();
            // Id_Cli holds at most 10 characters in both archives: a longer text is a name.
            if (scritto.isEmpty() || scritto.size() > 10 || numero || edit->isReadOnly() || elenco == nullptr)
                return false;
            const QString tabella =
                ArkRif == QLatin1String("Clienti") ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI");
            if (!codici || codici->Table() != tabella)
                codici = std::make_shared<ui::KeyLookup>(elenco->GetDatabase(), tabella,
                                                         QStringLiteral("ID_CLI"), QStringLiteral("COD_CLI"));
            ui::Guarded([&] {
                if (const auto riga = codici->Find(scritto); riga && !riga->result.isNull())
                    edit->setText(QString::number(riga->result.toLongLong()));
            });
            return false;
        }));
    // A model changes the lines' causale after a question: only a model the user chose applies.
    ui::ActsOnChoice(ComboModello);
    connect(ComboDivisa, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        QMetaObject::invokeMethod(
            this, [this] { ui::Guarded([this] { DivisaScelta(); }); }, Qt::QueuedConnection);
    });
    connect(ComboSerie, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                ui::Guarded([this] {
                    ContestoRegole();
                    m_testata->SerieScelta(ComboSerie->currentText());
                });
            },
            Qt::QueuedConnection);
    });
}

void TFDocumenti::DBLookupComboBox7Click()
{
    ContestoRegole();
    MerceDaControllare = true;
    const QString nome = m_testata->SoggettoScelto();
    setWindowTitle(nome.isEmpty() ? TitoloCopia() : nome);
}

void TFDocumenti::LasciaSoggetto()
{
    ContestoRegole();
    bool creditiAttivi = false;
    const QString avviso = m_testata->LasciaSoggetto(&creditiAttivi);
    if (!avviso.isEmpty()) {
        ui::MessageDlg(avviso, ui::DialogType::Warning, ui::mbOk);
        ComboSoggetto->setFocus();
    }
    ControllaMerce();
}

// The subject is read again from the list of the model's side: a subject that side does not hold
// brings nothing (its name, address and terms are cleared), and the price list in use is the
// subject's again, not the model's that applying the model left.
void TFDocumenti::RiesaminaSoggetto()
{
    ContestoRegole();
    m_testata->soggetto = m_testata->ValidaSoggetto();
    Intestazione()->CheckBrowseMode();
    ListinoCorrente = m_testata->listinoCorrente;
    GroupSaldo->setVisible(m_testata->soggetto.saldoVisibile);
    MostraCodiceIva();
    LasciaSoggetto();
}

void TFDocumenti::MostraCodiceIva()
{
    const bool partitaIva = m_testata->soggetto.partitaIva;
    LabelPartitaIva->setText(partitaIva ? QStringLiteral("Partita Iva") : QStringLiteral("Codice Fiscale"));
    LabelPartitaIva->setBuddy(partitaIva ? EditPartitaIva : EditCodiceFiscale);
    EditPartitaIva->setVisible(partitaIva);
    EditCodiceFiscale->setVisible(!partitaIva);
}

bool TFDocumenti::DocumentoEsiste()
{
    ContestoRegole();
    return m_testata->DocumentoEsiste();
}

double TFDocumenti::Cambia(const QString &daDivisa, const QString &aDivisa, double importo)
{
    return documents::CambiaDivise(*Dati->Divise, daDivisa, aDivisa, importo);
}

void TFDocumenti::DivisaScelta()
{
    ContestoRegole();
    const QString titolo = m_testata->DivisaScelta();
    CambioDocumento = m_testata->cambioDocumento;
    const QString seconda = m_testata->SecondaDivisa();
    Dati->Display2(Righe()->FieldByName(QStringLiteral("Divisa2")), seconda);
    for (const char *name : {"Totale2", "DaPagare2"})
        Dati->Display2(Intestazione()->FieldByName(QLatin1String(name)), seconda);
    if (auto *model = qobject_cast<db::DatasetModel *>(DBGrid1->model())) {
        QList<ui::GridColumn> columns;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString campo = model->FieldNameAt(c);
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            columns.append(
                {campo, campo.compare(QLatin1String("Divisa2"), Qt::CaseInsensitive) == 0 ? titolo : header});
        }
        ColonneRighe(columns);
    }
    CalcDoc();
}

void TFDocumenti::RiceviSoggetto(const QString &archivio, int codCli)
{
    if (archivio != ArkRif) return;
    ui::Guarded([this, codCli] {
        db::Table *t = Intestazione();
        if (t->State() == db::DataSetState::Browse) t->Edit();
        t->FieldByName(QStringLiteral("Codice")).SetAsInteger(codCli);
        DBLookupComboBox7Click();
    });
}

void TFDocumenti::AnagraficaSoggetti1Click()
{
    const int codice = Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger();
    masterdata::TFSoggetto *form = nullptr;
    if (ArkRif == QLatin1String("Clienti"))
        form = new TFClienti(this);
    else
        form = new TFFornitori(this);
    form->CodCliIniziale = codice;
    form->show();
}

// --- Totals ---------------------------------------------------------------------------------------

void TFDocumenti::CalcDoc()
{
    if (!CalcoloAttivo || !CheckCalcolo->isChecked() || m_calcoloInCorso) return;
    CalcolaTotali();
}

// --- Pricing --------------------------------------------------------------------------------------

void TFDocumenti::LavorazioneArticolo(int codiceArticolo, int codiceProdotto, bool emulazioneTastiera)
{
    ContestoRegole();
    m_prezzi->ApriDettagli = [this] { ApriDettagliRiga(); };
    m_prezzi->LavorazioneArticolo(codiceArticolo, codiceProdotto, emulazioneTastiera);
}

namespace {

// Re-pricing, rounding and checking the references run with automatic calculation off and put
// everything back, also when they fail: the lines already changed keep their values.
bool GrigliaAlFuoco(const TFDocumenti &form)
{
    // The form's own focus: right after a question ("Sì") the keyboard is not back in the form yet.
    const QWidget *fuoco = form.focusWidget();
    return fuoco && (fuoco == form.DBGrid1 || form.DBGrid1->isAncestorOf(fuoco));
}

template <class Work> void SenzaCalcolo(TFDocumenti &form, Work work)
{
    const bool calcolo = form.CheckCalcolo->isChecked();
    // Disabling the grid hands its focus to the next control (the "Registra" button): the keys
    // typed after the command must reach the lines again.
    const bool fuoco = GrigliaAlFuoco(form);
    form.CheckCalcolo->setChecked(false);
    form.DBGrid1->setEnabled(false);
    ui::BusyCursor busy;
    struct Ripristino {
        TFDocumenti &form;
        bool calcolo;
        bool fuoco;
        ~Ripristino()
        {
            form.ProgressBar1->setValue(0);
            form.DBGrid1->setEnabled(true);
            form.CheckCalcolo->setChecked(calcolo);
            // The lines changed while the calculation was off show their amounts ("Importi")
            // once read again with it back on, not only once edited again.
            if (calcolo) {
                form.RegoleRighe()->opzioni.calcoloAutomatico = true;
                ui::Guarded([this] {
                    if (form.Righe()->State() == db::DataSetState::Browse) form.Righe()->Refresh();
                });
            }
            if (fuoco) form.DBGrid1->setFocus();
        }
    } ripristino{form, calcolo, fuoco};
    work();
}

} // namespace

void TFDocumenti::RicalcolaPrezziCliente()
{
    SenzaCalcolo(*this, [this] {
        ContestoRegole();
        m_prezzi->RicalcolaPrezziCliente();
    });
    CalcDoc();
}

void TFDocumenti::RicalcolaPrezziFornitore()
{
    SenzaCalcolo(*this, [this] {
        ContestoRegole();
        m_prezzi->RicalcolaPrezziFornitore();
    });
    CalcDoc();
}

void TFDocumenti::RicalcolaPrezzi1Click()
{
    if (ui::MessageDlg(kRicalcolaPrezzi, ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    Righe()->CheckBrowseMode();
    if (ArkRif == QLatin1String("Clienti"))
        RicalcolaPrezziCliente();
    else
        RicalcolaPrezziFornitore();
}

void TFDocumenti::AdeguaQuantitaConfezione1Click()
{
    Righe()->CheckBrowseMode();
    SenzaCalcolo(*this, [this] { m_prezzi->AdeguaQuantitaConfezione(); });
    CalcDoc();
}

void TFDocumenti::VerificaRiferimenti1Click()
{
    SenzaCalcolo(*this, [this] {
        documents::VerificaRiferimenti(*m_tabelle, *Dati->Database2, [this](int fatte, int totale) {
            ProgressBar1->setMaximum(totale);
            ProgressBar1->setValue(fatte);
        });
    });
}

bool TFDocumenti::ListinoVenditaConsentito() const
{
    return !app::CurrentSession().flags.bloccaDistinta;
}

void TFDocumenti::ImpostaListinoVendita1Click()
{
    if (app::CurrentSession().flags.bloccoListiniArticoli || !ListinoVenditaConsentito()) return;
    db::Table *mov = Righe();
    if (!mov->Active() || mov->IsEmpty()) return;
    const int codiceArticolo = mov->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    if (codiceArticolo <= 0) return;
    ContestoRegole();
    db::Table *t = Intestazione();
    TFAggiorna form(this);
    masterdata::AggiornaIngressi &in = form.Ingressi();
    in.codArt = codiceArticolo;
    in.codAlt = mov->FieldByName(QStringLiteral("CodiceProdotto")).AsInteger();
    in.aliquotaIva = mov->FieldByName(QStringLiteral("Aliquota")).AsInteger();
    double costo = mov->FieldByName(QStringLiteral("UltimoPrezzo")).AsFloat();
    if (costo == 0) costo = m_prezzi->UltimoCostoAcquisti(codiceArticolo);
    in.ultimoCosto = Money::FromDouble(costo);
    in.valoreAcquisto = Money::FromDouble(costo);
    in.quantitaAcquisto = 1;
    double spese = mov->FieldByName(QStringLiteral("Spese")).AsFloat();
    const double speseTestata = t->FieldByName(QStringLiteral("Spesa1")).AsFloat() +
                                t->FieldByName(QStringLiteral("Spesa2")).AsFloat() +
                                t->FieldByName(QStringLiteral("Spesa3")).AsFloat();
    const double merce = t->FieldByName(QStringLiteral("Lordo")).AsFloat() -
                         t->FieldByName(QStringLiteral("ScMerce")).AsFloat() -
                         t->FieldByName(QStringLiteral("ScCassa")).AsFloat();
    // A goods value of 0 cannot spread the expenses: the percentage stays as it is.
    if (spese == 0 && speseTestata > 0 && merce != 0) spese = RoundHalfEven(speseTestata / merce * 100, 4);
    in.percSpese = Money::FromDouble(spese);
    in.divisa = m_prezzi->documento.divisa;
    form.FormatoPrezzo = mov->FieldByName(QStringLiteral("UnitarioIC")).DisplayFormat();
    // "Interno" is the article's own code, whichever code the grid shows first.
    form.Label5->setText(mov->FieldByName(QStringLiteral("Interno")).AsString().trimmed());
    form.Label6->setText(mov->FieldByName(QStringLiteral("Descrizione")).AsString());
    if (!CostoDaAcquisti) form.Label1->setText(QStringLiteral("Costo Listino"));
    form.Label2->setVisible(CostoDaAcquisti);
    form.Label4->setVisible(CostoDaAcquisti);
    form.FiltraArticolo();
    form.Prepara();
    for (QPushButton *button : {form.Button3, form.Button4, form.Button6})
        button->setVisible(false);
    form.Esegui();
}

// --- Line grid ------------------------------------------------------------------------------------

void TFDocumenti::ColleghiGriglia()
{
    connect(CheckIvaCompresa, &QCheckBox::toggled, this,
            [this] { ui::Guarded([this] { IvaCompresaCambiata(); }); });
    connect(CheckCalcolo, &QCheckBox::toggled, this, [this](bool on) {
        ContestoRegole();
        if (on) ui::Guarded([this] { CalcDoc(); });
    });
    // The cell editors are children of the viewport: each gets the key rules of the grid.
    auto tastiRef = std::make_shared<QPointer<QObject>>();
    auto *tasti = new Filtro(DBGrid1, [this, tastiRef](QObject *watched, QEvent *event) {
        // The grid's delegate filters its editor's keys too (Enter, Tab write and close it): the
        // form's rules come first, so they are put in front once the editor is open.
        if (event->type() == QEvent::FocusIn && watched != DBGrid1 && *tastiRef)
            watched->installEventFilter(*tastiRef);
        // A click elsewhere writes the open code cell as well: its code is resolved too.
        if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit *>(watched) &&
            DBGrid1->currentIndex().column() == 0) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) LasciaCellaCodice();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (PrezzoBloccato(*this, *key)) return true;
        bool consumato = false;
        ui::Guarded([&] { consumato = TastoGriglia(watched, key->key(), key->modifiers()); });
        return consumato;
    });
    *tastiRef = tasti;
    DBGrid1->installEventFilter(tasti);
    // Leaving the grid for another control of the form saves the line being typed, so that the
    // totals follow it; a list or a dialog opened over the form does not.
    DBGrid1->installEventFilter(new Filtro(DBGrid1, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget *focus = QApplication::focusWidget();
                if (focus == nullptr || focus == DBGrid1 || DBGrid1->isAncestorOf(focus) ||
                    focus->window() != this)
                    return;
                db::Table *mov = Righe();
                // A line still without its code waits for it, as on leaving one of its columns.
                if (mov->Active() && mov->State() != db::DataSetState::Browse && !RigaSenzaCodice(*mov))
                    ui::Guarded([mov] { mov->CheckBrowseMode(); });
            },
            Qt::QueuedConnection);
        return false;
    }));
    DBGrid1->viewport()->installEventFilter(new Filtro(DBGrid1, [tasti](QObject *, QEvent *event) {
        if (event->type() == QEvent::ChildAdded)
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(tasti);
        return false;
    }));
    // A code typed and confirmed with Enter starts the article search instead of being stored.
    for (const char *name : {"Interno", "Prodotto"}) {
        Righe()->FieldByName(QLatin1String(name)).OnValidate = [this](db::Field &, const QVariant &valore) {
            if (!m_ricercaSuConvalida || m_cercando) return;
            m_ricercaSuConvalida = false;
            const QString testo = valore.toString();
            QMetaObject::invokeMethod(
                this, [this, testo] { ui::Guarded([this, testo] { CercaArticolo(testo); }); },
                Qt::QueuedConnection);
            throw db::Abort();
        };
    }
    Righe()->FieldByName(QStringLiteral("Cod_Iva")).OnChange = [this](db::Field &field) {
        Righe()->FieldByName(QStringLiteral("Aliquota")).SetAsInteger(m_righe->AliquotaDi(field.Value()));
    };
    Righe()->AfterScroll.Add([this](db::Dataset &) {
        m_righe->storia.Termina();
        m_descrizioneLibera = false;
    });
    // An article's description is its own: only a free-text line's is typed, after F2.
    DBGrid1->CellEditable = [this](int, int colonna) {
        return m_descrizioneLibera ||
               CampoColonna(DBGrid1, colonna).compare(QLatin1String("Descrizione"), Qt::CaseInsensitive) != 0;
    };
    connect(DBGrid1, &ui::DBGrid::ColumnLeft, this, [this](int colonna) { ColonnaLasciata(colonna); });
    // A line without an article is typed from its code: moving onto one goes to the code column.
    connect(DBGrid1, &ui::DBGrid::RowEntered, this, [this](int riga) {
        QMetaObject::invokeMethod(
            this,
            [this, riga] {
                const QModelIndex cella = DBGrid1->currentIndex();
                if (!cella.isValid() || cella.row() != riga || cella.column() == 0 || !Righe()->Active() ||
                    Righe()->IsEmpty() ||
                    Righe()->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger() >= 1)
                    return;
                DBGrid1->setCurrentIndex(cella.sibling(riga, 0));
            },
            Qt::QueuedConnection);
    });
    m_tabelle->CodiceMancante = [this] {
        // Once the refusal is told and the grid has put its cursor back on the line.
        QMetaObject::invokeMethod(
            this,
            [this] {
                db::Table *mov = Righe();
                if (DBGrid1->model() && mov->Active() && mov->CurrentRow() >= 0)
                    DBGrid1->setCurrentIndex(DBGrid1->model()->index(mov->CurrentRow(), 0));
                DBGrid1->setFocus();
            },
            Qt::QueuedConnection);
        return DBGrid1->model() ? DBGrid1->model()->headerData(0, Qt::Horizontal).toString().trimmed()
                                : QStringLiteral("Codice");
    };
    // The code column's button searches the article on what the cell holds, as Enter does.
    connect(DBGrid1, &ui::DBGrid::ButtonClicked, this, [this](int, int colonna, const QString &testo) {
        if (colonna != 0) return;
        QMetaObject::invokeMethod(
            this, [this, testo] { ui::Guarded([this, testo] { CercaArticolo(testo); }); },
            Qt::QueuedConnection);
    });
    // A new line starts in the code column, wherever the cursor stood on the line before.
    Righe()->AfterInsert.Add([this](db::Dataset &) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (DBGrid1->model() && DBGrid1->currentIndex().isValid() &&
                    DBGrid1->currentIndex().column() != 0 && Righe()->State() == db::DataSetState::Insert)
                    DBGrid1->setCurrentIndex(DBGrid1->model()->index(DBGrid1->currentIndex().row(), 0));
            },
            Qt::QueuedConnection);
    });
}

void TFDocumenti::ColonneRighe(QList<ui::GridColumn> colonne)
{
    if (!colonne.isEmpty()) colonne.first().button = true;
    DBGrid1->SetColumns(colonne);
}

// Leaving a column saves the line, so that the totals follow what was typed. The code column
// resolves its typed code through the article search instead, which fills the line; a new line
// with nothing in it yet stays for its code.
void TFDocumenti::ColonnaLasciata(int colonna)
{
    m_descrizioneLibera = false;
    db::Table *mov = Righe();
    if (colonna == 0 || !mov->Active() || mov->State() == db::DataSetState::Browse || RigaSenzaCodice(*mov))
        return;
    ui::Guarded([mov] { mov->Post(); });
}

void TFDocumenti::LasciaCellaCodice()
{
    m_ricercaSuConvalida = true;
    m_righe->storia.Termina();
    // The cell is written while the key or the focus change is handled; a cell left unwritten
    // must not turn a later change of the code into a search.
    QMetaObject::invokeMethod(
        this, [this] { m_ricercaSuConvalida = false; }, Qt::QueuedConnection);
}

bool TFDocumenti::TastoGriglia(QObject *editor, int key, Qt::KeyboardModifiers modifiers)
{
    const int colonna = DBGrid1->currentIndex().column();
    auto *cella = qobject_cast<QLineEdit *>(editor);
    documents::StoriaCodici &storia = m_righe->storia;
    db::Table *mov = Righe();
    // The cell editors type the decimal separator for the keypad's key themselves.
    const bool dopoDescrizione = colonna > ColonnaDescrizione(DBGrid1);
    TastoDecimale = dopoDescrizione && (modifiers & Qt::KeypadModifier) &&
                    (key == Qt::Key_Period || key == Qt::Key_Comma);
    if (colonna != 0) {
        // Tab on a unit price goes on to the prices beside the lines, when they are shown.
        if (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier) && GridPannello && PanelPannello &&
            !PanelPannello->isHidden() &&
            CampoColonna(DBGrid1, colonna).startsWith(QLatin1String("Unitario"), Qt::CaseInsensitive)) {
            GridPannello->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_F2 && dopoDescrizione && mov->Active() && !mov->IsEmpty() &&
            mov->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger() > 0) {
            ApriListino();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes on to the next column once the cell took what was typed: a refused
            // value keeps its editor open, and the grid where it is.
            const QPersistentModelIndex da = DBGrid1->currentIndex();
            QMetaObject::invokeMethod(
                this,
                [this, da] {
                    QWidget *fuoco = QApplication::focusWidget();
                    const bool editore = fuoco != nullptr && fuoco != DBGrid1 && DBGrid1->isAncestorOf(fuoco);
                    if (!da.isValid() || DBGrid1->currentIndex() != da || editore ||
                        da.column() + 1 >= DBGrid1->model()->columnCount())
                        return;
                    DBGrid1->setCurrentIndex(da.sibling(da.row(), da.column() + 1));
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mov->State() != db::DataSetState::Browse || cella) {
            m_ricercaSuConvalida = true;
            storia.Termina();
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab writes the cell at once: the code it writes is resolved as Enter resolves it.
        if (cella) LasciaCellaCodice();
        return false;
    case Qt::Key_F2: {
        QString errore;
        if (!m_righe->RigaLibera(&errore)) {
            ui::MessageDlg(errore, ui::DialogType::Warning, ui::mbOk);
        } else {
            DBGrid1->setCurrentIndex(
                DBGrid1->model()->index(DBGrid1->currentIndex().row(), ColonnaDescrizione(DBGrid1)));
            m_descrizioneLibera = true;
        }
        return true;
    }
    case Qt::Key_F3: {
        m_ricercaSuConvalida = false;
        const QString codice = storia.Inizia();
        if (!cella) cella = ApriCellaCodice();
        if (cella) cella->setText(codice);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (storia.Scorre()) {
            if (cella) cella->setText(key == Qt::Key_Up ? storia.Precedente() : storia.Successiva());
            return true;
        }
        if (mov->State() != db::DataSetState::Browse) {
            mov->Cancel();
            return key == Qt::Key_Up;
        }
        return false;
    case Qt::Key_Escape:
        if (storia.Scorre()) {
            storia.Termina();
            if (mov->State() != db::DataSetState::Browse) mov->Cancel();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The code cell's editor, opened on the current line (put in edit) when the grid shows none.
QLineEdit *TFDocumenti::ApriCellaCodice()
{
    const QModelIndex cella = DBGrid1->currentIndex();
    db::Table *mov = Righe();
    if (!cella.isValid() || cella.column() != 0 || !mov->Active() || mov->IsEmpty()) return nullptr;
    if (mov->State() == db::DataSetState::Browse) mov->Edit();
    DBGrid1->setFocus();
    DBGrid1->edit(cella);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return editor != nullptr && DBGrid1->isAncestorOf(editor) ? editor : nullptr;
}

void TFDocumenti::ChiudiCellaCodice()
{
    const QModelIndex cella = DBGrid1->currentIndex();
    QWidget *editore = cella.isValid() && cella.column() == 0 ? DBGrid1->indexWidget(cella) : nullptr;
    // Closed as a cancelled edit: its text is neither written nor kept for correction.
    if (editore != nullptr)
        Q_EMIT DBGrid1->itemDelegate()->closeEditor(editore, QAbstractItemDelegate::RevertModelCache);
}

void TFDocumenti::CercaArticolo(const QString &testo)
{
    // The line, its pricing and the totals it recounts write the working tables in one go.
    documents::ScrittureLocali scritture(*Dati->Database3);
    ContestoRegole();
    m_cercando = true;
    struct Fine {
        bool &flag;
        ~Fine() { flag = false; }
    } fine{m_cercando};
    const auto modello = documents::Modello::Leggi(m_prezzi->documento.modello);
    // An article kept by details opens the line's details once its line is filled and saved.
    bool dettagli = false;
    m_prezzi->ApriDettagli = [&dettagli] { dettagli = true; };
    const auto senzaDettagli = qScopeGuard([this] { m_prezzi->ApriDettagli = nullptr; });
    // The code typed is the search's: once an article is chosen, its cell is closed unwritten, so
    // that saving the filled line cannot write the typed text (a supplier's code, an EAN) over
    // the article's own code.
    const documents::RicercaArticolo ricerca =
        [this, cerca = documents::RicercaConSelettore(this)](const QString &codice) {
            const documents::SceltaArticolo scelta = cerca(codice);
            if (scelta.codArt != 0) ChiudiCellaCodice();
            return scelta;
        };
    const documents::EsitoCodice esito =
        m_righe->InserisciCodice(testo, *m_prezzi, ricerca, CheckRipetizione->isChecked(),
                                 modello && modello->Si("EMULAZIONETASTIERA"));
    if (dettagli && !esito.ripetuto && esito.rigo != 0)
        QTimer::singleShot(0, this, [this, rigo = esito.rigo] {
            ui::Guarded([this, rigo] {
                if (Righe()->FieldByName(QStringLiteral("Rigo")).AsInteger() == rigo ||
                    Righe()->Locate(QStringLiteral("Rigo"), rigo))
                    ApriDettagliRiga();
            });
        });
    if (!esito.avviso.isEmpty()) ui::MessageDlg(esito.avviso, ui::DialogType::Warning, ui::mbOk);
    // Back where the code was typed: its cell still open when nothing was chosen.
    if (QWidget *cella = DBGrid1->indexWidget(DBGrid1->currentIndex()); cella != nullptr && esito.rigo == 0)
        cella->setFocus();
    else
        DBGrid1->setFocus();
    if (esito.ripetuto || esito.rigo == 0) return;
    CollegaOrdinativo(esito.rigo, esito.codArt);
    TDati::RefreshQuery(Dati->Modelli);
    if (esito.emulazione) {
        Righe()->Append();
    } else if (DBGrid1->model()) {
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(DBGrid1->currentIndex().row(), 3));
    }
}

void TFDocumenti::IvaCompresaCambiata()
{
    const QString nuovo = CheckIvaCompresa->isChecked() ? QStringLiteral("IC") : QStringLiteral("IE");
    const QString vecchio = m_suffissoPrezzi;
    m_suffissoPrezzi = nuovo;
    if (nuovo == vecchio) return;
    if (auto *model = qobject_cast<db::DatasetModel *>(DBGrid1->model())) {
        QList<ui::GridColumn> columns;
        bool cambiate = false;
        for (int c = 0; c < model->columnCount(); ++c) {
            QString campo = model->FieldNameAt(c);
            for (const char *radice : {"Unitario", "ValoreOmaggio", "Importo", "Raee"})
                if (campo.compare(QLatin1String(radice) + vecchio, Qt::CaseInsensitive) == 0) {
                    campo = QLatin1String(radice) + nuovo;
                    cambiate = true;
                }
            columns.append({campo, model->headerData(c, Qt::Horizontal).toString()});
        }
        if (cambiate) ColonneRighe(columns);
    }
    ContestoRegole();
    CalcDoc();
}

void TFDocumenti::TrovaArticolo1Click()
{
    const int articolo = masterdata::ScegliArticolo(this);
    if (articolo == 0) return;
    if (!m_righe->VaiARigo(m_righe->RigaArticolo(articolo)))
        ui::MessageDlg(documents::kCorrispondenzaNonTrovata, ui::DialogType::Warning, ui::mbOk);
}

// --- Menu -----------------------------------------------------------------------------------------

void TFDocumenti::ColleghiMenu()
{
    const std::pair<const char *, void (TFDocumenti::*)()> voci[] = {
        {"Ricalcola Prezzi", &TFDocumenti::RicalcolaPrezzi1Click},
        {"Adegua Quantità Confezione", &TFDocumenti::AdeguaQuantitaConfezione1Click},
        {"Imposta Listino Vendita", &TFDocumenti::ImpostaListinoVendita1Click},
        {"Trova Articolo", &TFDocumenti::TrovaArticolo1Click},
        {"Anagrafica Soggetti", &TFDocumenti::AnagraficaSoggetti1Click},
    };
    for (const auto &[testo, azione] : voci) {
        QAction *action = Azione(QString::fromUtf8(testo));
        if (!action) continue;
        action->setEnabled(azione != &TFDocumenti::ImpostaListinoVendita1Click || ListinoVenditaConsentito());
        connect(action, &QAction::triggered, this,
                [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
    }
}

// --- Price lists ----------------------------------------------------------------------------------

void TFDocumenti::ApriListino()
{
    db::Table *mov = Righe();
    const int articolo = mov->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    if (articolo <= 0) return;
    const QModelIndex cella = DBGrid1->currentIndex();
    TFListino form(this, mov->FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat(),
                   mov->FieldByName(QStringLiteral("Divisa2")).DisplayFormat());
    form.IvaCompresa = CheckIvaCompresa->isChecked();
    form.DivisaDocumento = Intestazione()->FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
    form.setWindowTitle(
        QStringLiteral("Listino Vendita ") +
        (DBGrid1->model() ? DBGrid1->model()->index(cella.row(), 0).data().toString() : QString()));
    form.Apri(articolo);
    if (ui::ShowModal(&form) != ui::mrOk || !form.Scelto) return;
    ContestoRegole();
    const TFListino::Riga riga = form.Scelta();
    m_prezzi->ApplicaListino(riga.prezzoIE, riga.prezzoIC, riga.divisa, riga.sconto1, riga.sconto2);
    if (DBGrid1->model() && cella.column() + 1 < DBGrid1->model()->columnCount())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(cella.row(), cella.column() + 1));
}

// --- Transport page, destinations, registration date, payment -----------------------------------

void TFDocumenti::AggiungiRicerche(QGridLayout *griglia, int riga)
{
    QWidget *page = griglia->parentWidget();
    EditRegistrazione = new QLineEdit(page);
    EditRegistrazione->setInputMask(ui::InputMaskOf(QStringLiteral("!99/99/9999;1;_")));
    EditRegistrazione->setMaximumWidth(100);
    ui::AddLabelled(griglia, riga, 0, QStringLiteral("Registrazione"), EditRegistrazione);
    ComboRicercaDestinazione = new QComboBox(page);
    ui::AddLabelled(griglia, riga + 1, 0, QStringLiteral("Ricerca Destinazione"), ComboRicercaDestinazione);
}

void TFDocumenti::ColleghiTrasporto()
{
    EditRegistrazione->installEventFilter(new Filtro(EditRegistrazione, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::FocusOut && !EditRegistrazione->isHidden())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!ControllaDataRegistrazione()) printing::EntraInData(EditRegistrazione);
                },
                Qt::QueuedConnection);
        return false;
    }));
    ComboRicercaDestinazione->installEventFilter(new Filtro(ComboRicercaDestinazione, [this](QObject *,
                                                                                             QEvent *event) {
        if (event->type() == QEvent::FocusIn) ui::Guarded([this] { RicercaDestinazioneEntra(); });
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            ui::Guarded([this] { RicercaDestinazioneEsce(); });
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            ComboRicercaDestinazione->setCurrentIndex(-1);
            return true;
        }
        return false;
    }));
    connect(ButtonRubrica, &QPushButton::clicked, this, [this] { ui::Guarded([this] { RubricaClick(); }); });
    connect(ListaDestinazioni, &QTableWidget::cellDoubleClicked, this,
            [this] { ui::Guarded([this] { DestinazioneRubrica(); }); });
    ListaDestinazioni->installEventFilter(new Filtro(ListaDestinazioni, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        ui::Guarded([this] { DestinazioneRubrica(); });
        return true;
    }));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { ui::Guarded([this] { PaginaCambiata(); }); });
    // "Assicurato" and the two locks share the insurance rule.
    for (ui::DBCheckBox *box : {CheckAssicurato, CheckBloccaColli, CheckBloccaPeso})
        connect(box, &QCheckBox::clicked, this,
                [this] { ui::Guarded([this] { m_testata->AssicuratoCliccato(); }); });
    connect(CheckContrassegno, &QCheckBox::clicked, this,
            [this] { ui::Guarded([this] { m_testata->ContrassegnoCliccato(); }); });
    // Terms chosen by the clerk bring their cash discount, written before the footer recomputes.
    connect(ComboPagamento, &QComboBox::activated, this,
            [this] { ui::Guarded([this] { m_testata->PagamentoCambiato(); }); });
    ComboPagamento->installEventFilter(new Filtro(ComboPagamento, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::KeyPress) return false;
        bool consumato = false;
        ui::Guarded([&] { consumato = TastoPagamento(static_cast<QKeyEvent *>(event)->key()); });
        return consumato;
    }));
    // Delete gives up the agent; while a code is being typed it deletes a character as usual.
    ComboAgente->CodeEdit()->installEventFilter(new Filtro(ComboAgente, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier ||
            ComboAgente->CodeEdit()->isModified())
            return false;
        db::Table *t = Intestazione();
        if (!t->Active() || t->IsEmpty()) return false;
        ui::Guarded([t] {
            if (t->State() == db::DataSetState::Browse) t->Edit();
            t->FieldByName(QStringLiteral("Agente")).Clear();
        });
        return true;
    }));
    // A chosen code is no longer being typed, even when it reads as the text typed.
    connect(ComboAgente, &ui::DBCodeField::CodeChosen, this,
            [this] { ComboAgente->CodeEdit()->setModified(false); });
    // The header stays open for typing, as the row appended at show waits for the user: a click
    // or a key on any of its controls starts its edit, and the control then takes the key.
    auto *modifica = new Filtro(this, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            db::Table *t = Intestazione();
            if (t->Active() && !t->IsEmpty() && t->State() == db::DataSetState::Browse)
                ui::Guarded([t] { t->Edit(); });
        }
        return false;
    });
    // Every data-aware control of the form shows the header (the lines have their grid).
    for (QWidget *controllo : findChildren<QWidget *>())
        if (qobject_cast<ui::DBEdit *>(controllo) || qobject_cast<ui::DBCheckBox *>(controllo) ||
            qobject_cast<ui::DBComboBox *>(controllo) || qobject_cast<ui::DBMemo *>(controllo))
            controllo->installEventFilter(modifica);
    // The header's boxes say so by their look: a click on them starts the edit as the filter does.
    for (ui::DBCheckBox *box : findChildren<ui::DBCheckBox *>())
        box->SetStartEdit([this] {
            db::Table *t = Intestazione();
            if (t->Active() && !t->IsEmpty() && t->State() == db::DataSetState::Browse) t->Edit();
            return true;
        });
    // The numeric pad's decimal key in the header's amount edits (they type the separator).
    auto *decimale = new Filtro(this, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::KeyPress)
            TastoDecimale = ui::IsKeypadDecimal(*static_cast<QKeyEvent *>(event));
        return false;
    });
    for (ui::DBEdit *edit : findChildren<ui::DBEdit *>())
        if (edit->GetField() && edit->GetField()->DataSet() == Intestazione() &&
            edit->GetField()->IsNumeric())
            edit->installEventFilter(decimale);
}

QDate TFDocumenti::DataRegistrazione() const
{
    const documents::DataRegistrazione data = documents::LeggiDataRegistrazione(EditRegistrazione->text());
    return data.valida && data.data ? *data.data : QDate();
}

bool TFDocumenti::ControllaDataRegistrazione()
{
    const documents::DataRegistrazione data = documents::LeggiDataRegistrazione(EditRegistrazione->text());
    if (!data.valida) {
        // Leaving the edit for "&Registra" checks twice: one message is enough.
        static bool mostrato = false;
        if (mostrato) return false;
        mostrato = true;
        const auto fine = qScopeGuard([] { mostrato = false; });
        ui::MessageDlg(documents::kDataNonCorretta, ui::DialogType::Error, ui::mbOk);
        return false;
    }
    if (data.data) EditRegistrazione->setText(ValueText(*data.data));
    return true;
}

void TFDocumenti::RubricaClick()
{
    ListaDestinazioni->setVisible(!ListaDestinazioni->isVisible());
    if (ListaDestinazioni->isVisible()) {
        if (ListaDestinazioni->currentRow() < 0 && ListaDestinazioni->rowCount() > 0)
            ListaDestinazioni->setCurrentCell(0, 0);
        ListaDestinazioni->setFocus();
    }
}

void TFDocumenti::DestinazioneRubrica()
{
    const int riga = ListaDestinazioni->currentRow();
    if (riga < 0 || !ListaDestinazioni->item(riga, 0)) return;
    ContestoRegole();
    m_testata->ApplicaDestinazione(ListaDestinazioni->item(riga, 0)->data(Qt::UserRole).toHash());
    ListaDestinazioni->setVisible(false);
}

void TFDocumenti::RicercaDestinazioneEntra()
{
    TDati::RefreshQuery(m_destinazioni);
    const QSignalBlocker blocco(ComboRicercaDestinazione);
    ComboRicercaDestinazione->clear();
    for (m_destinazioni->First(); !m_destinazioni->Eof(); m_destinazioni->Next())
        ComboRicercaDestinazione->addItem(
            m_destinazioni->FieldByName(QStringLiteral("NOMINATIVO")).AsString().trimmed(),
            QVariantList{m_destinazioni->FieldByName(QStringLiteral("COD_CLI")).AsInteger(),
                         m_destinazioni->FieldByName(QStringLiteral("ID_CLI")).AsString().trimmed()});
    ComboRicercaDestinazione->setCurrentIndex(-1);
}

void TFDocumenti::RicercaDestinazioneEsce()
{
    const QVariantList scelta = ComboRicercaDestinazione->currentData().toList();
    ContestoRegole();
    // No destination chosen: the goods go to the subject; a destination chosen brings its
    // customer as the subject.
    m_testata->DestinazioneScelta(scelta.value(0).toInt(), scelta.value(1).toString());
    const QSignalBlocker blocco(ComboRicercaDestinazione);
    ComboRicercaDestinazione->setCurrentIndex(-1);
}

void TFDocumenti::PaginaCambiata()
{
    ListaDestinazioni->setRowCount(0);
    ListaDestinazioni->setVisible(false);
    db::Table *t = Intestazione();
    if (!t->Active() || t->IsEmpty()) return;
    if (PageControl1->currentWidget() == TabScadenze)
        AggiornaScadenze(t->FieldByName(QStringLiteral("Pagamento")).Value(),
                         t->FieldByName(QStringLiteral("DaPagare")).AsFloat());
    if (ArkRif == QLatin1String("Clienti") && t->FieldByName(QStringLiteral("Codice")).AsInteger() > 0) {
        const QList<QVariantHash> destinazioni = m_testata->Destinazioni();
        ListaDestinazioni->setRowCount(int(destinazioni.size()));
        for (int r = 0; r < destinazioni.size(); ++r) {
            const QVariantHash &d = destinazioni.at(r);
            int c = 0;
            for (const char *colonna : {"NOMINATIVO", "INDIRIZZO", "CAP", "CITTA", "PROV"}) {
                auto *item = new QTableWidgetItem(d.value(QLatin1String(colonna)).toString().trimmed());
                if (c == 0) item->setData(Qt::UserRole, d);
                ListaDestinazioni->setItem(r, c++, item);
            }
        }
    }
    ButtonRubrica->setVisible(ListaDestinazioni->rowCount() > 0);
}

void TFDocumenti::EffettiPagamento()
{
    if (CheckNonModificareScadenze->isChecked()) return;
    db::Table *t = Intestazione();
    if (!t->Active() || t->IsEmpty()) return;
    const int codice = t->FieldByName(QStringLiteral("Pagamento")).AsInteger();
    const documents::TerminiPagamento termini =
        codice > 0 ? documents::LeggiPagamento(*Dati->Database2, codice) : documents::TerminiPagamento{};
    // The description of a payment is typed only for immediate terms.
    const bool descrizione = termini.trovati && termini.immediato;
    EditDescrizionePagamento->setEnabled(descrizione);
    LabelDescrizionePagamento->setEnabled(descrizione);
    if (!termini.trovati) return;
    if (!PanelPagamento->isHidden()) CampiAcconto->setEnabled(!termini.immediato);
    GridScadenze->SetEditable(!termini.immediato);
}

bool TFDocumenti::TastoPagamento(int key)
{
    db::Table *t = Intestazione();
    if (!t->Active() || t->IsEmpty()) return false;
    const bool cancella = key == Qt::Key_Delete;
    if (cancella) {
        if (t->State() == db::DataSetState::Browse) t->Edit();
        t->FieldByName(QStringLiteral("Pagamento")).SetAsInteger(0);
        m_testata->PagamentoCambiato();
    }
    // After the key has done its work, the due dates follow the terms shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ui::Guarded([this] {
                db::Table *t = Intestazione();
                AggiornaScadenze(t->FieldByName(QStringLiteral("Pagamento")).Value(),
                                 t->FieldByName(QStringLiteral("DaPagare")).AsFloat());
            });
        },
        Qt::QueuedConnection);
    return cancella;
}
