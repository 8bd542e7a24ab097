/*
 * Shows the order lines of one article in a modal window, in one of two modes fixed at
 * construction: supplier orders, or the requests selected by the caller's condition. ApriOrdini
 * and ApriDettagli create the window, call Apri to bind the article and open Query1, then run it.
 * The row actions read the current row of Query1, and those that cut or correct a line reopen the
 * query afterwards so that the list matches the database. Marking a line unavailable closes the
 * window instead, with Lavorato set for ApriDettagli to record in Fabbisogno.
 */
#include "orders/Dettagli.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Clienti.h"
#include "orders/Fabbisogno.h"
#include "orders/Icone.h"
#include "orders/Ordinativi.h"
#include "orders/Rimborso.h"
#include "orders/StoriaOrdini.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumberFields.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace orders {

namespace {

// The session's display format, or a thousands-separated one with two decimals when the session
// has none.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

// Prepares the query and columns but leaves the query closed until Apri. `dettagli` is used for
// requests only: its text follows the FROM line, so it has to supply the WHERE clause joining the
// five tables and the Prodotto parameter that Apri binds.
TFDettagli::TFDettagli(QWidget *owner, bool ordini, const Condizione &dettagli)
    : QDialog(owner), m_ordini(ordini)
{
    setObjectName(ordini ? QStringLiteral("FOrdini") : QStringLiteral("FDettagli"));
    BuildUi();
    if (ordini) {
        Query1->SetSQL(QStringList{
            QStringLiteral(
                "select c.nominativo,(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as "
                "quantita,f.numdoc,f.datadoc,m.evaso,f.inoltrato,m.rifdoc,m.note,f.riferimentobolle,"
                "f.serieprima,m.seriemag,l.id_for,c.cod_cli,m.codicearticolo,m.codiceprodotto"),
            QStringLiteral("from fornitori c,fatture f,magazzino m,listfor l"),
            QStringLiteral(
                "where f.serieprima=m.serieprima and f.tipodoc='Ordine' and f.codice=c.cod_cli and "
                "m.codicearticolo=:Prodotto and m.codiceprodotto=l.cod_alt")});
    } else {
        Query1->SetSQL(QStringList{
            QStringLiteral(
                "select c.nominativo,c.interno,(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) "
                "as quantita,f.numdoc,f.datadoc,m.evaso,f.inoltrato,m.rifdoc,m.note,f.riferimentobolle,"
                "f.serieprima,m.seriemag,l.id_for,c.cod_cli,m.codicearticolo,m.codiceprodotto,p.cod_mas,"
                "(m.colli*m.confezione) as pezzi,(m.colliomaggio*m.confezioneomaggio) as omaggio,"
                "f.internet,f.scheda"),
            QStringLiteral("from clienti c,fatture f,magazzino m,listfor l,primanota p"), dettagli.testo});
    }
    // QUANTITA counts ordered plus free pieces: 2 packs of 6 and 1 free pack of 3 give 15.
    // Supplier orders show that total; requests show PEZZI 12 and OMAGGIO 3 in separate columns,
    // and use QUANTITA for the correction and the history.
    if (ordini) Query1->AddField(QStringLiteral("QUANTITA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // Declared in both modes, but Calcola fills Saldo for requests only, so readers test m_ordini
    // first.
    Query1->AddCalcField(QStringLiteral("Saldo"), db::FieldType::Float);
    CampoIcone(*Query1, QStringLiteral("Icone0"));
    CampoIcone(*Query1, QStringLiteral("Icone1"));
    CampoIcone(*Query1, QStringLiteral("Icone2"));
    Query1->OnCalcFields = [this](db::Dataset &) { Calcola(); };
    if (ordini)
        DBGrid1->SetColumns({{QStringLiteral("Icone0"), QStringLiteral(" ")},
                             {QStringLiteral("NOMINATIVO"), QStringLiteral("Fornitore")},
                             {QStringLiteral("QUANTITA"), QStringLiteral("Quantità")},
                             {QStringLiteral("EVASO"), QStringLiteral("Evaso")},
                             {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                             {QStringLiteral("NUMDOC"), QStringLiteral("Num.Ord.")},
                             {QStringLiteral("DATADOC"), QStringLiteral("Del")},
                             {QStringLiteral("NOTE"), QStringLiteral("Note")}});
    else
        DBGrid1->SetColumns({{QStringLiteral("Icone0"), QStringLiteral(" ")},
                             {QStringLiteral("Icone1"), QStringLiteral(" ")},
                             {QStringLiteral("Icone2"), QStringLiteral(" ")},
                             {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                             {QStringLiteral("NOMINATIVO"), QStringLiteral("Richiedente")},
                             {QStringLiteral("PEZZI"), QStringLiteral("Quantità")},
                             {QStringLiteral("OMAGGIO"), QStringLiteral("Omaggio")},
                             {QStringLiteral("EVASO"), QStringLiteral("Evaso")},
                             {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                             {QStringLiteral("NUMDOC"), QStringLiteral("Num.Ord.")},
                             {QStringLiteral("NOTE"), QStringLiteral("Note")}});
    // The icon delegate is assigned by position, one column for supplier orders and three for
    // requests, so the icon columns must stay first in the lists above.
    auto *icone = new DelegatoIcone(this);
    for (int c = 0; c < (ordini ? 1 : 3); ++c)
        DBGrid1->setItemDelegateForColumn(c, icone);
    // These three actions apply to requests only; their handlers also return at once when m_ordini
    // is set.
    NonDisponibile1->setVisible(!ordini);
    Rettifica1->setVisible(!ordini);
    Cliente1->setVisible(!ordini);
    setWindowTitle(ordini ? QStringLiteral("Ordini in corso") : QStringLiteral("Dettaglio fabbisogno"));
}

TFDettagli::~TFDettagli()
{
    // The customer form is modeless: it lives on after this modal window, which is made and
    // freed at each opening, with whatever the user typed in it and has not confirmed yet.
    for (const QPointer<QWidget> &form : std::as_const(m_clienti)) {
        // A form already freed or closed by the user is skipped; a closed one still belongs to
        // this window and is deleted with it.
        if (form.isNull() || !form->isVisible()) continue;
        // This must happen here, before the base destructor deletes the children. Passing the
        // flags keeps the form a separate window, and since setParent hides a widget, show() has
        // to follow.
        form->setParent(parentWidget(), form->windowFlags());
        // Without a new parent nothing else would free the form, so closing it must.
        if (parentWidget() == nullptr) form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

void TFDettagli::BuildUi()
{
    Query1 = new db::Query(Dati->Database2, this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Query1);
    Edit1 = new QLineEdit(QStringLiteral("1,00"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Sends the field's events through eventFilter, which reformats the number when the focus
    // leaves.
    Edit1->installEventFilter(this);
    LabelQuantita = new QLabel(QStringLiteral("Quantità"), this);
    LabelQuantita->setBuddy(Edit1);
    ui::NumberField(Edit1, NumberLimits::Decimal());
    Accetta = new QPushButton(QStringLiteral("&Accetta "), this);
    Chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    NascondiRettifica();
    auto *piede = new QHBoxLayout;
    piede->addWidget(LabelQuantita);
    piede->addWidget(Edit1);
    piede->addWidget(Accetta);
    piede->addStretch();
    piede->addWidget(Chiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(piede);
    ui::SetCancelButton(this, Chiudi);
    resize(760, 360);

    auto *menu = new QMenu(this);
    // Adds an entry to the context menu and also to the window itself, so that its shortcut works
    // without the menu being opened. A null `azione` leaves the connection to the caller, as
    // Cliente1 does because its handler is a lambda.
    auto voce = [this, menu](const QString &testo, const QKeySequence &tasto, void (TFDettagli::*azione)()) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        if (azione != nullptr)
            connect(a, &QAction::triggered, this,
                    [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
        return a;
    };
    Storia1 = voce(QStringLiteral("Storia Ordine..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &TFDettagli::StoriaClick);
    Taglia1 = voce(QStringLiteral("Taglia"), QKeySequence(Qt::CTRL | Qt::Key_T), &TFDettagli::TagliaClick);
    NonDisponibile1 = voce(QStringLiteral("Non Disponibile"), QKeySequence(Qt::CTRL | Qt::Key_D),
                           &TFDettagli::NonDisponibileClick);
    Rettifica1 = voce(QStringLiteral("Rettifica Quantità"), QKeySequence(), &TFDettagli::RettificaClick);
    Cliente1 = voce(QStringLiteral("Anagrafica Cliente"), QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    // The customer form is made a child of this window, so the modal state does not block it. It
    // is also remembered in m_clienti, which lets the destructor hand it over if it is still open.
    connect(Cliente1, &QAction::triggered, this, [this] {
        if (m_ordini || !Query1->Active() || Query1->IsEmpty()) return;
        const int cliente = Query1->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
        ui::Guarded([&] {
            auto *form = new TFClienti(this);
            form->CodCliIniziale = cliente;
            form->show();
            m_clienti << form;
        });
    });
    // Checked once, while the window is built, so the Mostra hook has to be installed before then.
    // StoriaClick tests it again because the grid's Chosen signal gets there without passing
    // through this action.
    Storia1->setEnabled(bool(FinestraStoria::Mostra));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] { ui::Guarded([&] { StoriaClick(); }); });
    connect(Accetta, &QPushButton::clicked, this, &TFDettagli::AccettaClick);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // The tooltip follows the current row. It is cleared first, so that a row without credit does
    // not keep the previous customer's amount.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] {
        DBGrid1->setToolTip(QString());
        if (m_ordini || !Query1->Active() || Query1->IsEmpty()) return;
        const double saldo = Query1->FieldByName(QStringLiteral("Saldo")).AsFloat();
        if (saldo > 0)
            DBGrid1->setToolTip(Query1->FieldByName(QStringLiteral("NOMINATIVO")).AsString() +
                                QStringLiteral(": crediti da conteggiare ") +
                                app::Setting(QStringLiteral("Divisa")) + QLatin1Char(' ') +
                                FormatFloat(FormatoDisplay(), saldo));
    });
}

// Binds the article and opens the list; called once, before the window is shown. The code and the
// two texts are kept because StoriaClick needs them and the query does not return the texts.
void TFDettagli::Apri(int codArt, const QString &idArt, const QString &descrizione)
{
    m_codArt = codArt;
    m_idArt = idArt;
    m_descrizione = descrizione;
    if (!m_ordini) setWindowTitle(QStringLiteral("Fabbisogno ") + idArt);
    Query1->ParamByName(QStringLiteral("Prodotto")).SetAsInteger(codArt);
    Query1->Open();
}

// Fills the calculated fields of the row being computed: a coin for a customer with credit, a note
// sheet for a line with notes, a globe for an order with INTERNET 'S'. Supplier orders stop after
// the note icon, since their query selects neither COD_MAS nor INTERNET. For requests the credit
// is looked up at each call, so a long list means many lookups.
void TFDettagli::Calcola()
{
    db::Query &q = *Query1;
    const bool nota = !q.FieldByName(QStringLiteral("NOTE")).AsString().isEmpty();
    if (m_ordini) {
        q.FieldByName(QStringLiteral("Icone0")).SetValue(nota ? CodiceIcone({Icona::Appunti}) : QString());
        return;
    }
    const double saldo =
        Dati->Credito(q.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                      q.FieldByName(QStringLiteral("COD_CLI")).AsInteger(), QStringLiteral("A"))
            .ToDouble();
    q.FieldByName(QStringLiteral("Saldo")).SetAsFloat(saldo);
    q.FieldByName(QStringLiteral("Icone0")).SetValue(saldo > 0 ? CodiceIcone({Icona::Moneta}) : QString());
    q.FieldByName(QStringLiteral("Icone1")).SetValue(nota ? CodiceIcone({Icona::Appunti}) : QString());
    q.FieldByName(QStringLiteral("Icone2"))
        .SetValue(q.FieldByName(QStringLiteral("INTERNET")).AsString() == QLatin1String("S")
                      ? CodiceIcone({Icona::Mondo})
                      : QString());
}

// Runs the query again with the Prodotto value bound by Apri, picking up changes made by this
// window or elsewhere.
void TFDettagli::Riapri()
{
    Query1->Close();
    Query1->Open();
}

// Cuts the current line. Everything needed is copied out of the row first, because the refund
// question comes after the cut and must still concern this customer. Only requests ask for the
// history entry.
void TFDettagli::TagliaClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    db::Query &q = *Query1;
    TaglioSegnalazione t;
    t.seriemag = q.FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
    t.serieprima = q.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    t.ordine = m_ordini;
    t.storia = !m_ordini;
    t.segnalante = q.FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    t.dataDocumento = q.FieldByName(QStringLiteral("DATADOC")).AsDate();
    t.oggi = QDate::currentDate();
    // Supplier orders have no Saldo or COD_MAS to read; the zero also keeps the refund question
    // below from appearing for them.
    const double saldo = m_ordini ? 0 : q.FieldByName(QStringLiteral("Saldo")).AsFloat();
    const QString nome = q.FieldByName(QStringLiteral("NOMINATIVO")).AsString();
    const int codMas = m_ordini ? 0 : q.FieldByName(QStringLiteral("COD_MAS")).AsInteger();
    try {
        // A line taken by someone else is reported with the exception's own message, other
        // failures with a fixed text. Either way the list is read again and the refund question is
        // skipped.
        TagliaSegnalazione(*Dati, t);
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        Riapri();
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(
            QStringLiteral("Errore durante la cancellazione della segnalazione. Operazione Annullata"),
            ui::DialogType::Warning, ui::mbOk);
        Riapri();
        return;
    }
    // Asked only after a successful cut, when the customer has credit and the ControllaAcconti
    // setting is on; the order of the conditions keeps the dialog from appearing otherwise. The
    // amount offered is the one read before the cut.
    if (saldo > 0 && app::SettingYes(QStringLiteral("ControllaAcconti")) &&
        ui::MessageDlg(
            QStringLiteral("Sono presenti dei crediti a nome del cliente. Vuoi procedere al rimborso?"),
            ui::DialogType::Warning, ui::mbYesNo) == ui::mrYes)
        ApriRimborso(this, nome, saldo, codMas, t.segnalante);
    Riapri();
}

// Marks the current request unavailable and, on success, closes the window with Lavorato set,
// which makes ApriDettagli flag the article. On failure the window stays open and Lavorato is left
// as it was.
void TFDettagli::NonDisponibileClick()
{
    if (m_ordini || !Query1->Active() || Query1->IsEmpty()) return;
    try {
        SegnaNonDisponibile(*Dati, Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger());
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la modifica della segnalazione. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    Lavorato = true;
    accept();
}

// Only reveals the quantity field, reset to 1,00 with the text selected so that typing replaces
// it. Nothing is written until AccettaClick.
void TFDettagli::RettificaClick()
{
    if (m_ordini) return;
    Edit1->setText(QStringLiteral("1,00"));
    for (QWidget *w : {static_cast<QWidget *>(LabelQuantita), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Accetta)})
        w->setVisible(true);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFDettagli::NascondiRettifica()
{
    for (QWidget *w : {static_cast<QWidget *>(LabelQuantita), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Accetta)})
        w->setVisible(false);
}

// Applies the typed quantity to the current line. Empty or refused text leaves the field open for
// another try; past those checks the field is hidden and the list read again, even when the update
// failed.
void TFDettagli::AccettaClick()
{
    if (Edit1->text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("'") + Edit1->text() +
                           QStringLiteral("' non è un valore numerico valido"),
                       ui::DialogType::Error, ui::mbOk);
        return;
    }
    // A refused number is named by the field's rule, which keeps the keys in it.
    const auto quantita = ui::NumberOf(Edit1);
    // Returning here leaves the field visible with what the user typed.
    if (!quantita) return;
    if (Query1->Active() && !Query1->IsEmpty()) {
        try {
            // Compared with the quantity the list shows: a line changed elsewhere since is refused.
            RettificaQuantita(*Dati, Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                              Query1->FieldByName(QStringLiteral("QUANTITA")).AsFloat(), *quantita);
        } catch (const std::exception &errore) {
            // Only a db::Error has a Message to append, such as the reason for a refused line;
            // other exceptions show the fixed text alone.
            const auto *motivo = dynamic_cast<const db::Error *>(&errore);
            ui::MessageDlg(
                QStringLiteral("Errore durante la cancellazione della segnalazione. Operazione Annullata") +
                    (motivo ? QLatin1Char('\n') + motivo->Message() : QString()),
                ui::DialogType::Warning, ui::mbOk);
        }
    }
    NascondiRettifica();
    // The field the user was in is gone: the keyboard goes back to the lines, not to "&Chiudi".
    DBGrid1->setFocus();
    ui::Guarded([&] { Riapri(); });
}

// Collects the line for the history window: the article from Apri, quantities and document from
// the current row, and the stock from Fabbisogno in Database3. Also reached by choosing a row in
// the grid.
void TFDettagli::StoriaClick()
{
    if (!FinestraStoria::Mostra || !Query1->Active() || Query1->IsEmpty()) return;
    db::Query &q = *Query1;
    LineaStoria l;
    l.codArt = m_codArt;
    l.idArt = m_idArt;
    l.descrizione = m_descrizione;
    l.quantita = q.FieldByName(QStringLiteral("QUANTITA")).AsFloat();
    l.evaso = q.FieldByName(QStringLiteral("EVASO")).AsFloat();
    l.rifDoc = q.FieldByName(QStringLiteral("RIFDOC")).AsInteger();
    l.giacenza =
        Dati->Database3
            ->SelectValue(QStringLiteral("SELECT Giacenza FROM Fabbisogno WHERE Codice = ?"), {m_codArt})
            .toDouble();
    // The supplier query does not select SCHEDA, so the field is read for requests only.
    if (!m_ordini) l.scheda = q.FieldByName(QStringLiteral("SCHEDA")).AsString() == QLatin1String("S");
    l.numDoc = q.FieldByName(QStringLiteral("NUMDOC")).AsInteger();
    l.dataDoc = q.FieldByName(QStringLiteral("DATADOC")).AsDate();
    FinestraStoria::Mostra(this, StoriaLinea(*Dati, l, !m_ordini), 0);
}

// When the focus leaves the quantity field, a valid number is rewritten with two decimals, so a
// typed 7 gains its decimal part. Empty text is left alone, and the event still goes on to the
// base class.
bool TFDettagli::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        // A refused text stays as typed: the field's rule names it.
        const TypedNumber letto = ReadTypedNumber(Edit1->text(), NumberLimits::Decimal(), QString());
        if (!letto.empty && !letto.Refused())
            Edit1->setText(FormatFloat(QStringLiteral("###,###,##0.00"), letto.value));
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the requests for one article and blocks until the window closes. The form lives on the
// stack, so Lavorato can still be read afterwards; it is set only by NonDisponibileClick, and cuts
// or corrections do not flag the article.
void ApriDettagli(QWidget *owner, int codArt, const QString &idArt, const Condizione &dettagli)
{
    TFDettagli form(owner, false, dettagli);
    form.Apri(
        codArt, idArt,
        Dati->Database3
            ->SelectValue(QStringLiteral("SELECT Descrizione FROM Fabbisogno WHERE Codice = ?"), {codArt})
            .toString());
    ui::ShowModal(&form);
    if (form.Lavorato)
        Dati->Database3->ExecSQL(QStringLiteral("UPDATE Fabbisogno SET Lavorato = 1 WHERE Codice = ?"),
                                 {codArt});
}

// Opens the supplier orders for one article. Its code and description come from ARTICOLI rather
// than Fabbisogno, and stay empty when the article is not found; the list still opens on `codArt`.
// Lavorato is not checked, as nothing sets it in this mode.
void ApriOrdini(QWidget *owner, int codArt)
{
    TFDettagli form(owner, true);
    QSqlQuery a = Dati->Database2->Run(
        QStringLiteral("SELECT ID_ART, DESCRIZ FROM ARTICOLI WHERE COD_ART = ?"), {codArt});
    const bool trovato = db::Avanti(a);
    const QString idArt = trovato ? a.value(0).toString() : QString();
    const QString descrizione = trovato ? a.value(1).toString() : QString();
    // Releases the result before the form runs its own query on the same Database2.
    a.finish();
    form.Apri(codArt, idArt, descrizione);
    ui::ShowModal(&form);
}

} // namespace orders
