// The order and commitment states of the document search: the popup rules, forwarding,
// restoring, proposing again, cancelling and cutting lines, the order letter and the document
// sent by e-mail.

#include "orders/RicDocFat.h"

#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "masterdata/RecordEditorSession.h"
#include "orders/LetteraOrdine.h"
#include "orders/Look.h"
#include "orders/Ordinativi.h"
#include "orders/RicercaDocumenti.h"
#include "orders/Rimborso.h"
#include "orders/StatoOrdine.h"
#include "orders/Storia.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QSqlQuery>
#include <QUrl>

namespace {

const QString kErroreRegistrazione = QStringLiteral("Errore durante la registrazione. Operazione Annullata");

// Converts a database value to text: byte arrays are decoded as UTF-8, anything else goes through
// toString, and a null value comes out as an empty string.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Supplier data needed to decide on and address a message. When no row matches, the strings stay
// empty, which later reads as "no mail address" and as a creaOrdine other than "S".
struct Fornitore {
    bool trovato = false;
    QString nome, creaOrdine, posta;
};

// Looks the supplier up by COD_CLI; the callers here pass the COD_SUB of the current Query1 row.
// The message methods each read it afresh instead of sharing a cached copy.
Fornitore LeggiFornitore(int codice)
{
    Fornitore f;
    QSqlQuery q = Dati->Database2->Run(
        QStringLiteral("SELECT NOMINATIVO, CREAORDINE, POSTAELETTRONICA FROM FORNITORI WHERE COD_CLI = ?"),
        {codice});
    if (db::Avanti(q)) {
        f.trovato = true;
        f.nome = Testo(q.value(0));
        f.creaOrdine = Testo(q.value(1));
        // Trimming makes an address of blanks count as empty, which is what InviaEMail tests
        // before opening the mail client.
        f.posta = Testo(q.value(2)).trimmed();
    }
    return f;
}

} // namespace

// Recomputes which actions the current document and line permit. The click handlers for these
// actions call it first and then test isEnabled, so the rules hold even when a handler runs
// without the menu having been opened or after the selection has moved.
void TRicDoc::PopupMenu1Popup()
{
    // This one pointer stands for the whole set of actions, so they have to be created together.
    if (Inoltra1 == nullptr) return;
    const QList<QAction *> stati{Inoltra1, Respinto1, Disdetta1, Taglia1, Stampa1, StoriaOrdine1, Confronta1};
    // Without a current document no field can be read, so the whole group is switched off and the
    // texts are left alone.
    if (!Query1->Active() || Query1->IsEmpty()) {
        for (QAction *a : stati)
            a->setEnabled(false);
        return;
    }
    SerieprimaCorrente = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    // An empty string stands for "no current line", so the rules can still be worked out for the
    // document alone.
    const QString disponibile = Query2->Active() && !Query2->IsEmpty()
                                    ? Query2->FieldByName(QStringLiteral("DISPONIBILE")).AsString()
                                    : QString();
    const orders::VociStato v =
        orders::Abilitazioni(orders::Tipo(Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString()),
                             Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString(), disponibile,
                             Query1->FieldByName(QStringLiteral("Nominativo")).AsString());
    Inoltra1->setEnabled(v.inoltra);
    Respinto1->setEnabled(v.riproponi);
    Disdetta1->setEnabled(v.disdetta);
    // Cutting, history and comparison work on one line and also need a current row in Query2.
    // Forwarding, cancelling and the message work on the document and do not.
    Taglia1->setEnabled(v.taglia && Query2->Active() && !Query2->IsEmpty());
    Stampa1->setEnabled(v.creaMessaggio);
    StoriaOrdine1->setEnabled(v.storia && Query2->Active() && !Query2->IsEmpty());
    // Comparison depends on the session's bloccoMag flag and on a current line, not on the order
    // state.
    Confronta1->setEnabled(!app::CurrentSession().flags.bloccoMag && Query2->Active() && !Query2->IsEmpty());
    // The text is optional: when the rules supply none, the action keeps the one it has.
    if (v.testoInoltra) Inoltra1->setText(*v.testoInoltra);
}

// Runs the search again so that the list shows the stored state. The Query1 row may differ
// afterwards, so handlers copy what they need first and call this last.
void TRicDoc::CercaAncora()
{
    BitBtn1Click();
}

// Moves the order to the state that StatoDopoInoltra derives from the present one. The same action
// therefore also serves moves to states other than "S", and those produce no order file or letter.
void TRicDoc::Inoltra1Click()
{
    PopupMenu1Popup();
    if (!Inoltra1->isEnabled()) return;
    const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    // The state shown in the list is passed on with the new one, so ImpostaStato knows which state
    // the user acted on.
    const QString statoLetto = Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString();
    const QString stato = orders::StatoDopoInoltra(statoLetto);
    const orders::DocumentoElencato documento = orders::Elencato(*Query1);
    const bool fornitori = Soggetto() == QLatin1String("Fornitori");
    const int codSub = Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    // Tells whether the list must be read again. It stays false when the user declines the
    // question or the change is refused.
    bool fatto = false;
    ui::Guarded([&] {
        try {
            if (fornitori) {
                // Suppliers can have a minimum to confirm. DomandaMinimo returns a question only
                // when there is something to ask, and any answer but Yes leaves before the order
                // is touched.
                if (const auto domanda = orders::DomandaMinimo(*Dati, serieprima, codSub))
                    if (ui::MessageDlg(*domanda, ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
                        return;
            }
            const bool inoltro = stato == QLatin1String("S");
            // The question is put to the user before the order is claimed, so no dialog of this
            // kind is open while it is held. The short circuit keeps it from appearing when the
            // new state is not "S".
            const bool lettera = inoltro && VuoleMessaggio(QStringLiteral("INOLTRATO"));
            // The order is claimed first; the order file and the letter are written while it is
            // held, and when either fails the order stays as it was. The mail client opens once
            // the state is committed.
            bool daConsegnare = false;
            fatto = orders::ImpostaStato(*Dati, documento, statoLetto, stato, QDate::currentDate(), [&] {
                if (!inoltro) return true;
                // The order file export is an optional hook: when none is installed the step is
                // passed over, and when it returns false the callback refuses the change.
                if (app::Esportazioni::CreaOrdineSuFile &&
                    !app::Esportazioni::CreaOrdineSuFile(this, Soggetto(), serieprima))
                    return false;
                // A false result here means nothing is left to mail, for instance because the
                // letter went to a file. It is not a failure, so the callback still returns true;
                // a real failure leaves as an exception.
                if (lettera) daConsegnare = ScriviMessaggio(QStringLiteral("INOLTRATO"));
                return true;
            });
            if (fatto && daConsegnare) ConsegnaMessaggio(QStringLiteral("INOLTRATO"));
        } catch (const db::ItemTaken &presa) {
            ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
            fatto = true; // the list is read again
        } catch (const std::exception &e) {
            // If the exception comes from the delivery, fatto is already true from the committed
            // change, so the list is still read again below.
            qWarning().noquote() << "Inoltra:" << e.what();
            ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        }
    });
    if (fatto) CercaAncora();
}

// Takes one of two paths. An order gets state "R" as a whole, while other document types go
// through RiproponiRiga, which also receives the current line.
void TRicDoc::Respinto1Click()
{
    PopupMenu1Popup();
    if (!Respinto1->isEnabled()) return;
    const bool ordine = orders::Tipo(Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString()) ==
                        orders::TipoOrdine::Ordine;
    const orders::DocumentoElencato documento = orders::Elencato(*Query1);
    // With no current line, RiproponiRiga gets 0 as line key and an empty availability, in place
    // of fields read from an empty dataset.
    const bool riga = Query2->Active() && !Query2->IsEmpty();
    try {
        if (ordine)
            orders::ImpostaStato(*Dati, documento,
                                 Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString(),
                                 QStringLiteral("R"), QDate::currentDate());
        else
            orders::RiproponiRiga(
                *Dati, documento, riga ? Query2->FieldByName(QStringLiteral("SERIEMAG")).AsInteger() : 0,
                riga ? Query2->FieldByName(QStringLiteral("DISPONIBILE")).AsString() : QString());
    } catch (const db::ItemTaken &presa) {
        // Execution goes on to CercaAncora, so the user sees what the other holder changed. The
        // general error below returns instead and leaves the list as it is.
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &) {
        ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    CercaAncora();
}

// Sets state "D" and, for suppliers, may produce a letter labelled DISDETTATO.
void TRicDoc::Disdetta1Click()
{
    PopupMenu1Popup();
    if (!Disdetta1->isEnabled()) return;
    const orders::DocumentoElencato documento = orders::Elencato(*Query1);
    const QString statoLetto = Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString();
    try {
        // Asked before the order is held; written while it is, delivered once it is committed.
        const bool lettera = VuoleMessaggio(QStringLiteral("DISDETTATO"));
        bool daConsegnare = false;
        // The callback accepts the cancellation whether or not a letter is wanted; only an
        // exception while writing the letter interrupts it.
        orders::ImpostaStato(*Dati, documento, statoLetto, QStringLiteral("D"), QDate::currentDate(), [&] {
            if (lettera) daConsegnare = ScriviMessaggio(QStringLiteral("DISDETTATO"));
            return true;
        });
        if (daConsegnare) ConsegnaMessaggio(QStringLiteral("DISDETTATO"));
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &) {
        ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    CercaAncora();
}

// Cuts the current line after confirmation, then may offer a refund of the customer's credit. The
// cut is complete before the refund is offered, so declining the refund does not undo it.
void TRicDoc::Taglia1Click()
{
    PopupMenu1Popup();
    if (!Taglia1->isEnabled()) return;
    const int seriemag = Query2->FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
    // A line without a positive SERIEMAG has no key to cut by, so the handler leaves before
    // asking.
    if (seriemag <= 0) return;
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler tagliare questa segnalazione ?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    orders::Taglio t;
    t.seriemag = seriemag;
    t.serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    t.protocollo = Query1->FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger();
    t.impegnativo = orders::Tipo(Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString()) ==
                    orders::TipoOrdine::Impegnativo;
    t.codSub = Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    t.dataDocumento = Query1->FieldByName(QStringLiteral("DATADOC")).AsDate();
    t.oggi = QDate::currentDate();
    // Balance, name and COD_MAS are read before the cut, because the refund offer that uses them
    // comes after it.
    const double saldo = Query1->FieldByName(QStringLiteral("Saldo")).AsFloat();
    const QString nome = Query1->FieldByName(QStringLiteral("Nominativo")).AsString();
    const int codMas = Query1->FieldByName(QStringLiteral("COD_MAS")).AsInteger();
    try {
        orders::TagliaRiga(*Dati, t);
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        CercaAncora();
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The conditions run from cheapest to most intrusive. A balance of 50 with ControllaAcconti on
    // brings up the question; a balance of 0 or below, or the setting off, goes straight to the
    // new search.
    if (saldo > 0 && app::SettingYes(QStringLiteral("ControllaAcconti")) &&
        ui::MessageDlg(
            QStringLiteral("Sono presenti dei crediti a nome del cliente. Vuoi procedere al rimborso?"),
            ui::DialogType::Warning, ui::mbYesNo) == ui::mrYes)
        orders::ApriRimborso(this, nome, saldo, codMas, t.codSub);
    CercaAncora();
}

// Creates the message for the present state again without changing that state; the label comes
// from EtichettaMessaggio.
void TRicDoc::Stampa1Click()
{
    PopupMenu1Popup();
    if (!Stampa1->isEnabled()) return;
    const QString stato =
        orders::EtichettaMessaggio(Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString());
    ui::Guarded([&] {
        if (PreparaMessaggio(stato)) ConsegnaMessaggio(stato);
    });
}

// Asks first and writes only on consent. True means a mail message is waiting for
// ConsegnaMessaggio; false covers both a refusal and a letter that needs no mailing.
bool TRicDoc::PreparaMessaggio(const QString &stato)
{
    return VuoleMessaggio(stato) && ScriviMessaggio(stato);
}

// Decides whether a letter is wanted, without writing anything. It is separate from
// ScriviMessaggio so that the question can come before the order is claimed and the writing while
// it is held.
bool TRicDoc::VuoleMessaggio(const QString &stato)
{
    // Clearing the text first, before any early return, keeps the letter of a previous document
    // from being delivered for this one.
    TestoLettera.clear();
    if (Soggetto() != QLatin1String("Fornitori")) return false;
    const Fornitore f = LeggiFornitore(Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger());
    // Suppliers with CREAORDINE set to "S" get no letter, and the user is not asked.
    if (f.creaOrdine == QLatin1String("S")) return false;
    const QString tipoDoc = Query1->FieldByName(QStringLiteral("TIPODOC")).AsString();
    const int numDoc = Query1->FieldByName(QStringLiteral("NUMDOC")).AsInteger();
    const QDate data = Query1->FieldByName(QStringLiteral("DATADOC")).AsDate();
    // With EseguiDecisione on, the answer is taken as yes and no dialog appears.
    return app::SettingYes(QStringLiteral("EseguiDecisione")) ||
           ui::MessageDlg(QStringLiteral("Vuoi creare il messaggio ") + stato + QStringLiteral(" per ") +
                              tipoDoc + QStringLiteral(" nr. ") + QString::number(numDoc) +
                              QStringLiteral(" del ") + data.toString(QStringLiteral("dd/MM/yyyy")) +
                              QStringLiteral(" di ") + f.nome + QStringLiteral(" ?"),
                          ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

// Builds the letter from the current document and its lines and leaves it in TestoLettera. The
// result is true only when the text still has to be mailed.
bool TRicDoc::ScriviMessaggio(const QString &stato)
{
    const Fornitore f = LeggiFornitore(Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger());
    const QString tipoDoc = Query1->FieldByName(QStringLiteral("TIPODOC")).AsString();
    const int numDoc = Query1->FieldByName(QStringLiteral("NUMDOC")).AsInteger();
    const QDate data = Query1->FieldByName(QStringLiteral("DATADOC")).AsDate();
    orders::DatiLettera lettera;
    lettera.fornitore = f.nome;
    lettera.stato = stato;
    lettera.tipoDoc = tipoDoc;
    lettera.numDoc = numDoc;
    lettera.dataDoc = data;
    QList<int> articoli;
    // The lines may not have been opened yet for this document, and the loop below needs an active
    // dataset.
    if (!Query2->Active()) Elenco->ApriRighe();
    // Walks through the whole Query2 dataset and so moves its cursor; a caller that needs the
    // selected line must read it before calling this method.
    for (Query2->First(); !Query2->Eof(); Query2->Next()) {
        orders::RigaLettera riga;
        riga.quantita = Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat();
        riga.descrizione = Query2->FieldByName(QStringLiteral("Descrizione")).AsString();
        riga.codice = Query2->FieldByName(QStringLiteral("Codice")).AsString();
        lettera.righe << riga;
        // One article code is added for each letter line, so righe and articoli keep the same
        // length and order when CompletaLettera receives them.
        articoli << Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
    }
    // The loop ends past the last line. This puts the cursor back on a real row, the first one,
    // not the one selected before.
    Query2->First();
    orders::CompletaLettera(*Dati, lettera, articoli);
    TestoLettera = orders::LetteraOrdine(lettera);
    // A file letter is written now; the mail message waits for ConsegnaMessaggio.
    const QString tipo = app::Setting(QStringLiteral("TipoMessaggio"));
    // The setting has three outcomes: "Documento Word" writes the file here and returns false,
    // "Posta Elettronica" returns true, and any other value returns false with the text composed
    // but not delivered.
    if (tipo == QLatin1String("Documento Word")) {
        InviaLettera();
        return false;
    }
    return tipo == QLatin1String("Posta Elettronica");
}

// Needs TestoLettera already filled by ScriviMessaggio. The result is true however the mail step
// ends, since InviaEMail tells the user about its own failures.
bool TRicDoc::ConsegnaMessaggio(const QString &stato)
{
    InviaEMail(stato);
    return true;
}

// Asks, writes and delivers in one go. The tipo argument has no effect: the message is built from
// the current Query1 row and stato.
void TRicDoc::CreaMessaggio(const QString &tipo, const QString &stato)
{
    Q_UNUSED(tipo);
    if (PreparaMessaggio(stato)) ConsegnaMessaggio(stato);
}

// Saves TestoLettera to a file whose path is built from the preferred folder, the supplier's name
// and the document number. It also serves as the fallback when the mail client cannot be opened.
void TRicDoc::InviaLettera()
{
    const QString nome = LeggiFornitore(Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger()).nome;
    const QString percorso =
        orders::FileLettera(Dati->Preferiti->FieldByName(QStringLiteral("CartellaPredefinita")).AsString(),
                            nome, Query1->FieldByName(QStringLiteral("NUMDOC")).AsInteger());
    orders::ScriviLettera(percorso, TestoLettera);
}

void TRicDoc::InviaEMail(const QString &stato)
{
    const QString tipoDoc = Query1->FieldByName(QStringLiteral("TIPODOC")).AsString();
    // Only DISDETTATO gives a cancellation subject; any other label gives a confirmation. With
    // TIPODOC "Ordine" the subject is "Disdetta Ordine" in the first case and "Conferma Ordine" in
    // the second.
    const QString oggetto =
        (stato == QLatin1String("DISDETTATO") ? QStringLiteral("Disdetta ") : QStringLiteral("Conferma ")) +
        tipoDoc;
    const Fornitore f = LeggiFornitore(Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger());
    // Without an address the method stops here, and no file is written in place of the mail.
    if (f.posta.isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Non è stato specificato nessun indirizzo di posta elettronica valido per ") +
                f.nome + QStringLiteral(". Operazione Annullata"),
            ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // A true result means the desktop accepted the request to open the mail client, not that the
    // message was sent. On false the letter is saved first, because the warning that follows tells
    // the user the file exists.
    if (!QDesktopServices::openUrl(QUrl(orders::IndirizzoMail(f.posta, oggetto, TestoLettera)))) {
        InviaLettera();
        ui::MessageDlg(
            QStringLiteral("Errore durante la creazione del messaggio. E' stato creato un documento di "
                           "testo nella cartella predefinita."),
            ui::DialogType::Warning, ui::mbOk);
    }
}

// Sends the selected document by e-mail by driving the document form without user input, then
// records it as transmitted. Only a run that Guarded reports as successful reaches the recording
// step.
void TRicDoc::DestinatariodiPOsta1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    const int codSub = Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    // Codes start at 1 here; a lower value means the row has no customer or supplier to look up.
    if (codSub < 1) {
        ui::ShowMessage(QStringLiteral("Nessun nominativo presente in questa posizione!"));
        return;
    }
    const bool fornitori = Soggetto() == QLatin1String("Fornitori");
    // Suppliers keep the address in POSTAELETTRONICA, customers in ESTREMI. A null or blank value
    // becomes an empty string and is caught by the check below.
    const QString indirizzo =
        Testo(Dati->Database2->SelectValue(
                  fornitori ? QStringLiteral("SELECT POSTAELETTRONICA FROM FORNITORI WHERE "
                                             "COD_CLI = ?")
                            : QStringLiteral("SELECT ESTREMI FROM CLIENTI WHERE COD_CLI = ?"),
                  {codSub}))
            .trimmed();
    if (indirizzo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Indirizzo email non trovato sul nominativo selezionato!"),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    const int protocollo = Query1->FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger();
    const bool stampato = ui::Guarded([&] {
        masterdata::EditingSession(*Dati->Database2).Scarta();
        ui::BusyCursor busy;
        auto *documento = new TFDocumenti(this);
        // The form is closed and then deleted by hand below. Deletion on close has to be off, or
        // the form could be destroyed twice.
        documento->setAttribute(Qt::WA_DeleteOnClose, false);
        documento->SerieprimaDocumento = serieprima;
        documento->ProtocolloDocumento = protocollo;
        // Showing and hiding at once lets whatever the form does on its show event happen before
        // Button8Click is called. The document keys have to be set before this point.
        documento->show();
        documento->hide();
        // The suffix travels with the address and tells the form which kind of recipient it is:
        // "#F#" for a supplier, "#C#" for a customer.
        documento->DestinatarioPosta =
            indirizzo + (fornitori ? QStringLiteral("#F#") : QStringLiteral("#C#"));
        documento->Button8Click();
        documento->close();
        delete documento;
    });
    if (!stampato) return;
    try {
        // The search is repeated only when SegnaTrasmesso returns true. A failure here gives just
        // a warning, since the sending step has already run and is not reversed.
        if (orders::SegnaTrasmesso(*Dati, serieprima, QDate::currentDate())) CercaAncora();
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione del flag di trasmissione."),
                       ui::DialogType::Warning, ui::mbOk);
    }
}

// Gathers the current line, its document's state and the related document references into one
// record, from which TestoStoria composes the text to show.
void TRicDoc::StoriaOrdine1Click()
{
    PopupMenu1Popup();
    if (!StoriaOrdine1->isEnabled()) return;
    ui::Guarded([this] {
        orders::RigaStoria r;
        r.codice = Query2->FieldByName(QStringLiteral("Codice")).AsString();
        r.descrizione = Query2->FieldByName(QStringLiteral("Descrizione")).AsString();
        r.note = Query2->FieldByName(QStringLiteral("NOTE")).AsString();
        r.quantita = Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat();
        r.evaso = Query2->FieldByName(QStringLiteral("EVASO")).AsFloat();
        r.giacenza = Query2->FieldByName(QStringLiteral("Giacenza")).AsFloat();
        r.rifDoc = Query2->FieldByName(QStringLiteral("RIFDOC")).AsInteger();
        r.disponibile = Query2->FieldByName(QStringLiteral("DISPONIBILE")).AsString();
        r.codArt = Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
        r.stato = Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString();
        r.impegnativo = orders::Tipo(Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString()) ==
                        orders::TipoOrdine::Impegnativo;
        const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
        // A missing or null reference becomes 0 through toInt.
        r.riferimentoBolle =
            Dati->Database2
                ->SelectValue(QStringLiteral("SELECT RIFERIMENTOBOLLE FROM FATTURE WHERE SERIEPRIMA = ?"),
                              {serieprima})
                .toInt();
        // The query does not filter out the current line, so altriRifDoc has one entry for each
        // line of the document, in SERIEMAG order, with 0 where RIFDOC is null.
        QSqlQuery righe = Dati->Database2->Run(
            QStringLiteral("SELECT RIFDOC FROM MAGAZZINO WHERE SERIEPRIMA = ? ORDER BY SERIEMAG"),
            {serieprima});
        while (db::Avanti(righe))
            r.altriRifDoc << righe.value(0).toInt();
        // The query is released before TestoStoria uses the database again and the history window
        // opens.
        righe.finish();
        orders::MostraStoria(this, orders::TestoStoria(*Dati, r), 0);
    });
}

// Opens the article guide for the current line and, for an order, offers to cut that line
// afterwards.
void TRicDoc::Confronta1Click()
{
    PopupMenu1Popup();
    if (!Confronta1->isEnabled()) return;
    // The cut is described before the guide opens, so it refers to the line chosen now even if the
    // datasets move in the meantime.
    orders::TaglioSegnalazione t;
    t.seriemag = Query2->FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
    t.serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    t.ordine = true;
    t.fornitore = Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    t.stato = Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString();
    t.dataDocumento = Query1->FieldByName(QStringLiteral("DATADOC")).AsDate();
    // Other document types can use the guide too, but the offer to cut is limited to orders, which
    // is why t.ordine can be set to true beforehand.
    const bool ordine = orders::Tipo(Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString()) ==
                        orders::TipoOrdine::Ordine;
    ui::Guarded([&] {
        orders::ApriGuida(this, Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger(),
                          Query2->FieldByName(QStringLiteral("Codice")).AsString(),
                          Query2->FieldByName(QStringLiteral("Descrizione")).AsString(),
                          Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat());
    });
    // Once the article is ordered elsewhere, the old order line can go.
    if (ordine && ui::MessageDlg(QStringLiteral("Vuoi eliminare la vecchia segnalazione ?"),
                                 ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes) {
        // The date is taken when the cut is confirmed, because the guide may have stayed open for
        // a long time.
        t.oggi = QDate::currentDate();
        try {
            orders::TagliaSegnalazione(*Dati, t);
        } catch (const db::ItemTaken &presa) {
            ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        } catch (const std::exception &) {
            ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
        }
    }
    // The list is read again in every case, even when the cut is declined or fails, since the
    // guide itself may have led to changes.
    CercaAncora();
}
