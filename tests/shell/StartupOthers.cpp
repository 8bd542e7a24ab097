// The windows the sweeps open besides those of the commands: windows that a button or a key of
// another window opens, each opened as its button opens it, in the states that show all its
// fields. Those that need a record of the company in use (a document with lines, a registration,
// a card) open nothing on a new company.
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/AziendaInUso.h"

#include "app/Aperture.h"
#include "app/Dati.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/Prospetto.h"
#include "documents/Documenti.h"
#include "masterdata/Clienti.h"
#include "outside/Importa.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "shell/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace test {

namespace {

void Events()
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

int Chiave(const QString &sql, const QVariantList &params = {})
{
    return Dati->Database2->SelectValue(sql, params).toInt();
}

// A new document of the main window, as "Registrazione Documenti" opens it, for the customer
// with open credits, with one line of the article typed in its grid; null where the company
// holds neither (a new company).
QPointer<TFDocumenti> Documento(const QString &articolo)
{
    const int cliente = Chiave(QStringLiteral("SELECT MIN(COD_CLI) FROM CLIENTI WHERE NOMINATIVO = ?"),
                               {in_uso::kClienteConCrediti});
    if (cliente <= 0 ||
        Chiave(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE ID_ART = ?"), {articolo}) == 0)
        return nullptr;
    Main->Execute(app::Command::RegistrazioneDocumenti);
    QPointer<TFDocumenti> documento = FDocumenti;
    if (documento.isNull()) return nullptr;
    Activated(documento);
    ui::DialogScript script; // what the header asks as the subject comes
    for (int i = 0; i < 6; ++i)
        script.Answer(ui::mrNo);
    db::Table *t = documento->Intestazione();
    t->Edit();
    t->FieldByName(QStringLiteral("Codice")).SetAsInteger(cliente);
    t->Post();
    documento->PageControl1->setCurrentWidget(documento->TabDistinta);
    documento->DBGrid1->setFocus();
    QTest::keyClick(documento->DBGrid1, Qt::Key_Insert);
    for (const QChar c : articolo)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Events();
    if (!documento.isNull()) documento->Righe()->CheckBrowseMode();
    return documento;
}

// Closes the document a dialog was opened from: nothing typed in it is kept.
void Chiudi(const QPointer<TFDocumenti> &documento)
{
    if (documento.isNull()) return;
    ui::DialogScript script;
    for (int i = 0; i < 6; ++i)
        script.Answer(ui::mrNo);
    documento->close();
    Events();
}

// A key of the document's menu pressed on its lines.
void TastoSulleRighe(const QString &articolo, QKeyCombination tasto)
{
    const QPointer<TFDocumenti> documento = Documento(articolo);
    if (documento.isNull()) return;
    // On the line's first cell after its description, where the price keys act.
    ui::DBGrid *grid = documento->DBGrid1;
    grid->setFocus();
    const auto *model = qobject_cast<const db::DatasetModel *>(grid->model());
    for (int c = 0; model != nullptr && c + 1 < model->columnCount(); ++c)
        if (model->FieldNameAt(c).compare(QLatin1String("Descrizione"), Qt::CaseInsensitive) == 0)
            grid->setCurrentIndex(model->index(grid->currentIndex().row(), c + 1));
    QTest::keyClick(grid, tasto.key(), tasto.keyboardModifiers());
    Events();
    Chiudi(documento);
}

void Clic(const QPointer<TFDocumenti> &documento, QPushButton *TFDocumenti::*bottone)
{
    if (documento.isNull()) return;
    documento->PageControl1->setCurrentWidget(documento->TabIntestazione);
    Events();
    QTest::mouseClick(documento->*bottone, Qt::LeftButton);
    Events();
    Chiudi(documento);
}

// The window a command opens, as the menu opens it; null when it opened none.
template <class Form> QPointer<Form> Apri(app::Command comando)
{
    const QWidgetList prima = QApplication::topLevelWidgets();
    Main->Execute(comando);
    Events();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form *>(w); form != nullptr && !prima.contains(w) && w->isVisible())
            return form;
    return nullptr;
}

// Closes the window a dialog was opened from, keeping nothing typed in it.
void Lascia(QWidget *finestra)
{
    if (finestra == nullptr) return;
    ui::DialogScript script;
    for (int i = 0; i < 6; ++i)
        script.Answer(ui::mrNo);
    finestra->close();
    Events();
}

void Premi(QWidget *finestra, const QString &testo)
{
    for (QPushButton *bottone : finestra->findChildren<QPushButton *>())
        if (bottone->text() == testo && bottone->isEnabled()) {
            bottone->click();
            Events();
            return;
        }
}

// The VAT summary of the company's working year, its first row chosen, and one of its menu items.
void Prospetto(QAction *TFProspetto::*voce)
{
    const QPointer<TFProspetto> prospetto = Apri<TFProspetto>(app::Command::ProspettoIva);
    if (prospetto.isNull()) return;
    const QDate giorno = GiornoAziendaInUso();
    prospetto->MaskEdit1->setText(QDate(giorno.year() - 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
    prospetto->MaskEdit2->setText(giorno.toString(QStringLiteral("dd/MM/yyyy")));
    QTest::mouseClick(prospetto->Button2, Qt::LeftButton);
    Events();
    if (!prospetto.isNull() && prospetto->Query1->Active() && !prospetto->Query1->IsEmpty())
        (prospetto->*voce)->trigger();
    Lascia(prospetto);
}

} // namespace

const QList<OtherWindow> &OtherWindows()
{
    static const QList<OtherWindow> windows{
        // The supplier form's "&Importa", on the track last used (the standard one's options).
        {"TFImporta",
         [] {
             if (app::Aperture::ImportaCatalogo) app::Aperture::ImportaCatalogo(Main);
         }},
        // The same on the group track, whose options are the promotion and the list.
        {"TFImporta (Gruppo)",
         [] {
             auto *form = new TFImporta(Main);
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->show();
             form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(QStringLiteral("Gruppo")));
         }},
        // The document's dialogs, from a document with a line of pens.
        {"TFListino", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F2); }, true},
        {"TFMovGio", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F1); }, true},
        {"TFDistinte", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::CTRL | Qt::Key_D); }, true},
        {"TFLook", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::CTRL | Qt::Key_C); }, true},
        {"TFLista", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F8); }, true},
        {"TFInfo", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F12); }, true},
        {"TFCarrello", [] { Clic(Documento(QStringLiteral("PEN01")), &TFDocumenti::Button3); }, true},
        {"TFDifferita", [] { Clic(Documento(QStringLiteral("PEN01")), &TFDocumenti::Button5); }, true},
        // A line of an article kept by lots opens its details as it is typed.
        {"TFRiferimenti", [] { Chiudi(Documento(QStringLiteral("CAF250"))); }, true},
        // The VAT summary's documents of a rate.
        {"TFDettDoc", [] { Prospetto(&TFProspetto::RiepilogoDocumenti1); }, true},
        // The customer card's import, special conditions, and a destination's supplier codes.
        {"TFImpCli",
         [] {
             const QPointer<TFClienti> clienti = Apri<TFClienti>(app::Command::Clienti);
             if (clienti.isNull()) return;
             Premi(clienti, QStringLiteral("I&mporta"));
             Lascia(clienti);
         }},
        {"TFEccezioni",
         [] {
             const int cliente =
                 Chiave(QStringLiteral("SELECT MIN(COD_CLI) FROM CLIENTI WHERE NOMINATIVO = ?"),
                        {in_uso::kClienteNomeLungo});
             if (cliente <= 0) return;
             QPointer<TFClienti> clienti = new TFClienti(Main);
             clienti->CodCliIniziale = cliente;
             clienti->show();
             Events();
             Premi(clienti, QStringLiteral("&Condizioni"));
             Lascia(clienti);
         },
         true},
        {"TFCoditte",
         [] {
             const int cliente =
                 Chiave(QStringLiteral("SELECT MIN(COD_CLI) FROM CLIENTI WHERE NOMINATIVO = ?"),
                        {in_uso::kClienteNomeLungo});
             if (cliente <= 0) return;
             QPointer<TFClienti> clienti = new TFClienti(Main);
             clienti->CodCliIniziale = cliente;
             clienti->show();
             Events();
             if (!clienti->Destinazioni->IsEmpty()) clienti->CodiciFornitori->trigger();
             Events();
             Lascia(clienti);
         },
         true},
    };
    return windows;
}

} // namespace test
