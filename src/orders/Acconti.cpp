/*
 * Posts deposits and customer refunds to the journal and prints the receipt of a deposit.
 * VersaAcconto leads the deposit: RegistraAcconto writes the register, journal and instalment rows
 * in one transaction and returns an EsitoAcconto, whose numbers, sign and flags steer the payment
 * window, the till receipt and the printed receipt. Those steps follow the commit, so their
 * failure leaves the deposit posted. RegistraRimborso works the other way: it consumes open credit
 * instalments, then posts the refund and its cash line, all before a single commit.
 */
#include "orders/Acconti.h"

#include "app/Cassa.h"
#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "orders/RepRic.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace orders {

namespace {

// Dates are bound as midnight of the day, so that no time of day enters the comparison or the
// order of due dates.
QVariant Giorno(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Two amounts the clerk would read alike, to the cent.
bool Uguale(Money a, Money b)
{
    // 10.004 and 10 count as equal, 10.01 and 10 do not.
    return std::abs((a - b).ToDouble()) < 0.005;
}

// Passing through Money drops the residue of floating-point arithmetic; without it a remainder
// that should be 0 could pass a test for being above 0.
double Quattro(double v)
{
    return Money::FromDouble(v).ToDouble();
}

void Registro(db::Database &main, int protocollo, const QDate &data)
{
    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES "
                                "(?, ?, ?, ?, 'Documento')"),
                 {protocollo, Giorno(data), Giorno(data), app::Setting(QStringLiteral("Divisa"))});
}

// The journal's own rule for a posted line: the amount stands in "Avere" for sign "A" and in
// "Dare" for any other sign, the other side 0; ledgers and balances sum those two columns.
void Riga(db::Database &main, int serieprima, int protocollo, int codMas, int codSub,
          const QString &descrizione, const QString &segno, double importo)
{
    const bool avere = segno == QLatin1String("A");
    // An amount of 50 with sign "D" is stored as IMPORTO 50, DARE 50, AVERE 0.
    main.ExecSQL(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                       "SEGNO, IMPORTO, DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {serieprima, protocollo, codMas, codSub, descrizione, segno, importo, avere ? 0.0 : importo,
         avere ? importo : 0.0});
}

// Cassa and Disponibilita together name the cash account of the journal's balancing line; a
// setting that is empty or not a number gives 0.
int Cassa()
{
    return app::Setting(QStringLiteral("Conto_Default")).toInt();
}
int Disponibilita()
{
    return app::Setting(QStringLiteral("Sotto_Disp")).toInt();
}

} // namespace

EsitoAcconto RegistraAcconto(TDati &dati, const Acconto &a)
{
    db::Database &main = *dati.Database2;
    EsitoAcconto e;
    QSqlQuery doc = main.Run(
        QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC FROM FATTURE WHERE SERIEPRIMA = ?"), {a.serieprima});
    // Nothing has been written yet, so a missing document ends the deposit with no trace;
    // VersaAcconto turns the exception into its warning.
    if (!db::Avanti(doc)) throw std::runtime_error("Record documento non trovato!");
    e.tipoDoc = Testo(doc.value(0));
    e.numDoc = doc.value(1).toInt();
    e.dataDoc = FormatDate(doc.value(2).toDate());
    doc.finish();
    e.descrizione = QStringLiteral("Acc. s/") + e.tipoDoc + QStringLiteral(" n.") +
                    QString::number(e.numDoc) + QStringLiteral(" del ") + e.dataDoc;
    const QString modello =
        app::Setting(a.impegnativo ? QStringLiteral("ModelloImp") : QStringLiteral("ModelloOrd"));
    e.modello = modello;
    const QString soggetto = a.impegnativo ? QStringLiteral("Clienti") : QStringLiteral("Fornitori");
    // The left join keeps a model whose causale is not in CODMAG: its TIPO_MOV comes out null,
    // which is not "Carico", so the sign becomes "A".
    QSqlQuery m =
        main.Run(QStringLiteral("SELECT m.GESTIONECASSA, m.STAMPASCONTRINO, c.TIPO_MOV FROM MODELLI m "
                                "LEFT JOIN CODMAG c ON c.ID_MAG = m.CAUSALE WHERE m.CODICE = ?"),
                 {modello});
    if (db::Avanti(m)) {
        e.gestioneCassa = Testo(m.value(0)) == QLatin1String("S");
        e.stampaScontrino = Testo(m.value(1)) == QLatin1String("S");
        e.segno = Testo(m.value(2)) == QLatin1String("Carico") ? QStringLiteral("D") : QStringLiteral("A");
    } else {
        // Without a model row the two flags keep the defaults of EsitoAcconto, and the deposit is
        // still posted, with sign "A".
        e.segno = QStringLiteral("A");
    }
    m.finish();
    // The lowest COD_MAS wins when several accounts share the source; if there is none, the null
    // result becomes 0.
    const int mastro =
        main.SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY "
                                        "COD_MAS"),
                         {soggetto})
            .toInt();
    e.codMastro = mastro;
    // The direction is carried by the sign letter, so the amount is stored positive: -50 and 50
    // are posted alike.
    const double importo = std::abs(a.importo.ToDouble());
    // The protocol number joins the register row to both journal lines, while each of the two
    // lines has a serieprima of its own.
    e.protocollo = dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    e.serieprima = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    db::Transaction transazione(main, db::Transaction::Pending::Discard);
    Registro(main, e.protocollo, a.oggi);
    Riga(main, e.serieprima, e.protocollo, mastro, a.codSub, e.descrizione, e.segno, importo);
    // A model with cash management also gets an "Acconto" document row, which records the whole
    // amount as cash and shares the serieprima of the customer or supplier line.
    if (e.gestioneCassa)
        main.ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DATADOC, CODICE, TIPODOC, SOGGETTO, "
                           "CONTANTI) VALUES (?, ?, ?, ?, 'Acconto', ?, ?)"),
            {e.serieprima, e.protocollo, Giorno(a.oggi), a.codSub, soggetto, importo});
    // The instalment hangs on the serieprima of the customer or supplier line, not of the cash
    // line. RegistraRimborso joins on that number and takes lines with sign "A", which is how a
    // customer's deposit is later found as credit.
    const int seriescad = dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W"));
    main.ExecSQL(
        QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA, NOTE) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {seriescad, e.protocollo, e.serieprima, Giorno(a.oggi), importo, e.descrizione});
    e.cassa = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    // The cash line takes the opposite sign, so the protocol balances: a deposit of 50 with sign
    // "A" puts 50 in AVERE on the customer's line and 50 in DARE on the cash line.
    Riga(main, e.cassa, e.protocollo, Cassa(), Disponibilita(), e.descrizione,
         e.segno == QLatin1String("D") ? QStringLiteral("A") : QStringLiteral("D"), importo);
    transazione.Commit();
    return e;
}

QStringList RigheRicevuta(const EsitoAcconto &e, const Money &importo, const DatiRicevuta &r)
{
    QString display = app::CurrentSession().formats.display;
    if (display.isEmpty()) display = QStringLiteral("###,###,##0.00");
    return {QStringLiteral("Si riceve la somma di ") + app::Setting(QStringLiteral("Divisa")) +
                QLatin1Char(' ') + FormatFloat(display, std::abs(importo.ToDouble())) +
                QStringLiteral(" dal Sig. ") + r.nominativo + QStringLiteral(" per l'acquisto di nr. ") +
                r.quantita + QStringLiteral("   ") + r.articolo + QStringLiteral(" (Codice Prodotto: ") +
                r.idFor + QStringLiteral(")."),
            QStringLiteral("Ns. riferimento ") + e.tipoDoc + QStringLiteral(" nr.") +
                QString::number(e.numDoc) + QStringLiteral(" del ") + e.dataDoc};
}

namespace {

bool DettaglioScontrino(TDati &dati)
{
    // A preferences table that is missing or closed, or that lacks the field, counts as "no
    // detail" and does not stop the deposit.
    if (dati.Preferiti == nullptr || !dati.Preferiti->Active()) return false;
    db::Field *campo = dati.Preferiti->FindField(QStringLiteral("DettaglioScontrino"));
    return campo != nullptr && campo->AsBoolean();
}

void StampaRicevuta(QWidget *owner, const EsitoAcconto &e, const Acconto &a, const DatiRicevuta &r)
{
    ui::BusyCursor attesa;
    // The request form steps aside while the receipt is out, and comes back as it was.
    ui::Minimised via(owner);
    // The receipt form is a local object, so the pages must be shown, printed or handed to Uscita
    // before this function returns.
    TRepRic ricevuta(nullptr);
    ricevuta.Compila(RigheRicevuta(e, a.importo, r), r.annotazioni, a.oggi);
    const bool anteprima = app::Setting(QStringLiteral("AnteprimaAcconti")) == QLatin1String("S");
    // When Uscita is set it takes the place of both preview and printer, and is told which of the
    // two the setting asks for.
    if (Ricevute::Uscita) {
        Ricevute::Uscita(ricevuta, anteprima);
        return;
    }
    const rep::PreparedReport pagine = rep::Prepare(ricevuta.QuickRep1);
    if (anteprima) {
        // The clerk works in the preview, so the busy cursor is lifted while it is open.
        ui::SuspendBusyCursor libero;
        // Not over the minimised form, which would hide it.
        rep::ShowPreview(pagine, nullptr, false);
    } else {
        rep::PrintReport(pagine, rep::PrintOptions{});
    }
}

} // namespace

bool VersaAcconto(TDati &dati, QWidget *owner, const Acconto &acconto, const DatiRicevuta &ricevuta)
{
    EsitoAcconto e;
    // Any failure up to the commit ends here and returns false, which tells the caller that the
    // deposit was not registered.
    try {
        e = RegistraAcconto(dati, acconto);
    } catch (const std::exception &) {
        ui::MessageDlg(
            QStringLiteral("Errore durante la registrazione dell'acconto. Operazione contabile annullata"),
            ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    // The deposit is committed: what follows can fail without undoing it.
    try {
        const Money importo = Money::FromDouble(std::abs(acconto.importo.ToDouble()));
        // These two values apply when there is no payment window; otherwise the answers of the
        // window replace them.
        bool scontrino = e.stampaScontrino;
        bool analitico = DettaglioScontrino(dati);
        if (e.gestioneCassa && app::Cassa::Pagamento) {
            app::DatiPagamento pagamento;
            pagamento.modello = e.modello;
            pagamento.mostraPagamenti = true;
            pagamento.abilitaSospeso = false;
            pagamento.serieprima = e.serieprima;
            pagamento.codMastro = e.codMastro;
            pagamento.segno = e.segno;
            pagamento.totale = importo;
            const app::EsitoPagamento esito = app::Cassa::Pagamento(owner, pagamento);
            analitico = esito.analitico;
            // A payment window closed without confirming suppresses the till receipt, whatever the
            // model says. The deposit stays posted, and the printed receipt is still offered.
            scontrino = esito.confermato;
        }
        if (scontrino && app::Cassa::ScontrinoAcconto)
            app::Cassa::ScontrinoAcconto(owner, scontrino, analitico, importo);
        if (ui::MessageDlg(QStringLiteral("Vuoi stampare la ricevuta per l'acconto versato ?"),
                           ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes)
            StampaRicevuta(owner, e, acconto, ricevuta);
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la stampa della ricevuta. Stampa Annullata!"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    // True even when printing failed: the deposit stands, and a caller told otherwise could
    // register it a second time.
    return true;
}

void RegistraRimborso(TDati &dati, int codMas, int codSub, Money importo, const QDate &data,
                      bool bloccoChiusura, const std::optional<CreditoMostrato> &mostrato)
{
    const double rimborso = std::abs(importo.ToDouble());
    // The amount is tested after conversion to Money, so one too small for Money to hold is
    // refused like 0, before the transaction opens.
    if (Money::FromDouble(rimborso) == Money()) throw std::invalid_argument("Importo non valido!");
    db::Database &main = *dati.Database2;
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    db::Transaction transazione(main, db::Transaction::Pending::Discard);
    // The clerk chose the amount from the credit the window showed: one refunded or used
    // elsewhere since would be paid out again and come back as a debt of the customer.
    const auto controllaMostrato = [&](const Money &ora) {
        // Without `mostrato` the caller showed no credit, and neither of the two checks takes
        // place.
        if (mostrato && !Uguale(ora, mostrato->credito))
            throw db::ItemTaken(
                QStringLiteral("Il credito del cliente %1 è stato cambiato da un'altra postazione: ora è di "
                               "%2, non di %3. Il rimborso non è stato registrato: aprirlo di nuovo.")
                    .arg(mostrato->nome.trimmed(), ora.ToString(), mostrato->credito.ToString()));
    };
    // A first check on the credit as it is now; the second, after the loop, adds back what was
    // taken. With 100 shown and 80 refunded, 20 left plus 80 taken must again make 100.
    if (mostrato) controllaMostrato(dati.Credito(codMas, codSub, QStringLiteral("A")));
    // Credits are consumed oldest due date first, so that a refund is reproducible.
    QSqlQuery rate =
        main.Run(QStringLiteral("select s.seriescad,s.rata,r.divisa,s.scadenza,coalesce(s.banca,0) from "
                                "scadenze s,primanota p,registro r where s.serieprima=p.serieprima and "
                                "p.cod_sub=? and p.cod_mas=? and p.segno='A' and r.protocollo=p.protocollo "
                                "and coalesce(s.distinta,0)=0 order by s.scadenza, s.seriescad"),
                 {codSub, codMas}, false);
    struct Rata {
        int seriescad;
        double rata;
        QString divisa;
        QDate scadenza;
        int banca;
    };
    QList<Rata> elenco;
    // All instalments are read and the query is finished before the loop changes SCADENZE, so the
    // loop does not walk a cursor over rows it is updating or deleting. Rows with a non-zero
    // DISTINTA were left out, and SERIESCAD fixes the order of equal due dates.
    while (db::Avanti(rate))
        elenco << Rata{rate.value(0).toInt(), rate.value(1).toDouble(), Testo(rate.value(2)),
                       rate.value(3).toDate(), rate.value(4).toInt()};
    rate.finish();
    double resto = rimborso;
    for (const Rata &r : elenco) {
        if (!(resto > 0)) break;
        // `resto` is kept in the currency of the settings and turned into that of the instalment
        // for the subtraction. With one currency, a refund of 80 over instalments of 50 and 40
        // goes so: 50 - 80 = -30 deletes the first and leaves 30; 40 - 30 = 10 rewrites the second
        // to 10 and leaves 0.
        const double convertito = Quattro(dati.Cambia(divisa, r.divisa, resto));
        const double nuova = r.rata - convertito;
        // Each credit consumed as it was read: one another workstation refunded or used meanwhile
        // stops the refund before any number is taken.
        const QString presa =
            QStringLiteral("Il credito in scadenza il %1 è già stato rimborsato o usato da un'altra "
                           "postazione: aprire di nuovo il rimborso per leggere il credito rimasto.")
                .arg(r.scadenza.toString(QStringLiteral("dd/MM/yyyy")));
        if (Quattro(nuova) > 0) {
            // The WHERE repeats the amount and bank just read and expects one row, so an
            // instalment changed since the read no longer matches.
            app::Rivendica(main,
                           QStringLiteral("UPDATE SCADENZE SET RATA = ? WHERE SERIESCAD = ? AND RATA = ? AND "
                                          "COALESCE(DISTINTA, 0) = 0 AND COALESCE(BANCA, 0) = ?"),
                           {nuova, r.seriescad, r.rata, r.banca}, 1, presa);
            resto = 0;
        } else {
            // An instalment used up exactly comes here too: `nuova` is 0, the row is deleted and
            // nothing remains. Otherwise the absolute value is the part it could not cover,
            // converted back for the next one.
            resto = Quattro(dati.Cambia(r.divisa, divisa, std::abs(nuova)));
            app::Rivendica(main,
                           QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ? AND RATA = ? AND "
                                          "COALESCE(DISTINTA, 0) = 0 AND COALESCE(BANCA, 0) = ?"),
                           {r.seriescad, r.rata, r.banca}, 1, presa);
        }
    }
    // The credit and its instalments are two reads: another workstation's refund committed between
    // them would let this one take what is left for what the window showed. The instalments
    // consumed are held now; the credit they stood for is what this transaction sees left plus what
    // it took.
    if (mostrato)
        controllaMostrato(dati.Credito(codMas, codSub, QStringLiteral("A")) +
                          Money::FromDouble(rimborso - resto));
    const int protocollo = dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    const int serieprima = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    const QString descrizione = QStringLiteral("Rimborso");
    Registro(main, protocollo, data);
    // Sign "D" sets the refund against the "A" lines that made the credit.
    Riga(main, serieprima, protocollo, codMas, codSub, descrizione, QStringLiteral("D"), rimborso);
    // The cash amount is negative because the money goes out, unlike the positive CONTANTI of a
    // deposit.
    if (bloccoChiusura)
        main.ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DATADOC, CODICE, TIPODOC, SOGGETTO, "
                           "CONTANTI) VALUES (?, ?, ?, ?, 'Rimborso', 'Clienti', ?)"),
            {serieprima, protocollo, Giorno(data), codSub, -rimborso});
    // A refund larger than the instalments found leaves the excess as a new instalment due on the
    // refund date: 80 against a total of 50 writes one of 30. It hangs on a "D" line, so a later
    // refund does not take it for credit.
    if (resto > 0) {
        const int seriescad = dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W"));
        main.ExecSQL(
            QStringLiteral("INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, SCADENZA, RATA) VALUES "
                           "(?, ?, ?, ?, ?)"),
            {seriescad, protocollo, serieprima, Giorno(data), resto});
    }
    const int cassa = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    // Opposite in sign to the customer's line and equal in amount, so the refund's protocol
    // balances as well.
    Riga(main, cassa, protocollo, Cassa(), Disponibilita(), descrizione, QStringLiteral("A"), rimborso);
    transazione.Commit();
}

} // namespace orders
