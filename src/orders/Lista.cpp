// "Segnalazione articoli da ordinare": the request form, its opener and its gate.

#include "orders/Lista.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "orders/Acconti.h"
#include "orders/Richieste.h"
#include "orders/Storia.h"
#include "orders/StoriaOrdini.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/LookupBox.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace orders {

namespace {

// Suppliers and customers are joined under the same alias l, so swapping this one line of the SQL
// is enough to turn a query from orders to commitments.
const QString kFromFornitori1 = QStringLiteral("FROM registro r,primanota p,fatture f,fornitori l");
const QString kFromClienti1 = QStringLiteral("FROM registro r,primanota p,fatture f,clienti l");
const QString kFromFornitori2 = QStringLiteral("FROM primanota p,fatture f,fornitori l,magazzino m");
const QString kFromClienti2 = QStringLiteral("FROM primanota p,fatture f,clienti l,magazzino m");

// Trimming lets a blank-padded column compare equal to a plain value, as the test of INTERNO
// against "S" needs.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray()).trimmed();
    return value.toString().trimmed();
}

// The session's money format, with a two-decimal fallback when the session has none.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// A missing or closed preferences dataset and an unknown column all count as false, so prices are
// then handled as without VAT.
bool Preferito(const QString &colonna)
{
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return false;
    db::Field *campo = Dati->Preferiti->FindField(colonna);
    return campo != nullptr && campo->AsBoolean();
}

} // namespace

// The queries are prepared here for a supplier order and left closed. PreparaLista then switches
// them to the requested kind and opens Query2 and Query3, and FormShow loads the rest when the
// window first appears. Keep that order: the later steps address the SQL lines by position and
// read the parameters set before them.
TFLista::TFLista(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FLista"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Query1 = new db::Query(Dati->Database2, this);
    // The third string is an empty place for the WHERE line, which EseguiQuery writes at index 2;
    // the FROM line at index 1 is replaced by PreparaLista. Adding or moving a line here breaks
    // both.
    Query1->SetSQL(QStringList{
        QStringLiteral("SELECT r.divisa,r.generale,f.numdoc,f.datadoc,p.cod_sub,f.imponibile,f.tipodoc,"
                       "l.nominativo,p.serieprima,p.protocollo,f.inoltrato"),
        kFromFornitori1, QString(), QStringLiteral("ORDER BY datadoc,numdoc")});
    Dati->Display(Query1->AddCalcField(QStringLiteral("Valore"), db::FieldType::Float));
    // The value is not a column of the query: ValoreOrdine works it out from SERIEPRIMA, which
    // therefore has to stay in the SELECT.
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Valore"))
            .SetAsFloat(
                Dati->ValoreOrdine(ds.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger()).ToDouble());
    };
    // Lists the documents of the form's own kind that already contain the article, oldest first.
    // Segnala takes the document named in its question from here.
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(QStringList{
        QStringLiteral("SELECT f.numdoc,f.datadoc,l.nominativo,f.tipodoc,m.codicearticolo,m.codiceprodotto,"
                       "p.serieprima,m.divisa,m.magazzino,m.corrispondente,m.calcola,m.id_mag,f.inoltrato"),
        kFromFornitori2,
        QStringLiteral("WHERE p.serieprima=f.serieprima  AND f.tipodoc=:Tipo AND p.cod_sub=l.cod_cli AND "
                       "m.serieprima=p.serieprima  AND m.codicearticolo=:Prodotto"),
        QStringLiteral("ORDER BY datadoc,numdoc")});
    // This parameter is also the form's mode. Ordine reads it back, and EseguiQuery copies it to
    // Query1, so it has to be right before either runs.
    Query2->ParamByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Ordine"));
    // Finds the article in documents of both kinds, whatever the form's mode, where Query2 looks
    // at one kind. The difference matters to the choice made in Segnala.
    Query3 = new db::Query(Dati->Database2, this);
    Query3->SetSQL(QStringList{QStringLiteral("SELECT f.serieprima"),
                               QStringLiteral("FROM fatture f,magazzino m"),
                               QStringLiteral("WHERE m.serieprima=f.serieprima  AND (f.tipodoc='Ordine' OR "
                                              "f.tipodoc='Impegnativo') AND m.codicearticolo=:Prodotto")});
    BuildUi();
}

TFLista::~TFLista() = default;

void TFLista::BuildUi()
{
    setWindowTitle(QStringLiteral("Segnalazione articoli da ordinare"));
    DBLookupComboBox1 = new printing::LookupBox(this);
    BitBtn1 = new QPushButton(QStringLiteral("Rubrica"), this);
    BitBtn1->setToolTip(QStringLiteral("Rubrica"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    RadioButton1 = new QRadioButton(QStringLiteral("&Crea nuovo ordine"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("&Aggiungi ad ordine esistente"), this);
    RadioButton1->setChecked(true);
    // A numeric field gets the decimal input rule and this form as its event filter, which is how
    // eventFilter comes to reformat it when the focus leaves.
    auto campo = [this](bool numerico) {
        auto *e = new QLineEdit(this);
        if (numerico) {
            e->setAlignment(Qt::AlignRight);
            ui::NumberField(e, NumberLimits::Decimal());
            e->installEventFilter(this);
        }
        return e;
    };
    Edit5 = campo(false);
    Edit5->setReadOnly(true);
    Edit5->setAlignment(Qt::AlignRight);
    Edit2 = campo(true);
    MaskEdit2 = campo(true);
    // The zero is set at construction because PreparaLista may replace it with a given price
    // before the window is shown; FormShow does not touch this field again.
    MaskEdit2->setText(QStringLiteral("0,00"));
    Edit3 = campo(true);
    Edit3->setText(QStringLiteral("0,00"));
    Edit1 = campo(false);
    Edit1->setMaxLength(25);
    MaskEdit1 = campo(true);
    MaskEdit1->setText(QStringLiteral("0,00"));
    Edit4 = campo(true);
    Button1 = new QPushButton(QStringLiteral("&Segnala"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);

    auto *soggetto = new QHBoxLayout;
    soggetto->addWidget(DBLookupComboBox1, 1);
    soggetto->addWidget(BitBtn1);
    auto *scelta = new QHBoxLayout;
    scelta->addWidget(RadioButton1);
    scelta->addWidget(RadioButton2);
    auto *campi = new QGridLayout;
    ui::AddLabelled(campi, 0, 0, QStringLiteral("Giacenza"), Edit5);
    ui::AddLabelled(campi, 0, 2, QStringLiteral("&Quantità"), Edit2);
    ui::AddLabelled(campi, 1, 0, QStringLiteral("&Prezzo"), MaskEdit2);
    ui::AddLabelled(campi, 1, 2, QStringLiteral("&Omaggio"), Edit3);
    ui::AddLabelled(campi, 2, 0, QStringLiteral("A&nnotazioni"), Edit1, 3);
    ui::AddLabelled(campi, 3, 0, QStringLiteral("Accon&to"), MaskEdit1);
    ui::AddLabelled(campi, 3, 2, QStringLiteral("Modifica quantità sottoscorta"), Edit4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(soggetto);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(scelta);
    layout->addLayout(campi);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    ui::SetCancelButton(this, Button2);
    resize(460, 440);

    auto voce = [this](const QString &testo, QKeySequence tasto) {
        auto *a = new QAction(testo, this);
        a->setShortcut(tasto);
        // The shortcut works while the focus is in this window or one of its children, so F2, F5
        // and F8 do not act from other windows.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ListinoVendita1 = voce(QStringLiteral("Listino Vendita"), QKeySequence(Qt::Key_F2));
    OrdiniInCorso1 = voce(QStringLiteral("Ordini in Corso"), QKeySequence(Qt::Key_F8));
    Anagrafica1 = voce(QStringLiteral("Anagrafica"), QKeySequence(Qt::Key_F5));
    // The context menu is made from the actions added to the window, so the three entries above
    // need no menu of their own.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, &TFLista::DBLookupComboBox1Click);
    // Choosing a row in the grid goes through the same checks and registration as the button.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFLista::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFLista::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TFLista::Anagrafica1Click);
    connect(ListinoVendita1, &QAction::triggered, this, &TFLista::ListinoVendita1Click);
    connect(OrdiniInCorso1, &QAction::triggered, this, &TFLista::OrdiniInCorso1Click);
    connect(Anagrafica1, &QAction::triggered, this, &TFLista::Anagrafica1Click);
}

// Anything other than "Impegnativo" counts as a supplier order, which includes the constructor's
// default.
bool TFLista::Ordine() const
{
    return Query2->ParamByName(QStringLiteral("Tipo")).AsString() != QLatin1String("Impegnativo");
}

// Qt sends a show event every time the window reappears. Loading again would overwrite what the
// user typed, so FormShow runs at the first one alone.
void TFLista::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrato) return;
    // The flag is set before the loading, so a failed load is not repeated at the next show event.
    m_mostrato = true;
    ui::Guarded([this] { FormShow(); });
}

// Loads the form in an order that matters. The LISTFOR row gives the article code on which the
// stock and the reorder level depend, and the subject must be settled before EseguiQuery filters
// by it. Proponi comes near the end because it needs the open Query1.
void TFLista::FormShow()
{
    if (const QScreen *schermo = screen()) {
        // QRect::right() is the last pixel inside the area, hence the 1 added: on an area from 0
        // to 1919, a frame 500 wide starts at 1420 and touches the right edge. The vertical
        // position is kept.
        const QRect area = schermo->availableGeometry();
        ui::MoveFrame(*this,
                      QPoint(area.right() + 1 - ui::FrameSize(*this).width(), ui::FrameTopLeft(*this).y()));
    }
    const bool ordine = Ordine();
    QSqlQuery riga = Dati->Database2->Run(
        QStringLiteral("SELECT COD_ART, ID_FOR FROM LISTFOR WHERE COD_ALT = ?"), {CodAlt});
    // When no row has this code, m_codArt and m_idFor keep their initial values.
    if (db::Avanti(riga)) {
        m_codArt = riga.value(0).toInt();
        m_idFor = Testo(riga.value(1));
    }
    riga.finish();
    // For an order, a supplier returned by FornitoreAffiliato replaces the one PreparaLista may
    // have set from the request.
    if (ordine)
        if (const auto gruppo = FornitoreAffiliato()) DBLookupComboBox1->SetKeyValue(*gruppo);
    // The model code differs between orders and commitments, and further down it decides the
    // decimals of the price.
    const QString modello =
        app::Setting(ordine ? QStringLiteral("ModelloOrd") : QStringLiteral("ModelloImp"));
    TDati::RefreshQuery(ordine ? Dati->Fornitori : Dati->Clienti);
    DBLookupComboBox1->SetList(ordine ? Dati->Fornitori : Dati->Clienti, QStringLiteral("COD_CLI"),
                               QStringLiteral("NOMINATIVO"));
    EseguiQuery();
    // The proposed quantity applies to orders; a commitment starts from 1.
    Edit2->setText(FormatFloat(QStringLiteral("####0.00"), ordine ? QuantitaProposta : 1));
    Edit3->setText(QStringLiteral("0,00"));
    // The level is kept as read, because the registration receives it together with the one typed
    // in Edit4. A null level reads as 0.
    m_scortaMin =
        Dati->Database2
            ->SelectValue(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = ?"), {m_codArt})
            .toDouble();
    // Kept for Button1Click, which compares it with the requested quantity; the stock is not read
    // again there.
    m_giacenza = Dati->Giacenza(m_codArt);
    Edit5->setText(FormatFloat(QStringLiteral("####0.00"), m_giacenza));
    Edit4->setText(FormatFloat(QStringLiteral("#####0.00"), m_scortaMin));
    m_formatoPrezzo = FormatoPrezzoRichiesta(
        Testo(Dati->Database2->SelectValue(
            QStringLiteral("SELECT CIFREDECIMALI FROM MODELLI WHERE CODICE = ?"), {modello})),
        app::SettingInteger(QStringLiteral("DecimaliPrezzo")));
    // EseguiQuery has already made a proposal from the row the query opened on; this second call
    // repeats it with the last document.
    Proponi(true);
    DBLookupComboBox1->setFocus();
}

void TFLista::DBLookupComboBox1Click()
{
    ui::Guarded([this] { EseguiQuery(); });
}

// Reloads the documents of the chosen subject that can take another line, and then renews the
// proposal. It runs at the first show and after each change of subject.
void TFLista::EseguiQuery()
{
    const bool ordine = Ordine();
    Query1->Close();
    QString dove = QStringLiteral("WHERE p.protocollo=r.protocollo AND p.serieprima=f.serieprima  AND "
                                  "f.tipodoc=:Tipo AND p.cod_sub=l.cod_cli AND p.cod_Sub=:Codice");
    // Only provisional orders take more lines; a commitment of any state does.
    if (ordine) dove += QStringLiteral(" AND COALESCE(f.inoltrato,'')=''");
    // The parameters Codice and Tipo occur in this line alone, so they can be bound only after it
    // is in place.
    Query1->SetSQLLine(2, dove);
    // With no subject chosen the key converts to 0, and the list then holds just documents
    // recorded under subject code 0.
    Query1->ParamByName(QStringLiteral("Codice")).SetAsInteger(DBLookupComboBox1->KeyValue().toInt());
    Query1->ParamByName(QStringLiteral("Tipo"))
        .SetAsString(Query2->ParamByName(QStringLiteral("Tipo")).AsString());
    Query1->Open();
    DBGrid1->SetColumns(
        {{QStringLiteral("DATADOC"), QStringLiteral("Data")},
         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
         {QStringLiteral("Valore"), QStringLiteral("Valore ") + app::Setting(QStringLiteral("Divisa"))}});
    Proponi(false);
}

// Proposes either a new document or an addition to an existing one, and leaves the grid on the
// last row. Button1Click reads the document from the current row, so this position is also the
// default target of an addition.
void TFLista::Proponi(bool ultimaRiga)
{
    if (!Query1->Active()) return;
    const bool vuoto = Query1->IsEmpty();
    RadioButton2->setEnabled(!vuoto);
    DBGrid1->setEnabled(!vuoto);
    // With nothing to add to, a new document is the one choice left; the grid and the other button
    // are already disabled.
    if (vuoto) {
        RadioButton1->setChecked(true);
        return;
    }
    // With ultimaRiga the newest document's date decides the proposal; without it, the date of the
    // row the query stands on does.
    if (ultimaRiga) Query1->Last();
    const bool aggiungi =
        ProponiAggiunta(Ordine(), vuoto, Query1->FieldByName(QStringLiteral("DATADOC")).AsDate(),
                        QDate::currentDate(), app::Setting(QStringLiteral("ProponiGiorno")));
    (aggiungi ? RadioButton2 : RadioButton1)->setChecked(true);
    // The rows are sorted by date and number, so the last one is the newest document.
    Query1->Last();
}

// Rewrites a numeric field in its display format when the focus leaves it. The event is then
// passed on, because the field still needs it for its own handling.
bool TFLista::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit2 || watched == Edit4)
            Formatta(static_cast<QLineEdit *>(watched), QStringLiteral("######0.00"));
        else if (watched == Edit3)
            Formatta(Edit3, QStringLiteral("#####0.00"));
        else if (watched == MaskEdit2)
            Formatta(MaskEdit2, m_formatoPrezzo);
        else if (watched == MaskEdit1)
            Formatta(MaskEdit1, FormatoDisplay());
    }
    return QDialog::eventFilter(watched, event);
}

void TFLista::Formatta(QLineEdit *campo, const QString &formato)
{
    // The price format is read from the database in FormShow; as long as a format is empty, the
    // text stays as it is.
    if (formato.isEmpty()) return;
    // A refused text stays as typed: the field's rule names it.
    const TypedNumber letto = ReadTypedNumber(campo->text(), NumberLimits::Decimal(), QString());
    if (!letto.empty && !letto.Refused()) campo->setText(FormatFloat(formato, letto.value));
}

// Checks the input, registers the request and then books the deposit. The checks run from the
// plain fields to the questions that need the subject or the stock, and each refusal returns with
// the window still open and nothing written. The window closes only once the document is
// registered.
void TFLista::Button1Click()
{
    struct Campo {
        QLineEdit *edit;
        const char *nome;
        // True where a blank field means 0: price, free goods and deposit. A blank quantity or
        // reorder level is refused instead.
        bool vuotoZero;
        double valore = 0;
    };
    // The values are read further down by position: 0 quantity, 1 price, 2 free goods, 3 deposit,
    // 4 reorder level. A new field belongs at the end, or those indexes must change too.
    Campo campi[] = {{Edit2, "Quantità", false},
                     {MaskEdit2, "Prezzo", true},
                     {Edit3, "Omaggio", true},
                     {MaskEdit1, "Acconto", true},
                     {Edit4, "Modifica quantità sottoscorta", false}};
    for (Campo &c : campi) {
        const QString testo = c.edit->text().trimmed();
        if (testo.isEmpty()) {
            // valore is already 0, so a blank optional field needs no parsing.
            if (c.vuotoZero) continue;
            ui::MessageDlg(QString::fromUtf8(c.nome) + QStringLiteral(": '") + testo +
                               QStringLiteral("' non è un valore numerico valido"),
                           ui::DialogType::Warning, ui::mbOk);
            c.edit->setFocus();
            return;
        }
        // A refused number is named by the field's rule, which keeps the keys in it.
        const auto v = ui::NumberOf(c.edit);
        if (!v) return;
        c.valore = *v;
    }
    const double quantita = campi[0].valore, acconto = campi[3].valore;
    const bool ordine = Ordine();
    // A commitment is set aside for a customer, and a deposit is booked on a subject's account:
    // neither can go to no one.
    if (DBLookupComboBox1->KeyValue().toInt() == 0 && (!ordine || acconto > 0)) {
        ui::MessageDlg(QStringLiteral("Il nominativo della segnalazione non è stato indicato. Indicare il "
                                      "nominativo richiedente."),
                       ui::DialogType::Warning, ui::mbOk);
        DBLookupComboBox1->setFocus();
        return;
    }
    // Equality asks as well: with 5 in stock, a request for 5 needs confirming and one for 6 does
    // not.
    if (!(m_giacenza < quantita) &&
        ui::MessageDlg(QStringLiteral("La quantità segnalata non è superiore alla giacenza esistente. Vuoi "
                                      "continuare comunque ?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes) {
        Edit2->setFocus();
        return;
    }
    const int soggetto = DBLookupComboBox1->KeyValue().toInt();
    // An internal request has no customer to credit, so it takes no deposit. The customer is
    // looked up just for a commitment with a deposit, since the earlier conditions stop the
    // evaluation.
    if (!ordine && acconto > 0 &&
        Testo(Dati->Database2->SelectValue(QStringLiteral("SELECT INTERNO FROM CLIENTI WHERE COD_CLI = ?"),
                                           {soggetto})) == QLatin1String("S")) {
        ui::MessageDlg(QStringLiteral("Non è possibile inserire acconti su segnalazione interna. Indicare il "
                                      "nominativo richiedente."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    Richiesta r;
    r.ordine = ordine;
    r.codAlt = CodAlt;
    r.soggetto = soggetto;
    r.quantita = quantita;
    r.prezzo = campi[1].valore;
    r.omaggio = campi[2].valore;
    // Purchases and sales have separate VAT preferences, so the flag follows the kind of document.
    r.prezzoConIva = Preferito(ordine ? QStringLiteral("AcqConIva") : QStringLiteral("VendConIva"));
    r.note = Edit1->text();
    // The level read at opening travels with the typed one, which gives the registration both
    // sides of the change.
    r.scortaMinLetta = m_scortaMin;
    r.scortaMin = campi[4].valore;
    r.oggi = QDate::currentDate();
    // A new document is also made when Query1 is closed or empty, whatever the radio buttons say,
    // because there is then no row to add to.
    const bool nuovo = RadioButton1->isChecked() || !Query1->Active() || Query1->IsEmpty();
    DocumentoAperto aperto;
    if (!nuovo) {
        aperto.serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
        // This is the state as it was when the list was loaded, not a fresh reading of the
        // document.
        aperto.inoltrato = Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString();
        aperto.nome =
            Query1->FieldByName(QStringLiteral("TIPODOC")).AsString() + QStringLiteral(" nr. ") +
            Query1->FieldByName(QStringLiteral("NUMDOC")).AsString() + QStringLiteral(" del ") +
            Query1->FieldByName(QStringLiteral("DATADOC")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
    EsitoRichiesta esito;
    try {
        // The busy cursor lives inside the try block, so it is gone before the handler below shows
        // its message.
        ui::BusyCursor attesa;
        esito = nuovo ? CreaDocumento(*Dati, r) : AggiungiDocumento(*Dati, r, aperto);
    } catch (const std::exception &error) {
        // The form stays open with what was typed, so that the user can try again; the cause
        // (a row held by another workstation, a refused value) is named.
        const QString causa = QString::fromUtf8(error.what());
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata") +
                           (causa.isEmpty() ? QString() : QStringLiteral("\n") + causa),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The deposit refers to its document by SERIEPRIMA, which for a new document is known only
    // from the result of the registration.
    if (acconto > 0) RegistraAcconto(esito.serieprima);
    accept();
}

// Books the deposit typed in the form against the document just registered, and gathers the data
// of its receipt. It uses the form's current mode and subject, so it has to run before the window
// closes.
void TFLista::RegistraAcconto(int serieprima)
{
    const auto importo = ui::NumberOf(MaskEdit1);
    // A blank, refused or zero amount books nothing.
    if (!importo || *importo == 0) return;
    Acconto a;
    a.serieprima = serieprima;
    a.impegnativo = !Ordine();
    a.codSub = DBLookupComboBox1->KeyValue().toInt();
    // The typed amount becomes a Money value here, so the booking does not work on a binary
    // fraction.
    a.importo = Money::FromDouble(*importo);
    a.oggi = QDate::currentDate();
    DatiRicevuta ricevuta;
    ricevuta.nominativo = DBLookupComboBox1->Text();
    // The receipt repeats the quantity as the field shows it, decimals included, and not the
    // parsed number.
    ricevuta.quantita = Edit2->text();
    ricevuta.articolo = DescrizioneArticolo;
    ricevuta.idFor = m_idFor;
    ricevuta.annotazioni = Edit1->text();
    VersaAcconto(*Dati, this, a, ricevuta);
}

// Shows the article's sale prices in a text window, one line for each LISTCLI row, sorted by list
// number.
void TFLista::ListinoVendita1Click()
{
    ui::Guarded([this] {
        TFStoria storia(this);
        storia.setWindowTitle(QStringLiteral("Informazioni"));
        QStringList righe{QStringLiteral("Prodotto      ") + m_idFor, QString()};
        if (m_codArt > 0) righe << QStringLiteral("LISTINO VENDITA") << QString();
        const bool conIva = Preferito(QStringLiteral("VendConIva"));
        QSqlQuery q =
            Dati->Database2->Run(QStringLiteral("SELECT LISTINO, PREZZOIC, PREZZOIE, DIVISA, ID_FOR FROM "
                                                "LISTCLI WHERE COD_ART = ? ORDER BY LISTINO, ID_FOR, "
                                                "COD_PER"),
                                 {m_codArt});
        while (db::Avanti(q)) {
            // Column 1 is PREZZOIC and column 2 PREZZOIE, so the sales preference for VAT decides
            // which price is printed.
            QString riga = QStringLiteral("Listino ") + QString::number(q.value(0).toInt()) +
                           QString(8, QLatin1Char(' ')) +
                           FormatFloat(FormatoDisplay(), q.value(conIva ? 1 : 2).toDouble()) +
                           QLatin1Char(' ') + Testo(q.value(3)) + QStringLiteral("  ");
            const QString collegato = Testo(q.value(4));
            if (!collegato.isEmpty())
                riga += QStringLiteral("( codice collegato ") + collegato + QStringLiteral(" )");
            righe << riga;
        }
        // The cursor is released before the modal window opens, so it does not stay active while
        // the user reads.
        q.finish();
        storia.Memo1->setPlainText(righe.join(QLatin1Char('\n')));
        ui::ShowModal(&storia);
    });
}

// Collects the article's orders in progress and its last purchase first, then shows them together
// in one modal window.
void TFLista::OrdiniInCorso1Click()
{
    ui::Guarded([this] {
        TFStoria storia(this);
        QStringList righe{QStringLiteral("Prodotto      ") + m_idFor, QString()};
        righe << OrdiniInCorso(*Dati, m_codArt, false);
        righe << UltimoAcquisto(*Dati, m_codArt, false);
        storia.Memo1->setPlainText(righe.join(QLatin1Char('\n')));
        ui::ShowModal(&storia);
    });
}

// Opens the register that matches the mode, suppliers for an order and customers for a commitment.
// The form is shown without waiting, so it is created on the heap with this window as parent; a
// local object would be destroyed as soon as the handler returned.
void TFLista::Anagrafica1Click()
{
    ui::Guarded([this] {
        masterdata::TFSoggetto *form = nullptr;
        if (Ordine())
            form = new TFFornitori(this);
        else
            form = new TFClienti(this);
        // With no subject chosen the starting code is 0.
        form->CodCliIniziale = DBLookupComboBox1->KeyValue().toInt();
        form->show();
    });
}

void TFLista::RiceviSoggetto(const QString &archivio, int codCli)
{
    // The two comparisons must differ: a customer is refused while the form makes an order, since
    // both sides are true, and a supplier is refused while it makes a commitment, since both are
    // false. Codes of 0 or below are ignored.
    if (codCli <= 0 || (archivio == QLatin1String("Clienti")) == Ordine()) return;
    DBLookupComboBox1->SetKeyValue(codCli);
    // Reloads the document list just as a choice made in the box does.
    DBLookupComboBox1Click();
}

// --- Opener --------------------------------------------------------------------------------------

TFLista *PreparaLista(QWidget *owner, const RichiestaLista &r)
{
    // The window has a Qt parent, yet ApriLista and Segnala hold it in a unique_ptr, so it is
    // destroyed when they return and does not wait for its owner. Deleting a child removes it from
    // its parent, so it is not deleted twice.
    auto *lista = new TFLista(owner);
    lista->DescrizioneArticolo = r.descrizione;
    lista->CodAlt = r.codAlt;
    // Both FROM lines and the parameters must be in place before the queries are opened below.
    lista->Query1->SetSQLLine(1, r.ordine ? kFromFornitori1 : kFromClienti1);
    lista->Query2->SetSQLLine(1, r.ordine ? kFromFornitori2 : kFromClienti2);
    lista->Query2->ParamByName(QStringLiteral("Tipo"))
        .SetAsString(r.ordine ? QStringLiteral("Ordine") : QStringLiteral("Impegnativo"));
    lista->Query2->ParamByName(QStringLiteral("Prodotto")).SetAsInteger(r.codArt);
    lista->Query3->ParamByName(QStringLiteral("Prodotto")).SetAsInteger(r.codArt);
    // Query2 and Query3 are opened here and not in FormShow, because Segnala reads them to decide
    // whether the window is shown at all.
    lista->Query2->Open();
    lista->Query3->Open();
    // The key is set before the window appears, so the first EseguiQuery already lists this
    // subject's documents.
    if (r.soggetto > 0) lista->DBLookupComboBox1->SetKeyValue(r.soggetto);
    // A proposed quantity of 0 or less becomes 1.
    if (r.ordine) lista->QuantitaProposta = r.quantitaProposta > 0 ? r.quantitaProposta : 1;
    if (!r.prezzo.isEmpty()) lista->MaskEdit2->setText(r.prezzo);
    return lista;
}

namespace {

// A request is for a supplier code row: an article without one is refused before the window opens.
bool CodiceRichiesto(const RichiestaLista &r)
{
    // Both openers call this check before PreparaLista, so a refused article costs no window and
    // no further queries.
    if (HaCodiceFornitore(*Dati->Database2, r.codAlt)) return true;
    ui::MessageDlg(kSenzaCodiceFornitore, ui::DialogType::Warning, ui::mbOk);
    return false;
}

} // namespace

// Opens the request directly, without asking about documents that already contain the article;
// Segnala is the way in that does.
void ApriLista(QWidget *owner, const RichiestaLista &r)
{
    if (!CodiceRichiesto(r)) return;
    std::unique_ptr<TFLista> lista;
    {
        // The inner block ends the busy cursor before the modal window takes over.
        ui::BusyCursor attesa;
        lista.reset(PreparaLista(owner, r));
    }
    ui::ShowModal(lista.get());
}

// Prepares the window, looks at where the article already appears, and shows the window unless the
// user declines. The prepared window is passed to the gate as well, so it exists before the
// decision and is simply destroyed when the answer is no.
void Segnala(QWidget *owner, const RichiestaLista &r, AvvisoLista avviso)
{
    if (!CodiceRichiesto(r)) return;
    ui::BusyCursor attesa;
    RichiestaLista richiesta = r;
    // The request is const, so the missing article code is filled into a copy, which then goes to
    // both the window and the gate.
    if (richiesta.codice.isEmpty() && richiesta.codArt > 0)
        richiesta.codice = Testo(Dati->Database2->SelectValue(
            QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {richiesta.codArt}));
    std::unique_ptr<TFLista> lista(PreparaLista(owner, richiesta));
    bool prosegui = true;
    // True when the article is in an order or a commitment, whichever of the two is being
    // requested now.
    const bool presente =
        !lista->Query3->IsEmpty() && !lista->Query3->FieldByName(QStringLiteral("SERIEPRIMA")).IsNull();
    // The gate is a replaceable function. When none is set, control falls to the plain question in
    // the next branch.
    if (avviso == AvvisoLista::Situazione && presente && VarcoLista::Situazione) {
        // An answer of false from the gate leaves the window unopened.
        prosegui = VarcoLista::Situazione(owner, *lista, richiesta);
    } else if ((avviso == AvvisoLista::Domanda || presente) && !lista->Query2->IsEmpty()) {
        // Query2 still stands on its first row, so the question names the oldest document of this
        // kind. If the article appears just in documents of the other kind, Query2 is empty and
        // the window opens without a question.
        db::Query &q = *lista->Query2;
        // The busy cursor set above covers the whole function, so it is suspended while the user
        // answers.
        ui::SuspendBusyCursor libero;
        prosegui = ui::MessageDlg(
                       QStringLiteral("Articolo già presente in ") +
                           q.FieldByName(QStringLiteral("TIPODOC")).AsString() + QStringLiteral(" nr. ") +
                           q.FieldByName(QStringLiteral("NUMDOC")).AsString() + QStringLiteral(" del ") +
                           FormatDate(q.FieldByName(QStringLiteral("DATADOC")).AsDate()) +
                           QStringLiteral(" di ") + q.FieldByName(QStringLiteral("NOMINATIVO")).AsString() +
                           QStringLiteral(". Vuoi continuare ?"),
                       ui::DialogType::Warning, ui::mbYesNo) == ui::mrYes;
    }
    if (prosegui) ui::ShowModal(lista.get());
}

} // namespace orders
