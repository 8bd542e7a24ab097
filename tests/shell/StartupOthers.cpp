// The windows the sweeps open besides those of the commands: windows that a button or a key of
// another window opens, each opened as its button opens it, in the states that show all its
// fields. Those that need a record of the company in use (a document with lines, a registration,
// a card) open nothing on a new company.
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/AziendaInUso.h"

#include "app/Aperture.h"
#include "app/Dati.h"
#include "bookkeeping/ModPrima.h"
#include "bookkeeping/PartitariForm.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/Prospetto.h"
#include "bookkeeping/RibaForm.h"
#include "bookkeeping/SospesiForm.h"
#include "documents/Documenti.h"
#include "masterdata/Adozioni.h"
#include "masterdata/Articoli.h"
#include "masterdata/Clienti.h"
#include "masterdata/Condizioni.h"
#include "orders/Fabbisogno.h"
#include "orders/RicDocFat.h"
#include "outside/Importa.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "service/Presenze.h"
#include "service/Prodotti.h"
#include "shell/Main.h"
#include "warehouse/GiacenzeForm.h"
#include "warehouse/Info.h"
#include "warehouse/LottiForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

namespace test {

namespace {

// The customer of the company in use who left a receipt on credit.
const QString kClienteSospeso = QStringLiteral("Dell'Orto Niccolò");

void Events()
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

int Chiave(const QString &sql, const QVariantList &params = {})
{
    return Dati->Database2->SelectValue(sql, params).toInt();
}

// The code of the company's customer of that name; 0 when there is none (a new company).
int CodiceCliente(const QString &nome)
{
    return Chiave(QStringLiteral("SELECT MIN(COD_CLI) FROM CLIENTI WHERE NOMINATIVO = ?"), {nome});
}

// The customers' card shown on the customer of that name, as the search opens it; null when there
// is none.
QPointer<TFClienti> CartaCliente(const QString &nome)
{
    const int cliente = CodiceCliente(nome);
    if (cliente <= 0) return nullptr;
    QPointer<TFClienti> clienti = new TFClienti(Main);
    clienti->CodCliIniziale = cliente;
    clienti->show();
    Events();
    return clienti;
}

// A new document of the main window, as "Registrazione Documenti" opens it, for the customer
// with open credits, with one line of the article typed in its grid; null where the company
// holds neither (a new company).
QPointer<TFDocumenti> Documento(const QString &articolo, const QString &modello = {})
{
    const int cliente = CodiceCliente(in_uso::kClienteConCrediti);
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
    if (!modello.isEmpty()) {
        // The model chosen in the header, as its list chooses it.
        t->Edit();
        t->FieldByName(QStringLiteral("Documento")).SetAsString(modello);
        t->Post();
        documento->ModelloScelto();
    }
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

// Scans, and closes, each window shown now that was not among `prima`: what a step opened
// without waiting for it.
void ScanNuove(const QWidgetList &prima)
{
    Events();
    const QWidgetList dopo = QApplication::topLevelWidgets();
    for (const QPointer<QWidget> &nuova : QList<QPointer<QWidget>>(dopo.cbegin(), dopo.cend())) {
        if (nuova.isNull() || prima.contains(nuova) || !nuova->isVisible()) continue;
        ScanWindow(*nuova);
        if (!nuova.isNull()) nuova->close();
    }
}

// Opens a dialog some modal windows deep, as a clerk does: `apri` shows the first modal window,
// each step does in the modal window shown last what opens the next, and the sweep scans the
// window the last step opened (a modal one as its own driver would) and closes it.
void Catena(const std::function<void()> &apri, const QList<std::function<void(QDialog &)>> &passi)
{
    ui::ModalDriver driver;
    for (const std::function<void(QDialog &)> &passo : passi)
        driver.Then([passo](QDialog &finestra) {
            Activated(&finestra);
            const QWidgetList prima = QApplication::topLevelWidgets();
            passo(finestra);
            ScanNuove(prima);
        });
    driver.Then([](QDialog &dialogo) { ScanWindow(dialogo); });
    apri();
}

// A key pressed where the keyboard is in the window.
void Tasto(QWidget &finestra, QKeyCombination tasto)
{
    QWidget *dove = QApplication::focusWidget();
    QTest::keyClick(dove != nullptr && dove->window() == &finestra ? dove : &finestra, tasto.key(),
                    tasto.keyboardModifiers());
}

void Clicca(QAbstractButton *bottone)
{
    if (bottone == nullptr || !bottone->isEnabled()) return;
    QTest::mouseClick(bottone, Qt::LeftButton);
}

QAction *Voce(QWidget &finestra, const QString &testo)
{
    for (QAction *voce : finestra.findChildren<QAction *>())
        if (voce->text() == testo) return voce;
    return nullptr;
}

// The article information of a document line (F12), and what its step does in it.
void DaInformazioni(const std::function<void(TFInfo &)> &passo,
                    const QList<std::function<void(QDialog &)>> &poi = {})
{
    QList<std::function<void(QDialog &)>> passi{[passo](QDialog &info) {
        if (auto *form = qobject_cast<TFInfo *>(&info)) passo(*form);
    }};
    passi << poi;
    Catena([] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F12); }, passi);
}

// A setting of the company switched on while a window that shows it is opened, and back after.
class Opzione {
public:
    explicit Opzione(const QString &colonna) : m_colonna(colonna)
    {
        db::Table &impostazioni = *Dati->Puntatori;
        m_prima = impostazioni.FieldByName(m_colonna).Value();
        Scrivi(QStringLiteral("S"));
    }
    ~Opzione() { Scrivi(m_prima); }
    Opzione(const Opzione &) = delete;
    Opzione &operator=(const Opzione &) = delete;

private:
    void Scrivi(const QVariant &valore)
    {
        db::Table &impostazioni = *Dati->Puntatori;
        impostazioni.Edit();
        impostazioni.FieldByName(m_colonna).SetValue(valore);
        impostazioni.Post();
    }
    QString m_colonna;
    QVariant m_prima;
};

// The ledger of a group (and its first sub-account), as a subject's card opens it, over the
// company's working year, and its "&Info".
void StatisticheConto(const QString &gruppo)
{
    const int mastro = Chiave(QStringLiteral("SELECT COD_MAS FROM MASTRI WHERE ID_MAS = ?"), {gruppo});
    if (mastro <= 0 ||
        Chiave(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE COD_MAS = ?"), {mastro}) == 0)
        return;
    const int partita =
        Chiave(QStringLiteral("SELECT MIN(COD_SUB) FROM PRIMANOTA WHERE COD_MAS = ?"), {mastro});
    const QPointer<TFPartitari> partitario = TFPartitari::ApriPerConto(Main, mastro, partita);
    Events();
    const QDate giorno = GiornoAziendaInUso();
    partitario->MaskEdit1->setText(QDate(giorno.year() - 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
    partitario->MaskEdit2->setText(giorno.toString(QStringLiteral("dd/MM/yyyy")));
    Clicca(partitario->ButtonInfo);
    Events();
    Lascia(partitario);
}

// The search a window's "&Trova" opens.
template <class Form> void Trova(app::Command comando)
{
    const QPointer<Form> finestra = Apri<Form>(comando);
    if (finestra.isNull()) return;
    Activated(finestra);
    Premi(finestra, QStringLiteral("&Trova"));
    Lascia(finestra);
}

// Enter on a chooser's column of the attendance sheet's first row (a new one, Ins, on a day
// with none).
void SceltaPresenze(const QString &colonna)
{
    const QPointer<TFPresenze> presenze = Apri<TFPresenze>(app::Command::GestionePresenze);
    if (presenze.isNull()) return;
    Activated(presenze);
    ui::DBGrid *griglia = presenze->DBGrid1;
    const auto *modello = qobject_cast<const db::DatasetModel *>(griglia->model());
    griglia->setFocus();
    if (modello != nullptr && modello->rowCount() == 0) {
        QTest::keyClick(griglia, Qt::Key_Insert);
        Events();
    }
    if (modello != nullptr && modello->rowCount() > 0) {
        griglia->setFocus();
        for (int c = 0; c < modello->columnCount(); ++c)
            if (modello->FieldNameAt(c).compare(colonna, Qt::CaseInsensitive) == 0)
                griglia->setCurrentIndex(modello->index(0, c));
        QTest::keyClick(griglia, Qt::Key_Return);
        Events();
    }
    Lascia(presenze);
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
        {"TFVariazioni", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F11); }, true},
        {"TFInfo", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F12); }, true},
        {"TFCarrello", [] { Clic(Documento(QStringLiteral("PEN01")), &TFDocumenti::Button3); }, true},
        {"TFDifferita", [] { Clic(Documento(QStringLiteral("PEN01")), &TFDocumenti::Button5); }, true},
        // A line of an article kept by lots opens its details as it is typed.
        {"TFRiferimenti", [] { Chiudi(Documento(QStringLiteral("CAF250"))); }, true},
        // The request's price lists (F2).
        {"TFStoria",
         [] {
             Catena([] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F8); },
                    {[](QDialog &lista) { Tasto(lista, Qt::Key_F2); }});
         },
         true},
        // The journal's templates ("&Modelli").
        {"TFModPrima",
         [] {
             const QPointer<TFPrimanota> giornale = Apri<TFPrimanota>(app::Command::MovimentiPrimanota);
             if (giornale.isNull()) return;
             QTest::mouseClick(giornale->Modelli, Qt::LeftButton);
             Events();
             Lascia(giornale);
         }},
        // The journal's search ("&Trova"), and the ledger search of a template line's account
        // (Enter on its "Conto").
        {"TRPrima",
         [] {
             const QPointer<TFPrimanota> giornale = Apri<TFPrimanota>(app::Command::MovimentiPrimanota);
             if (giornale.isNull()) return;
             Clicca(giornale->Trova);
             Events();
             Lascia(giornale);
         }},
        {"TRSot",
         [] {
             const QPointer<TFPrimanota> giornale = Apri<TFPrimanota>(app::Command::MovimentiPrimanota);
             if (giornale.isNull()) return;
             Catena([&giornale] { Clicca(giornale->Modelli); }, {[](QDialog &finestra) {
                        auto *modelli = qobject_cast<TFModPrima *>(&finestra);
                        if (modelli == nullptr || modelli->DBGrid2->model()->rowCount() == 0) return;
                        modelli->PageControl1->setCurrentWidget(modelli->TabAvanzate);
                        Events();
                        modelli->DBGrid2->setFocus();
                        modelli->DBGrid2->setCurrentIndex(modelli->DBGrid2->model()->index(0, 0));
                        QTest::keyClick(modelli->DBGrid2, Qt::Key_Return);
                    }});
             Lascia(giornale);
         },
         true},
        // The due dates a payment settles: Enter on the sign ("AD") of a customer's line in a
        // payment.
        {"TScadView",
         [] {
             const int cliente = CodiceCliente(in_uso::kClienteConCrediti);
             const int mastro = Chiave(QStringLiteral("SELECT COD_MAS FROM MASTRI WHERE FONTE = 'Clienti'"));
             if (cliente <= 0 || mastro <= 0) return;
             const QPointer<TFPrimanota> giornale = Apri<TFPrimanota>(app::Command::MovimentiPrimanota);
             if (giornale.isNull()) return;
             Activated(giornale);
             bookkeeping::Primanota &movimento = *giornale->Movimento;
             movimento.Table1->Edit();
             movimento.Table1->FieldByName(QStringLiteral("TipoReg"))
                 .SetAsString(QStringLiteral("Pagamento"));
             movimento.Table1->Post();
             movimento.Table2->Append();
             movimento.Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(QStringLiteral("A"));
             movimento.Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(mastro);
             movimento.Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(cliente);
             movimento.Table2->Post();
             giornale->PageControl1->setCurrentWidget(giornale->TabMovimenti);
             ui::DBGrid *righe = giornale->DBGrid1;
             righe->setFocus();
             righe->setCurrentIndex(righe->model()->index(0, 4));
             QTest::keyClick(righe, Qt::Key_Return);
             Events();
             Lascia(giornale);
         },
         true},
        // The customer search of the bank receipts' notes ("&Trova").
        {"TRClienti",
         [] {
             Catena([] { Main->Execute(app::Command::GestioneAppunti); }, {[](QDialog &finestra) {
                        if (auto *riba = qobject_cast<TFRiba *>(&finestra)) Clicca(riba->Trova);
                    }});
         }},
        // The VAT summary's documents and movements of a rate.
        {"TFDettDoc", [] { Prospetto(&TFProspetto::RiepilogoDocumenti1); }, true},
        {"TFDettIva", [] { Prospetto(&TFProspetto::RiepilogoMovimenti1); }, true},
        // The article information's stock (its "&Avanzate"), a deposit's movements (Enter on
        // them) and the weekly sales chart (the sales grid's pop-up).
        {"TFGiacenze", [] { DaInformazioni([](TFInfo &info) { Clicca(info.Avanzate); }); }, true},
        {"TFMovimenti",
         [] {
             DaInformazioni([](TFInfo &info) { Clicca(info.Avanzate); }, {[](QDialog &finestra) {
                                auto *giacenze = qobject_cast<TFGiacenze *>(&finestra);
                                if (giacenze == nullptr) return;
                                giacenze->DBGrid2->setFocus();
                                QTest::keyClick(giacenze->DBGrid2, Qt::Key_Return);
                            }});
         },
         true},
        {"TFGrafico",
         [] {
             DaInformazioni([](TFInfo &info) {
                 Clicca(info.Settimanale);
                 Events();
                 info.VisualizzaGrafico1->trigger();
             });
         },
         true},
        // The article information's profitability ("Redditività").
        {"TReddArt", [] { DaInformazioni([](TFInfo &info) { Clicca(info.Redditivita); }); }, true},
        // The lines' article search (Ctrl+T), a sale line's profitability (Ctrl+B) and the
        // schools' adoptions (Ctrl+L).
        {"TRArticoli", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::CTRL | Qt::Key_T); }, true},
        {"TRedMov",
         [] {
             const QPointer<TFDocumenti> fattura = Documento(QStringLiteral("PEN01"), QStringLiteral("FT"));
             if (fattura.isNull()) return;
             fattura->DBGrid1->setFocus();
             QTest::keyClick(fattura->DBGrid1, Qt::Key_B, Qt::ControlModifier);
             Events();
             Chiudi(fattura);
         },
         true},
        {"TRLibri", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::CTRL | Qt::Key_L); }, true},
        // The sale price list of a document line (F6), and its orders in progress (F8).
        {"TFAggiorna", [] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F6); }, true},
        {"TFSituazione",
         [] {
             Catena([] { TastoSulleRighe(QStringLiteral("PEN01"), Qt::Key_F6); },
                    {[](QDialog &aggiorna) { Tasto(aggiorna, Qt::Key_F8); }});
         },
         true},
        // The statistics of a ledger ("&Info"): the customers' group counts what was invoiced,
        // the revenues' group what was sold.
        {"TStatFatt", [] { StatisticheConto(QStringLiteral("01")); }, true},
        {"TStatVend", [] { StatisticheConto(QStringLiteral("40")); }, true},
        // A school's classes ("Cla&sse" of the adoptions).
        {"TFClasse",
         [] {
             Catena([] { Main->Execute(app::Command::Adozioni); }, {[](QDialog &finestra) {
                        if (auto *adozioni = qobject_cast<TFAdozioni *>(&finestra)) Clicca(adozioni->Button4);
                    }});
         },
         true},
        // The article card's adoptions of other schools, and a supplier code's transfer (F7 on
        // the codes, shown where the company transfers codes).
        {"TFAltreAdo",
         [] {
             const QPointer<TFArticoli> articoli = Apri<TFArticoli>(app::Command::Articoli);
             if (articoli.isNull()) return;
             if (QAction *adozioni = Voce(*articoli, QStringLiteral("Adozioni Istituti"));
                 adozioni != nullptr && adozioni->isVisible())
                 adozioni->trigger();
             Events();
             Lascia(articoli);
         },
         true},
        {"TFTrasferisci",
         [] {
             const Opzione trasferisci(QStringLiteral("TRASFERISCI"));
             const QPointer<TFArticoli> articoli = Apri<TFArticoli>(app::Command::Articoli);
             if (articoli.isNull()) return;
             Activated(articoli);
             articoli->PageControl1->setCurrentWidget(articoli->TabAcquisto);
             articoli->DBGrid1->setFocus();
             QTest::keyClick(articoli->DBGrid1, Qt::Key_F7);
             Events();
             Lascia(articoli);
         },
         true},
        // The links of a registered document (F2 on the document search's row).
        {"TFCollegamenti",
         [] {
             const QPointer<TRicDoc> ricerca = Apri<TRicDoc>(app::Command::RicercaDocumenti);
             if (ricerca.isNull()) return;
             Clicca(ricerca->BitBtn1);
             Events();
             if (!ricerca.isNull() && ricerca->Query1->Active() && !ricerca->Query1->IsEmpty()) {
                 const QWidgetList prima = QApplication::topLevelWidgets();
                 Clicca(ricerca->Collegamenti);
                 ScanNuove(prima);
             }
             Lascia(ricerca);
         },
         true},
        // The cashing of a receipt left on credit (Enter on the credits found).
        {"TFIncassi",
         [] {
             const int cliente = CodiceCliente(kClienteSospeso);
             if (cliente <= 0) return;
             const QPointer<TFSospesi> sospesi = Apri<TFSospesi>(app::Command::SospesiCassa);
             if (sospesi.isNull()) return;
             Activated(sospesi);
             sospesi->DBLookupComboBox1->SetKeyValue(cliente);
             Clicca(sospesi->Button2);
             Events();
             if (!sospesi.isNull() && sospesi->Query1->Active() && !sospesi->Query1->IsEmpty()) {
                 sospesi->DBGrid1->setFocus();
                 QTest::keyClick(sospesi->DBGrid1, Qt::Key_Return);
                 Events();
             }
             Lascia(sospesi);
         },
         true},
        // The levels of an agents' agreement ("&Multilivello" of the agreements' search panel),
        // where the company keeps levels: an agreement on the agents' invoicing for it.
        {"TFMultilivello",
         [] {
             const Opzione multilivello(QStringLiteral("MULTILIVELLO"));
             // Written on the counters' connection, committed at once: the main connection's
             // transaction, which the agreements' window shares, may stay open after it.
             db::Database &azienda = *Dati->Database1;
             azienda.ExecSQL(
                 QStringLiteral("INSERT INTO CONDIZIONI (CONVENZIONE, DESCRIZIONE, SOGGETTO, STATUS, "
                                "APPLICA, COD_FOR, COD_REP) VALUES ('AGML', 'Obiettivi agenti', "
                                "'Agenti', 0, 'Fatturato', 0, 0)"));
             const auto via = qScopeGuard([&azienda] {
                 azienda.ExecSQL(QStringLiteral("DELETE FROM CONDIZIONI WHERE CONVENZIONE = 'AGML'"));
             });
             if (Dati->Condizioni->Active()) Dati->Condizioni->Refresh();
             const QPointer<TFCondizioni> condizioni = Apri<TFCondizioni>(app::Command::CondizioniVendita);
             if (condizioni.isNull()) return;
             Activated(condizioni);
             condizioni->Condizioni->Locate(QStringLiteral("CONVENZIONE"), QStringLiteral("AGML"));
             Premi(condizioni, QStringLiteral("&Trova"));
             Clicca(condizioni->ButtonMultilivello);
             Events();
             Lascia(condizioni);
         },
         true},
        // The details of a requirement (Ctrl+D on the list "&Aggiorna" made).
        {"TFDettagli",
         [] {
             const QPointer<orders::TFFabbisogno> fabbisogno =
                 Apri<orders::TFFabbisogno>(app::Command::FabbisognoMagazzino);
             if (fabbisogno.isNull()) return;
             Activated(fabbisogno);
             Clicca(fabbisogno->Aggiorna);
             Events();
             if (!fabbisogno.isNull() && fabbisogno->Table1->Active() && !fabbisogno->Table1->IsEmpty()) {
                 fabbisogno->DBGrid1->setFocus();
                 QTest::keyClick(fabbisogno->DBGrid1, Qt::Key_D, Qt::ControlModifier);
                 Events();
             }
             Lascia(fabbisogno);
         },
         true},
        // The refund of a customer's credit, offered when the last line of a commitment with a
        // deposit is cut (Ctrl+T on the document search's row) where the company checks deposits.
        {"TFRimborso",
         [] {
             const Opzione acconti(QStringLiteral("CONTROLLAACCONTI"));
             const QPointer<TRicDoc> ricerca = Apri<TRicDoc>(app::Command::RicercaDocumenti);
             if (ricerca.isNull()) return;
             Activated(ricerca);
             ricerca->ComboBox1->setCurrentText(QStringLiteral("Clienti"));
             Clicca(ricerca->BitBtn1);
             Events();
             db::Query &elenco = *ricerca->Query1;
             bool credito = false;
             if (elenco.Active())
                 for (elenco.First(); !elenco.Eof(); elenco.Next())
                     if ((credito = elenco.FieldByName(QStringLiteral("Saldo")).AsFloat() > 0)) break;
             if (credito) {
                 ui::DialogScript script;
                 script.Answer(ui::mrYes).Answer(ui::mrYes);
                 ricerca->DBGrid1->setFocus();
                 QTest::keyClick(ricerca->DBGrid1, Qt::Key_T, Qt::ControlModifier);
                 Events();
             }
             Lascia(ricerca);
         },
         true},
        // The searches of the lots and of the finished products ("&Trova"), and the choosers of
        // an attendance row's rate, job and department (Enter on their columns).
        {"TRLotti", [] { Trova<TFLotti>(app::Command::GestioneLotti); }},
        {"TRicProd", [] { Trova<TFProdotti>(app::Command::ProdottiFiniti); }},
        {"TRicTar", [] { SceltaPresenze(QStringLiteral("TARIFFA")); }},
        {"TRicLav", [] { SceltaPresenze(QStringLiteral("RIF_OP")); }},
        {"TRicRep", [] { SceltaPresenze(QStringLiteral("REPARTO")); }},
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
             const QPointer<TFClienti> clienti = CartaCliente(in_uso::kClienteNomeLungo);
             if (clienti.isNull()) return;
             Premi(clienti, QStringLiteral("&Condizioni"));
             Lascia(clienti);
         },
         true},
        {"TFCoditte",
         [] {
             const QPointer<TFClienti> clienti = CartaCliente(in_uso::kClienteNomeLungo);
             if (clienti.isNull()) return;
             if (!clienti->Destinazioni->IsEmpty()) clienti->CodiciFornitori->trigger();
             Events();
             Lascia(clienti);
         },
         true},
    };
    return windows;
}

} // namespace test
