/*
 * Runs the sale price-list update of one article as a modal form inside its own transaction, and
 * works out the VAT rate the form starts from. The request is copied into the form's labels and
 * input fields, then the form is filtered, prepared and run, and its accepted flag decides whether
 * the transaction commits. Afterwards a new editing transaction is begun on the main connection,
 * whichever way the form ended.
 */
#include "masterdata/ArticoliListino.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/ui/Guarded.h"

#include <QLabel>
#include <QPushButton>

namespace masterdata {

int AliquotaArticolo(int codArt)
{
    db::Database &database = *Dati->Database2;
    QVariant codIva = database.SelectValue(
        QStringLiteral("SELECT R.COD_IVA FROM ARTICOLI A JOIN REPARTI R ON R.COD_REP = A.COD_REP "
                       "WHERE A.COD_ART = ?"),
        {codArt});
    // An invalid value falls back to the workstation's standard code. A valid but null one does
    // not, and gives rate 0 below.
    if (!codIva.isValid() && Dati->Preferiti != nullptr && Dati->Preferiti->Active())
        codIva = Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value();
    if (!codIva.isValid() || codIva.isNull()) return 0;
    return qRound(database.SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
                      .toDouble());
}

bool ImpostaListinoVendita(QWidget *owner, const RichiestaListino &r)
{
    db::Database &database = *Dati->Database2;
    bool accettato = false;
    try {
        db::OwnTransaction transazione(database);
        int codAlt = r.codAlt;
        // Without a code row in the request the lowest COD_ALT is taken: with rows 12 and 7, row
        // 7.
        if (codAlt == 0)
            codAlt = database
                         .SelectValue(QStringLiteral("SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE COD_ART = ? "
                                                     "ORDER BY COD_ALT"),
                                      {r.codArt})
                         .toInt();
        TFAggiorna form(owner);
        form.Button3->hide();
        form.Button4->hide();
        form.Button6->hide();
        if (r.nascondiUltimo) {
            form.Label1->hide();
            form.Label3->hide();
        }
        form.Label2->setText(r.etichettaCosto);
        form.Label5->setText(r.idArt);
        form.Label6->setText(r.descrizione);
        AggiornaIngressi &in = form.Ingressi();
        in.codArt = r.codArt;
        in.codAlt = codAlt;
        in.aliquotaIva = AliquotaArticolo(r.codArt);
        in.quantitaAcquisto = r.quantita;
        in.ultimoCosto = Money::FromDouble(r.ultimoCosto);
        in.valoreAcquisto = Money::FromDouble(r.valore);
        in.percSpese = Money::FromDouble(r.percSpese);
        in.divisa = r.divisa.isEmpty() ? app::Setting(QStringLiteral("Divisa")) : r.divisa;
        form.FormatoPrezzo =
            r.formatoPrezzo.isEmpty() ? app::CurrentSession().formats.display : r.formatoPrezzo;
        form.FiltraArticolo();
        form.Prepara();
        form.Esegui();
        accettato = form.Accettato;
        // Written before the commit, so the lock and the new prices are stored or undone together.
        if (accettato && r.bloccaPrezzi)
            database.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET BLINDATO = 'S' WHERE COD_ART = ?"),
                             {r.codArt});
        // A refused proposal ends with the guard, rolled back.
        if (accettato) transazione.Commit();
    } catch (const db::Abort &) {
        // Abort is caught ahead of the general handler so that it ends as a plain refusal, without
        // AnnullaAggiornamento.
        accettato = false;
    } catch (const std::exception &) {
        accettato = false;
        AnnullaAggiornamento();
    }
    // Must stay outside the try block: the guard has ended its own transaction by then.
    ui::Guarded([&] { EditingSession(database).Begin(); });
    return accettato;
}

} // namespace masterdata
