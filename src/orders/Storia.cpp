/*
 * Builds the texts about an ordered article, its history, its orders in progress and its sale
 * prices, and shows them in one modal dialog. TestoStoria and RigheListinoVendita only read the
 * database and return lines; the Mostra functions create a TFStoria on the stack, fill it and run
 * it. The dialog has a plain memo and a formatted one, of which one is visible at a time.
 * SerieprimaOrdine has to be set before the dialog is shown, because showEvent uses it to enable
 * the button that dates the order again through RidataOrdine.
 */
#include "orders/Storia.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "orders/StatoOrdine.h"
#include "orders/StoriaOrdini.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orders {

namespace {

// Trims as well as decoding, so that blank-padded columns can be compared and tested for emptiness
// directly.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray()).trimmed();
    return value.toString().trimmed();
}

// DISTINCT folds several lines of one order into one row as long as their availability is the
// same. The sort goes by column position: date, then number, then serieprima.
const QString kOrdiniArticolo =
    QStringLiteral("SELECT DISTINCT f.serieprima,f.numdoc,f.datadoc,l.nominativo,f.inoltrato,m.disponibile\n"
                   "FROM fatture f,fornitori l,magazzino m\n"
                   "WHERE f.tipodoc='Ordine' AND m.serieprima=f.serieprima  AND m.codicearticolo=:Prodotto "
                   "AND f.codice=l.cod_cli\n"
                   "ORDER BY 3,2,1");

QString Quantita(double v)
{
    return FormatFloat(QStringLiteral("####0.00"), v);
}

// "<kind> nr. <number> del <date>" of a registered document; nothing when it is gone.
std::optional<QString> Documento(db::Database &main, int serieprima)
{
    QSqlQuery q = main.Run(
        QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima});
    if (!db::Avanti(q)) return std::nullopt;
    return Testo(q.value(0)) + QStringLiteral(" nr. ") + QString::number(q.value(1).toInt()) +
           QStringLiteral(" del ") + FormatDate(q.value(2).toDate());
}

} // namespace

TFStoria::TFStoria(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FStoria"));
    BuildUi();
    // Only prepared with its text and owned by the dialog; the constructor neither binds :Prodotto
    // nor opens the query.
    Query2 = new db::Query(Dati->Database2, kOrdiniArticolo, this);
}

void TFStoria::BuildUi()
{
    setWindowTitle(QStringLiteral("Storia articolo ordinato"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The formatted memo starts hidden; MostraFormattato swaps it with the plain one.
    RMemo1 = new QTextEdit(this);
    RMemo1->setReadOnly(true);
    RMemo1->hide();
    Button1 = new QPushButton(QStringLiteral("&Chiudi"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Riproponi"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(RMemo1);
    layout->addLayout(ui::ButtonRow({Button2, Button1}));
    ui::SetCancelButton(this, Button1);
    resize(520, 420);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &TFStoria::RiproponiClick);
    // "&Riproponi" stands before "&Chiudi", which was made first.
    ui::TabAsLaidOut(this);
}

void TFStoria::showEvent(QShowEvent *event)
{
    // Zero means that no single order stands behind the text, so there is nothing to date again.
    // Checked at show time because callers set the field after construction.
    Button2->setEnabled(SerieprimaOrdine > 0);
    if (const QScreen *schermo = screen()) {
        // Centred on the available area of the screen, which leaves out taskbars, using the frame
        // so that the title bar counts too.
        QRect r = frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
}

void TFStoria::MostraFormattato()
{
    Memo1->hide();
    RMemo1->show();
}

void TFStoria::RiproponiClick()
{
    try {
        // On failure the dialog stays open and the clerk can try again; only a completed write
        // reaches accept().
        RidataOrdine(*Dati, SerieprimaOrdine, QDate::currentDate());
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    ui::ShowMessage(QStringLiteral("Conferma effettuata"));
    accept();
}

void RidataOrdine(TDati &dati, int serieprima, const QDate &oggi)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // An update that touches no row raises no database error, so a deleted document is detected by
    // the count. The throw comes before the commit.
    if (main.ExecSQL(QStringLiteral("UPDATE FATTURE SET DATADOC = ? WHERE SERIEPRIMA = ?"),
                     {QDateTime(oggi, QTime(0, 0)), serieprima}) == 0)
        throw db::Error(QStringLiteral("Record documento non trovato!"));
    transazione.Commit();
}

QString StatoOrdineStoria(const QString &inoltrato, const QString &disponibile)
{
    // The line's availability outranks the order's state: with "N" on the line, an order in state
    // "S" still reads "NON DISPONIBILE".
    if (disponibile.trimmed() == QLatin1String("N")) return QStringLiteral("NON DISPONIBILE");
    return EtichettaStoria(inoltrato.trimmed());
}

QStringList TestoStoria(TDati &dati, const RigaStoria &r)
{
    db::Database &main = *dati.Database2;
    // The ordered quantity is rebuilt as what is still open plus what was delivered: 3 open and 2
    // delivered print 5.00.
    QStringList t{QStringLiteral("Codice:     ") + r.codice, QStringLiteral("Articolo:   ") + r.descrizione,
                  QString(), QStringLiteral("Annotazioni:           ") + r.note,
                  QStringLiteral("Quantità Ordinata:     ") + Quantita(r.quantita + r.evaso)};
    if (r.rifDoc <= 0) {
        t << QStringLiteral("non ancora consegnata.");
    } else {
        t << QString() << QStringLiteral("Quantità Consegnata:    ") + Quantita(r.evaso);
        // The delivered quantity is printed even when the delivering document is gone; only its
        // name is then left out.
        if (const auto consegna = Documento(main, r.rifDoc)) t << QStringLiteral("con ") + *consegna;
    }
    if (r.giacenza > 0) t << QStringLiteral("Quantità Disponibile:    ") + Quantita(r.giacenza);
    t << QString()
      << QStringLiteral("Stato Ordine:   ") +
             (r.impegnativo ? EtichettaDisponibile(r.disponibile) : EtichettaStoria(r.stato))
      << QString();

    // Collects the linked documents without repeats or zeros, at most six including the delivering
    // one, which is put first when there is one. With rifDoc 10, riferimentoBolle 10 and
    // altriRifDoc 0, 12, 12 the list becomes 10, 12.
    QList<int> collegati;
    if (r.rifDoc > 0) collegati << r.rifDoc;
    if (r.riferimentoBolle > 0 && (collegati.isEmpty() || collegati.last() != r.riferimentoBolle))
        collegati << r.riferimentoBolle;
    for (int rif : r.altriRifDoc) {
        if (collegati.size() >= 6) break;
        if (rif > 0 && !collegati.contains(rif)) collegati << rif;
    }
    // The delivering document is already named above.
    const int primo = r.rifDoc > 0 ? 1 : 0;
    if (collegati.size() <= primo) {
        t << QStringLiteral("Altri Documenti Collegati:   NESSUNO");
    } else {
        t << QStringLiteral("Altri Documenti Collegati:");
        // A linked document no longer in FATTURE is skipped without a line.
        for (int i = primo; i < collegati.size(); ++i)
            if (const auto documento = Documento(main, collegati.at(i))) t << *documento;
    }
    t << QString();
    // A commitment ends with the orders in progress for its article.
    if (r.impegnativo) t << OrdiniInCorso(dati, r.codArt, true);
    return t;
}

void MostraStoria(QWidget *owner, const QStringList &righe, int serieprimaOrdine)
{
    TFStoria storia(owner);
    // Set before ShowModal, since showEvent reads it to enable "&Riproponi".
    storia.SerieprimaOrdine = serieprimaOrdine;
    storia.Memo1->setPlainText(righe.join(QLatin1Char('\n')));
    ui::ShowModal(&storia);
}

void MostraOrdiniInCorso(QWidget *owner, int codArt, const QString &descrizione)
{
    QStringList righe{QStringLiteral("Descrizione   ") + descrizione, QString()};
    righe << OrdiniInCorso(*Dati, codArt, false);
    // The text covers the article and not one order, so 0 is passed and "&Riproponi" stays
    // disabled.
    MostraStoria(owner, righe, 0);
}

namespace {

bool Preferito(const QString &colonna)
{
    // A preference counts as off when the dataset is absent or closed, or lacks the column, so the
    // price list still works without preferences.
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return false;
    db::Field *campo = Dati->Preferiti->FindField(colonna);
    return campo != nullptr && campo->AsBoolean();
}

QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

QStringList RigheListinoVendita(TDati &dati, int codArt, bool blindato)
{
    const bool conIva = Preferito(QStringLiteral("VendConIva"));
    const bool seconda = Preferito(QStringLiteral("PrezzoDivisa2"));
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    const QString divisa2 = app::Setting(QStringLiteral("Divisa2"));
    QSqlQuery q =
        dati.Database2->Run(QStringLiteral("SELECT LISTINO, PREZZOIC, PREZZOIE, DIVISA, ID_FOR, NOTE FROM "
                                           "LISTCLI WHERE COD_ART = ? ORDER BY LISTINO, ID_FOR, COD_PER"),
                            {codArt});
    QStringList righe;
    while (db::Avanti(q)) {
        const QString collegato = Testo(q.value(4));
        // For a locked article the rows tied to a linked code are left out, and only the general
        // prices remain.
        if (blindato && !collegato.isEmpty()) continue;
        const QString da = Testo(q.value(3));
        // Column 1 is PREZZOIC and column 2 PREZZOIE; the indexes depend on the order of the
        // SELECT list.
        const double prezzo = q.value(conIva ? 1 : 2).toDouble();
        // A row without a currency is taken to be in the company's currency already and is not
        // converted.
        const double locale = da.isEmpty() || da == divisa ? prezzo : dati.Cambia(da, divisa, prezzo);
        QString riga = QStringLiteral("Listino ") + QString::number(q.value(0).toInt()) +
                       QString(8, QLatin1Char(' ')) + FormatFloat(FormatoDisplay(), locale) +
                       QLatin1Char(' ') + divisa;
        if (seconda)
            riga += QStringLiteral(" / ") +
                    FormatFloat(FormatoDisplay(), dati.Cambia(divisa, divisa2, locale)) + QLatin1Char(' ') +
                    divisa2;
        riga += QStringLiteral("  ");
        const QString nota = Testo(q.value(5));
        // The linked code takes precedence: a row that has both a code and a note shows only the
        // code.
        if (!collegato.isEmpty())
            riga += QStringLiteral("( codice collegato ") + collegato + QStringLiteral(" )");
        else if (!nota.isEmpty())
            riga += QLatin1Char('(') + nota + QLatin1Char(')');
        righe << riga;
    }
    return righe;
}

void MostraInformazioniInterne(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                               const QString &fornitore)
{
    db::Database &main = *Dati->Database2;
    TFStoria storia(owner);
    storia.setWindowTitle(QStringLiteral("Informazioni"));
    storia.MostraFormattato();
    QTextCursor cursore(storia.RMemo1->document());
    QTextCharFormat normale;
    // Captures the format by reference, so a later change to `normale` applies to the lines
    // written after it and leaves the earlier ones as they are.
    auto scrivi = [&](const QString &riga) { cursore.insertText(riga + QLatin1Char('\n'), normale); };
    scrivi(QStringLiteral("Prodotto      ") + codice);
    scrivi(QStringLiteral("Descrizione ") + descrizione);
    int articolo = codArt;
    // Without an internal code the item comes from a supplier's list: `codice` is then the
    // supplier's code, and it is looked up together with the supplier's name to find the article
    // it was imported as.
    if (codArt <= 0) {
        scrivi(QStringLiteral("Fornito da    ") + fornitore);
        scrivi(QString());
        QSqlQuery q =
            main.Run(QStringLiteral("SELECT FIRST 1 l.COD_ART FROM LISTFOR l, FORNITORI f WHERE l.ID_FOR = ? "
                                    "AND l.COD_FOR = f.COD_CLI AND f.NOMINATIVO = ? ORDER BY l.COD_ALT"),
                     {codice, fornitore});
        // Zero stands for not found and also skips the price section further down.
        articolo = db::Avanti(q) ? q.value(0).toInt() : 0;
        q.finish();
        if (articolo <= 0) {
            scrivi(QStringLiteral("non ancora importato"));
        } else {
            scrivi(QStringLiteral("Articolo già importato con codice interno ") +
                   Testo(main.SelectValue(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"),
                                          {articolo})));
            scrivi(QString());
        }
    } else {
        scrivi(QString());
    }
    // Reached with the caller's article or with the one found through the supplier's list, so an
    // imported item shows its sale prices too.
    if (articolo > 0) {
        const bool blindato =
            Testo(main.SelectValue(QStringLiteral("SELECT BLINDATO FROM ARTICOLI WHERE COD_ART = ?"),
                                   {articolo})) == QLatin1String("S");
        // Locked prices stand out, so that nobody promises a price that cannot change.
        if (blindato) {
            normale.setForeground(Qt::red);
            normale.setFontWeight(QFont::Bold);
        }
        scrivi(QStringLiteral("LISTINO VENDITA"));
        scrivi(QString());
        for (const QString &riga : RigheListinoVendita(*Dati, articolo, blindato))
            scrivi(riga);
    }
    ui::ShowModal(&storia);
}

} // namespace orders
