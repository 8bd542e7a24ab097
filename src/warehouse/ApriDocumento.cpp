/*
 * Opens the window that suits a registered document and reports the outcome. The overload with
 * bare keys reads the header from FATTURE, and DocumentoDellaRiga reads a list row; both fill the
 * same structure, from which the main overload chooses between service card, job site and document
 * form. Pending work on the main connection is given up only after every early exit has been
 * passed.
 */
#include "warehouse/ApriDocumento.h"

#include "app/Aperture.h"
#include "app/Assistenza.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/Incassi.h"
#include "documents/Documenti.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QSqlQuery>

namespace warehouse {

EsitoApertura ApriDocumento(QWidget *owner, TDati &dati, const DocumentoRegistrato &documento, bool controlli)
{
    namespace incassi = bookkeeping::incassi;
    // The checks come before the test for a missing document, so a row without one can already be
    // refused here.
    if (controlli) {
        const QString rifiuto =
            bookkeeping::ControllaApertura(dati, documento.documento, documento.dataDoc, documento.inoltrato);
        if (!rifiuto.isEmpty()) {
            ui::MessageDlg(rifiuto, ui::DialogType::Warning, ui::mbOk);
            return EsitoApertura::Rifiutato;
        }
    }
    if (!documento.presente) {
        ui::MessageDlg(incassi::NessunDocumento, ui::DialogType::Information, ui::mbOk);
        return EsitoApertura::Assente;
    }
    const QString commessa = app::SettingValue(QStringLiteral("ModelloCommessa")).toString();
    // An empty setting must not match a document with an empty code, and a service card is never
    // treated as a job site.
    const bool cantiere = !documento.scheda && !commessa.isEmpty() && documento.documento == commessa;
    // Leaving here, before Scarta, keeps the pending work when the window cannot be opened.
    if ((documento.scheda && !app::Assistenza::ApriScheda) || (cantiere && !app::Assistenza::ApriCantiere))
        return EsitoApertura::NonDisponibile;

    // The document form works in the main connection's one transaction: whatever another form
    // left pending there is given up, as every opener of a registered document does.
    masterdata::EditingSession(*dati.Database2).Scarta();
    ui::BusyCursor busy;
    if (documento.scheda) {
        app::Assistenza::ApriScheda(owner, documento.riferimentoFattura);
    } else if (cantiere) {
        app::Assistenza::ApriCantiere(owner, documento.serieprima);
    } else {
        auto *form = new TFDocumenti(owner);
        form->setWindowFlag(Qt::Window);
        // The form frees itself when closed; it is modeless, so this function returns while it is
        // still open.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->SerieprimaDocumento = documento.serieprima;
        form->ProtocolloDocumento = documento.protocollo;
        form->show();
    }
    return EsitoApertura::Aperto;
}

EsitoApertura ApriDocumento(QWidget *owner, TDati &dati, int serieprima, int protocollo)
{
    DocumentoRegistrato documento;
    QSqlQuery testata = dati.Database2->Run(
        QStringLiteral("SELECT DOCUMENTO, DATADOC, INOLTRATO, SCHEDA, RIFERIMENTOFATTURA FROM FATTURE "
                       "WHERE SERIEPRIMA = ?"),
        {serieprima});
    // A zero key counts as no document whatever the query finds; protocollo is the caller's and is
    // not compared with the header.
    if (serieprima != 0 && db::Avanti(testata)) {
        documento.presente = true;
        documento.serieprima = serieprima;
        documento.protocollo = protocollo;
        documento.documento = testata.value(0).toString();
        documento.dataDoc = testata.value(1).toDate();
        documento.inoltrato = testata.value(2).toString();
        documento.scheda = testata.value(3).toString() == QLatin1String("S");
        documento.riferimentoFattura = testata.value(4).toInt();
    }
    // Ends the read before the other overload gives up the main connection's pending work.
    testata.finish();
    return ApriDocumento(owner, dati, documento);
}

DocumentoRegistrato DocumentoDellaRiga(db::Dataset &lista)
{
    DocumentoRegistrato d;
    if (!lista.Active() || lista.IsEmpty()) return d;
    auto campo = [&lista](const char *nome) -> db::Field & { return lista.FieldByName(QLatin1String(nome)); };
    // Only a null key marks the document as absent; the other fields are filled either way.
    d.presente = !campo("SERIEPRIMA").IsNull();
    d.serieprima = campo("SERIEPRIMA").AsInteger();
    d.protocollo = campo("PROTOCOLLO").AsInteger();
    d.documento = campo("DOCUMENTO").AsString();
    d.dataDoc = campo("DATADOC").AsDate();
    d.inoltrato = campo("INOLTRATO").AsString();
    d.scheda = campo("SCHEDA").IsYes();
    d.riferimentoFattura = campo("RIFERIMENTOFATTURA").AsInteger();
    return d;
}

} // namespace warehouse
