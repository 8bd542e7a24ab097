// Every posting owns its work: run while a window of the program holds the editors' transaction
// (a master-data editor open, only browsing), each posting commits its rows, and leaving that
// window afterwards (Esc, "Annulla", the close box) takes none of them back and uses up no number
// without its document.

#include "StartupFixture.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"
#include "support/TestPaths.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/Primanota.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/ui/Dialogs.h"
#include "shell/Subsystems.h"
#include "warehouse/LavoriMagazzino.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a table of five postings inside command windows that hold the editing transaction, then
// leaves the window and looks at what is still stored. The postings work through Dati, as the
// program does, while the checks read through a second connection. Each entry's run step leaves
// the numbers and amounts it produced in local variables of the test, and its check step compares
// the stored rows with them, so a check has meaning only after its own run. The whole round is
// repeated for three ways of leaving a window. A second test needs no program running: it searches
// the text of the sources for transactions opened in a way that would join or drop the editors'
// one.
class PostingBesideEditingSweepTest : public test::StartupTest {};

// One posting of the sweep: runs it in the program as its window does, and tells what it left on
// the company that must stay (read on another connection, after the editing window is gone).
struct Posting {
    const char *name;
    std::function<QString()> run;                  // empty when it posted, else why not
    std::function<QString(db::Database &)> stands; // empty when its rows stand, else what is missing
    std::function<void(db::Database &)> undo = {}; // gives back what it took, for the next round
};

// The connection passed in decides what is seen: the test passes its second connection, so an
// amount changed but not yet committed on Database2 does not show here.
double Rata(db::Database &o, int seriescad)
{
    return o.SelectValue(QStringLiteral("SELECT RATA FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad})
        .toDouble();
}

// The customer's account and open due date a posting pays 0,01 of.
struct Scadenza {
    // Zero stands for "none found"; the test asserts on it before any posting runs.
    int seriescad = 0;
    int cliente = 0;
};

// `salta` counts rows in SERIESCAD order, so calls with 0 and 1 take the first and the second
// match. RATA must be above 1 because the payments are not given back: each round takes another
// 0,01, and an amount over 1,00 lasts for at least a hundred rounds. A due date already in a batch
// (DISTINTA not 0) is left out.
Scadenza ScadenzaDaPagare(db::Database &o, const char *tipo, int salta = 0)
{
    QSqlQuery q =
        o.Run(QStringLiteral("SELECT FIRST 1 SKIP %1 s.SERIESCAD, p.COD_SUB FROM SCADENZE s JOIN "
                             "PRIMANOTA p ON p.PROTOCOLLO = s.PROTOCOLLO AND p.COD_MAS = 1 AND p.SEGNO = 'D' "
                             "WHERE "
                             "s.TIPOSCADENZA = ? AND COALESCE(s.DISTINTA, 0) = 0 AND s.RATA > 1 "
                             "ORDER BY s.SERIESCAD")
                  .arg(salta),
              {QString::fromLatin1(tipo)});
    Scadenza s;
    if (q.next()) s = {q.value(0).toInt(), q.value(1).toInt()};
    return s;
}

// Whether the registration numbered `protocollo` stands, and the due date holds what is left.
QString PagamentoFermo(db::Database &o, int protocollo, int seriescad, double resta)
{
    // The count must be exactly 1, so a registration stored twice under one number fails as well
    // as a lost one.
    if (o.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt() != 1)
        return QStringLiteral("registration %1 is gone").arg(protocollo);
    // The tolerance lies between rounding noise and one cent. With 49,99 expected, a payment taken
    // back leaves 50,00, a difference of 0,01, which is reported; a floating-point remainder far
    // below 0,001 is not.
    if (qAbs(Rata(o, seriescad) - resta) > 0.001)
        return QStringLiteral("due date %1 holds %2, not %3")
            .arg(seriescad)
            .arg(Rata(o, seriescad))
            .arg(resta);
    return {};
}

// A receipt for Rossi Anna of one RIS500, registered as the document form registers it.
QString RegistraRicevuta(int &numero)
{
    db::Database &main = *Dati->Database2;
    const int cliente =
        main.SelectValue(QStringLiteral("SELECT COD_CLI FROM CLIENTI WHERE NOMINATIVO = 'Rossi Anna'"))
            .toInt();
    const int articolo =
        main.SelectValue(QStringLiteral("SELECT COD_ART FROM ARTICOLI WHERE ID_ART = 'RIS500'")).toInt();
    // The document is laid out first in working tables on Database3: the header through Int, the
    // row by a direct INSERT into the Mov copy. Registrazione is given these tables, so both must
    // be filled before Registra is called.
    documents::TabelleDocumento tabelle(Dati->Database3);
    tabelle.CreaTabelle(Dati->Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
    tabelle.ApriDocumento(false);
    db::Table &t = *tabelle.Int;
    t.Append();
    const auto set = [&](const char *campo, const QVariant &valore) {
        t.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    set("Documento", QStringLiteral("RIC"));
    set("Tipo", QStringLiteral("Ricevuta"));
    set("Data", QDate::currentDate());
    set("DataRiferimento", QDate::currentDate());
    set("Divisa", QStringLiteral("EUR"));
    set("Codice", cliente);
    // The number the form proposes: the next of the receipts' counter.
    set("Numero",
        main.SelectValue(
                QStringLiteral("SELECT COALESCE(SERIEA, 0) + 1 FROM PROGRESSIVI WHERE TIPO = 'Ricevute'"))
            .toInt());
    t.Post();
    // The table name is put into the text because SQL cannot bind a name; the article is bound.
    // The amounts agree with each other: 6.90 with 22 per cent taken out is 6.90 / 1.22 = 5.6557,
    // rounded to 5.66.
    Dati->Database3->ExecSQL(
        QStringLiteral(
            "INSERT INTO \"%1\" (CodiceArticolo, CodiceProdotto, Colli, Confezione, UnitarioIE, "
            "Cod_Iva, Aliquota, Visualizza, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC, Rigo, Id_Mag, "
            "Magazzino, SerieMag, SerieFat, SerieOrd) VALUES (?, 0, 1, 1, 5.66, 1, 22, 1, 5.66, 5.66, "
            "6.90, 6.90, 1, 'VEN', 1, 0, 0, 0)")
            .arg(tabelle.NomeCopia(documents::Copia::Mov)),
        {articolo});
    documents::StatoRegistrazione stato;
    stato.arkRif = QStringLiteral("Clienti");
    stato.tipoMov = QStringLiteral("Scarico");
    stato.causaleMag = QStringLiteral("Vendita");
    // The callbacks stand in for the form's dialogs: every question gets yes, and each message is
    // kept to explain a refusal. They hold a reference to this list, so it must outlive the
    // registration.
    QStringList avvisi;
    documents::DialoghiRegistrazione dialoghi;
    dialoghi.domanda = [](const QString &) { return true; };
    dialoghi.informazione = dialoghi.avviso = [&avvisi](const QString &testo) { avvisi << testo; };
    documents::Registrazione registrazione(tabelle, stato, dialoghi);
    if (!registrazione.Registra()) return QStringLiteral("not registered: ") + avvisi.join(u'|');
    // The number is read back from the stored document, not taken from the header, so the later
    // check looks for the number the receipt really got even if it differs from the proposed one.
    numero = main.SelectValue(QStringLiteral("SELECT NUMDOC FROM FATTURE WHERE SERIEPRIMA = ?"),
                              {registrazione.Serieprima()})
                 .toInt();
    return {};
}

void PressEsc(QWidget &window)
{
    // The focused widget may belong to another window, and the key would then go to the wrong
    // place. It is used only when it lies inside this window; otherwise the window itself gets the
    // key.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && window.isAncestorOf(focus) ? focus : &window, Qt::Key_Escape);
}

// "Annulla" where the window has it; false where it has none.
bool PressAnnulla(QWidget &window)
{
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // The mnemonic mark is removed before comparing, so "&Annulla" and "A&nnulla" both match.
        // A hidden or disabled button is passed over and the search goes on, as another with the
        // same text may be usable.
        if (button->text().remove(u'&') != QLatin1String("Annulla") || !button->isVisible() ||
            !button->isEnabled())
            continue;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    return false;
}

struct Leaving {
    const char *how;
    // True means that the way out was tried, not that the window has closed. False makes the sweep
    // skip the check of the rows for this window.
    std::function<bool(QWidget &)> leave;
};

TEST_F(PostingBesideEditingSweepTest, EveryPostingKeepsItsRowsWhateverAnOpenEditorDoesAfter)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    // A connection of its own sees what others have committed. Read through Database2, rows still
    // waiting in an open transaction would look as if they stood.
    db::Database other(QStringLiteral("AltraConnessione"));
    other.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    other.Open();

    // This and the variables declared before the table are shared by the steps: a run writes them,
    // its check reads them later. The lambdas capture them by reference, so each window's round
    // overwrites the values of the one before.
    int ricevuta = 0;
    // A collection and a journal payment each take 0,01 of a due date of their own; a batch
    // presents a third, taken out of it again after each round.
    const Scadenza incassata = ScadenzaDaPagare(other, "Rid");
    // Skipping one row keeps this payment off the collection's due date; on a shared one, each
    // would lower the amount the other expects to find.
    const Scadenza pagata = ScadenzaDaPagare(other, "Rid", 1);
    const Scadenza presentata = ScadenzaDaPagare(other, "Tratta");
    ASSERT_TRUE(incassata.seriescad > 0 && pagata.seriescad > 0 && presentata.seriescad > 0);
    const int banca = other
                          .SelectValue(QStringLiteral(
                              "SELECT COD_SUB FROM SOTTOCONTI WHERE COD_MAS = (SELECT MASTROEFFETTI "
                              "FROM PUNTATORI) AND SOTTOCONTO = 'Banca c/c'"))
                          .toInt();
    ASSERT_GT(banca, 0);
    // The batch number is raised before use, so the first batch is 101. With a new number in each
    // round, a number left over from an earlier batch cannot pass for the present one.
    int protocolloIncasso = 0, protocolloPagamento = 0, distinta = 100;
    double restaIncasso = 0, restaPagamento = 0;
    const Posting postings[] = {
        {"registration of a receipt", [&ricevuta] { return RegistraRicevuta(ricevuta); },
         [&ricevuta](db::Database &o) -> QString {
             if (o.SelectValue(
                      QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE DOCUMENTO = 'RIC' AND NUMDOC = ?"),
                      {ricevuta})
                     .toInt() != 1)
                 return QStringLiteral("receipt %1 is gone").arg(ricevuta);
             // Every number the receipts' series gave out holds its receipt.
             const int dato =
                 o.SelectValue(QStringLiteral("SELECT MAX(NUMDOC) FROM FATTURE WHERE DOCUMENTO = 'RIC'"))
                     .toInt();
             // Being stored is not enough: the receipt must also be the highest. After a run that
             // gave number 8, a receipt 9 in the table fails here although 8 is present.
             if (dato != ricevuta)
                 return QStringLiteral("the last receipt is %1, not %2").arg(dato).arg(ricevuta);
             return {};
         }},
        {"reorder levels",
         [&other] {
             // The mark goes in through the other connection before the job runs on Database2.
             // Without it, the level set in an earlier round would still be there and hide the
             // loss of this one; with it, a negative value found afterwards means that the job's
             // write did not stay.
             db::Database &main = *Dati->Database2;
             const int articolo =
                 main.SelectValue(QStringLiteral("SELECT COD_ART FROM ARTICOLI WHERE ID_ART = 'RIS500'"))
                     .toInt();
             // A mark no job sets, put there by another workstation.
             other.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = -1 WHERE COD_ART = ?"),
                           {articolo});
             warehouse::ParametriScorta parametri;
             warehouse::ImpostaScorte(main, {articolo}, parametri, {});
             return QString();
         },
         [](db::Database &o) -> QString {
             if (o.SelectValue(QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE ID_ART = 'RIS500'"))
                     .toDouble() < 0)
                 return QStringLiteral("the level set is gone");
             return {};
         }},
        {"collection",
         [&] {
             bookkeeping::Incasso incasso;
             incasso.cliente = incassata.cliente;
             incasso.divisa = incasso.divisaDocumento = QStringLiteral("EUR");
             incasso.seriescad = incassata.seriescad;
             incasso.riferimento = QStringLiteral("Rid");
             incasso.data = QDate::currentDate();
             incasso.totale = incasso.mezzi.contanti = Money::FromDouble(0.01);
             // The open amount must be read before registering, since the registration lowers it.
             // With 50,00 open, the check then expects 49,99; read afterwards, the 0,01 would be
             // taken off twice. It is read anew each round because earlier payments remain.
             const double aperta = Rata(other, incassata.seriescad);
             incasso.importoSospeso = Money::FromDouble(aperta);
             protocolloIncasso = bookkeeping::RegistraIncasso(*Dati, incasso);
             restaIncasso = aperta - 0.01;
             return QString();
         },
         [&](db::Database &o) {
             return PagamentoFermo(o, protocolloIncasso, incassata.seriescad, restaIncasso);
         }},
        {"journal payment",
         [&] {
             bookkeeping::Primanota p(*Dati);
             p.Crea();
             // Appends one row, posts it and then calls CalcolaSaldo, so the balance is worked out
             // again after each row.
             const auto riga = [&p](const char *segno, double importo, int codMas, int codSub) {
                 p.Table2->Append();
                 p.Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(QLatin1String(segno));
                 p.Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
                 p.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(codMas);
                 p.Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(codSub);
                 p.Table2->Post();
                 p.CalcolaSaldo();
             };
             p.Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
             p.Table1->Post();
             riga("A", 0, 1, pagata.cliente);
             QList<bookkeeping::ScadenzaAperta> scelta;
             // Of the due dates offered for the customer's account, only the one reserved for this
             // posting is kept. If it is not among them, the run returns the reason and registers
             // nothing.
             for (const bookkeeping::ScadenzaAperta &a : p.ScadenzeConto(1, pagata.cliente))
                 if (a.seriescad == pagata.seriescad) scelta << a;
             if (scelta.isEmpty()) return QStringLiteral("due date %1 not offered").arg(pagata.seriescad);
             const double aperta = Rata(other, pagata.seriescad);
             p.SaldaScadenze(scelta, false);
             // The amount is written after SaldaScadenze, so the first row holds 0,01 at
             // registration whatever that call put there. The "D" row that follows carries the
             // same 0,01, so the two sides balance.
             p.Table2->First();
             p.Table2->Edit();
             p.Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(0.01);
             p.Table2->Post();
             riga("D", 0.01, app::SettingValue(QStringLiteral("Conto_Default")).toInt(),
                  app::SettingValue(QStringLiteral("Sotto_Disp")).toInt());
             // Caught here so that all the messages of the refusal reach the report, joined into
             // one text. Other standard exceptions are left to the loop that runs the postings.
             try {
                 p.Registra();
             } catch (const bookkeeping::PrimanotaError &error) {
                 return error.Messages().join(u'|');
             }
             protocolloPagamento = p.Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
             restaPagamento = aperta - 0.01;
             return QString();
         },
         [&](db::Database &o) {
             return PagamentoFermo(o, protocolloPagamento, pagata.seriescad, restaPagamento);
         }},
        {"bank batch",
         [&] {
             bookkeeping::Appunto appunto;
             appunto.seriescad = presentata.seriescad;
             appunto.tipo = QStringLiteral("Tratta");
             // Date and amount are copied from the stored due date, so the batch presents it as it
             // stands. RegistraDistinta must then answer 1, for the single item passed.
             appunto.scadenza =
                 other
                     .SelectValue(QStringLiteral("SELECT SCADENZA FROM SCADENZE WHERE SERIESCAD = ?"),
                                  {presentata.seriescad})
                     .toDate();
             appunto.rata = Rata(other, presentata.seriescad);
             appunto.nome = QStringLiteral("Tratta");
             bookkeeping::Distinta d;
             d.numero = ++distinta;
             d.banca = banca;
             d.data = QDate::currentDate();
             if (bookkeeping::RegistraDistinta(*Dati->Database2, d, {appunto}) != 1)
                 return QStringLiteral("the due date was not presented");
             return QString();
         },
         [&](db::Database &o) -> QString {
             if (o.SelectValue(QStringLiteral("SELECT DISTINTA FROM SCADENZE WHERE SERIESCAD = ?"),
                               {presentata.seriescad})
                     .toInt() != distinta)
                 return QStringLiteral("batch %1 is gone").arg(distinta);
             return {};
         },
         [&](db::Database &o) {
             // Frees the due date, so that the next round can present it again. It is written
             // through the other connection, outside the editing window's transaction.
             o.ExecSQL(
                 QStringLiteral("UPDATE SCADENZE SET DISTINTA = 0, BANCA = NULL, DATAPRESENTAZIONE = NULL "
                                "WHERE SERIESCAD = ?"),
                 {presentata.seriescad});
         }},
    };

    const Leaving leavings[] = {
        {"Esc",
         [](QWidget &w) {
             PressEsc(w);
             return true;
         }},
        {"Annulla", PressAnnulla},
        {"close box",
         [](QWidget &w) {
             test::PressCloseBox(w);
             return true;
         }},
    };
    QStringList faults, errors;
    // Gathers the windows that really held an editing transaction. The others are skipped without
    // a word, so a sweep that met none would otherwise report no faults and pass.
    QSet<QString> editors;
    for (const Leaving &leaving : leavings) {
        // The windows are gone through anew for each way of leaving, because leaving one normally
        // closes it.
        test::ForEveryCommandWindow(
            [&](QWidget &window) {
                {
                    // What the window asks as it opens is answered "Annulla".
                    ui::DialogScript opening;
                    // The answers live in a block of their own: events are processed while they
                    // are in force, so that dialogs queued by the opening are met here and not by
                    // a posting's script.
                    for (int i = 0; i < 4; ++i)
                        opening.Answer(ui::mrCancel);
                    QApplication::processEvents();
                }
                // Turns null if the window is destroyed while the postings run; the step that
                // leaves it is then skipped.
                const QPointer<QWidget> alive = &window;
                if (alive.isNull() || !db::InEditingTransaction(*Dati->Database2)) return;
                const QString form = QString::fromLatin1(window.metaObject()->className());
                editors.insert(form);
                const QString where = form + QStringLiteral(", ") + QLatin1String(leaving.how);
                // Keeps the postings that succeeded. One that failed is already a fault, and its
                // check would compare against numbers left from an earlier round.
                QList<const Posting *> ran;
                for (const Posting &posting : postings) {
                    QString failed;
                    {
                        ui::DialogScript script;
                        for (int i = 0; i < 8; ++i)
                            script.Answer(ui::mrYes);
                        // An exception becomes the posting's fault text, so the remaining postings
                        // still run in this window.
                        try {
                            failed = posting.run();
                        } catch (const std::exception &error) {
                            failed = QString::fromUtf8(error.what());
                        }
                    }
                    if (!failed.isEmpty())
                        faults << where + QStringLiteral(": ") + QLatin1String(posting.name) +
                                      QStringLiteral(": ") + failed;
                    else
                        ran << &posting;
                }
                // Stays false when the window is gone, has no usable "Annulla", or asks something
                // the script cannot answer. Rows are then not checked, because the window was not
                // left as intended.
                bool left = false;
                if (!alive.isNull()) {
                    ui::DialogScript script;
                    for (int i = 0; i < 4; ++i)
                        script.Answer(ui::mrNo);
                    // A window whose way out asks an OK/Cancel question ("Annulla" of the
                    // attendance sheet) is not left by "No": its postings are still undone below.
                    try {
                        left = leaving.leave(*alive);
                    } catch (const ui::ScriptError &) {
                        left = false;
                    }
                    // Lets whatever the leaving has queued take place before the other connection
                    // reads the rows.
                    QApplication::processEvents();
                }
                for (const Posting *posting : std::as_const(ran)) {
                    const QString missing = left ? posting->stands(other) : QString();
                    if (!missing.isEmpty())
                        faults << where + QStringLiteral(": ") + QLatin1String(posting->name) +
                                      QStringLiteral(": ") + missing;
                    // Done whether or not the check was made or passed, since a due date still in
                    // a batch would spoil the next window's round. Entries without an undo hold an
                    // empty function, hence the test.
                    if (posting->undo) posting->undo(other);
                }
            },
            errors);
    }
    EXPECT_EQ(errors, QStringList());
    // The master-data editors at least: each holds the editors' transaction while it is open.
    for (const char *form : {"TFArticoli", "TFCalendario"})
        EXPECT_TRUE(editors.contains(QString::fromLatin1(form))) << form << " held no editing transaction";
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
}

// The postings of the sources own their work: a posting's transaction (app::TransazioneInAttesa)
// never joins the editors' one, and no unit of work drops what the editors posted to start its own.
TEST(PostingSources, NoPostingJoinsOrDropsTheEditorsTransaction)
{
    // The first form wants a join, discard or commit-first argument in the same statement as the
    // transaction: the search stops at a semicolon but runs across line breaks. The optional ">"
    // also takes in a type given as a template argument, as in
    // make_unique<app::TransazioneInAttesa>(...). The second form finds Pending::Discard anywhere.
    const QRegularExpression joins(QStringLiteral(
        R"(TransazioneInAttesa\s*>?\s*\w*\s*[({][^;]*Pending::(Join|Discard|CommitFirst)|Pending::Discard)"));
    QStringList found;
    int postings = 0;
    QDirIterator files(test::SourceDir() + QStringLiteral("/../src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The database layer is left out, so a mention of these names there counts neither as a
        // fault nor as a posting.
        if (path.contains(QLatin1String("/platform/db/"))) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        // The blank at the end makes this count the type followed by a variable name, not its use
        // as a template argument.
        postings += int(text.count(QStringLiteral("app::TransazioneInAttesa ")));
        for (auto m = joins.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            found << path.section(QStringLiteral("/src/"), -1) + QStringLiteral(":") +
                         QString::number(text.left(match.capturedStart()).count(u'\n') + 1);
        }
    }
    // Shows that the search really read the sources; with a wrong folder, no file would be found
    // and the list of faults would be empty too.
    EXPECT_GT(postings, 10);
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}

} // namespace
