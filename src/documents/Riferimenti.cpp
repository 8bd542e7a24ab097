/*
 * Shows the details of one document line in a grid, either for editing on the document's own
 * details table or read-only from the registered details of a movement. In editing mode the window
 * borrows the shared Det table: CollegaDettagli swaps in its own filter and handlers on first
 * show, and Scollega puts the former ones back. The button computes the line's packages and then
 * closes through done(), which saves an open row, compares the total with the expected quantity,
 * hides empty details and releases Det. The caller assigns the public settings before showing the
 * window and reads the results after it closes.
 */
#include "documents/Riferimenti.h"

#include "app/Aggancio.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Richiamo.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kPalletNonValido = QStringLiteral("Identificativo pallet non valido!");
// The pallet's code (SSCC) holds its number in two digits.
constexpr int kPalletMassimo = 99;
const QString kPalletOltre =
    QStringLiteral("Identificativo pallet non valido! Il campo 'SSCC' ammette da 1 a 99.");

} // namespace

// The line is copied into m_riga, but tabelle is kept as a pointer: it must outlive the window,
// whose destructor may still write to Det.
TFRiferimenti::TFRiferimenti(QWidget *owner, documents::TabelleDocumento *tabelle,
                             const documents::RigaDettagli &riga, const QString &descrizione)
    : QDialog(owner), m_tabelle(tabelle), m_riga(riga)
{
    BuildUi(descrizione);
}

// m_tabelle stays null with this constructor, and that alone makes SolaLettura() true.
TFRiferimenti::TFRiferimenti(QWidget *owner, int rif, const QString &descrizione) : QDialog(owner), m_rif(rif)
{
    BuildUi(descrizione);
}

TFRiferimenti::~TFRiferimenti()
{
    // Covers a window destroyed without passing through done(): the handlers placed on Det capture
    // this and must not survive it.
    Scollega();
}

void TFRiferimenti::BuildUi(const QString &descrizione)
{
    setWindowTitle(QStringLiteral("Dettagli Movimento ") + descrizione);
    resize(640, 320);
    auto *layout = new QVBoxLayout(this);
    DBGrid1 = new ui::DBGrid(this);
    layout->addWidget(DBGrid1);
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Ritorna"), this);
    bottoni->addWidget(Button1);
    layout->addLayout(bottoni);
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button1Click(); }); });

    PopupMenu1 = new QMenu(this);
    ImportaDettagli1 = PopupMenu1->addAction(QStringLiteral("Importa Dettagli"));
    ImportaDettagli1->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    Ritorna1 = PopupMenu1->addAction(QStringLiteral("Ritorna"));
    Ritorna1->setShortcut(QKeySequence(Qt::Key_F10));
    InformazioniLotto1 = PopupMenu1->addAction(QStringLiteral("Informazioni Lotto"));
    InformazioniLotto1->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    // The lot window belongs to the warehouse: shown with lot tracing, once the warehouse set it.
    InformazioniLotto1->setVisible(bool(documents::Richiami::Lotto) &&
                                   app::SettingYes(QStringLiteral("TRACCIABILITA")));
    app::Aggancia(InformazioniLotto1, bool(documents::Richiami::Lotto), this,
                  [this] { InformazioniLotto1Click(); });
    // Adding the actions to the window itself lets their shortcuts work while the popup menu is
    // closed.
    addActions({ImportaDettagli1, Ritorna1, InformazioniLotto1});
    connect(ImportaDettagli1, &QAction::triggered, this,
            [this] { ui::Guarded([this] { ImportaDettagli1Click(); }); });
    connect(Ritorna1, &QAction::triggered, this, [this] { ui::Guarded([this] { Button1Click(); }); });
    // Esc, the close box and Alt+F4 are "&Ritorna": the line takes the packages of its details, as
    // with the button. Left as a plain cancel, the window closed after the quantity question and
    // the line kept packages its details no longer matched.
    if (!SolaLettura()) ui::SetCancelButton(this, Button1);
}

void TFRiferimenti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrato) return;
    // Set before FormShow runs, so that showing the window again neither attaches the handlers
    // twice nor repeats the import, even when the first attempt failed.
    m_mostrato = true;
    ui::Guarded([this] { FormShow(); });
}

void TFRiferimenti::contextMenuEvent(QContextMenuEvent *event)
{
    ImportaDettagli1->setVisible(!SolaLettura());
    PopupMenu1->exec(event->globalPos());
}

// Runs at first show and not in the constructor, because the columns and the automatic import
// depend on SoloTotaleQuantita, SenzaOmaggio and TipoMovimento, which the caller assigns in
// between.
void TFRiferimenti::FormShow()
{
    if (SolaLettura()) {
        // The query is owned by the window. Its quantity already multiplies out the packages: 2 x
        // 6 sold plus 1 x 3 free shows 15.
        m_registrati =
            new db::Query(Dati->Database2,
                          QStringLiteral("select d.dettaglio, ((d.quantita*d.collin)+(d.omaggio*d.collio)) "
                                         "as quantita, d.sscc, m.codicearticolo from dettagli d, magazzino "
                                         "m where d.seriemag=m.seriemag and d.seriemag=:Rif order by "
                                         "dettaglio"),
                          this);
        m_registrati->ParamByName(QStringLiteral("Rif")).SetAsInteger(m_rif);
        m_registrati->Open();
        DBGrid1->SetDataset(m_registrati);
        DBGrid1->SetColumns({{QStringLiteral("DETTAGLIO"), QStringLiteral("Dettaglio")},
                             {QStringLiteral("QUANTITA"), QStringLiteral("Quantità")},
                             {QStringLiteral("SSCC"), QStringLiteral("SSCC")}});
        DBGrid1->SetEditable(false);
        return;
    }
    // Stock is loaded before the handlers go in, so that OnCalcFields finds m_giacenze filled from
    // its first call.
    if (app::SettingYes(QStringLiteral("PROPONIGIACENZA"))) Esistenze();
    CollegaDettagli();
    QList<ui::GridColumn> colonne{{QStringLiteral("Dettaglio"), QStringLiteral("Dettaglio")}};
    if (!SoloTotaleQuantita) colonne.append({QStringLiteral("ColliN"), QStringLiteral("Colli")});
    colonne.append({QStringLiteral("Quantita"), QStringLiteral("Quantità")});
    if (!SoloTotaleQuantita && !SenzaOmaggio)
        colonne.append({QStringLiteral("ColliO"), QStringLiteral("Colli")});
    if (!SenzaOmaggio) colonne.append({QStringLiteral("Omaggio"), QStringLiteral("Omaggio")});
    if (app::SettingYes(QStringLiteral("TRACCIABILITA")))
        colonne.append({QStringLiteral("SSCC"), QStringLiteral("SSCC")});
    if (app::SettingYes(QStringLiteral("PROPONIGIACENZA")))
        colonne.append({QStringLiteral("Esistenza"), QStringLiteral("Esistenza")});
    colonne.append({QStringLiteral("Riferimenti"), QStringLiteral("Riferimenti")});
    DBGrid1->SetDataset(m_tabelle->Det);
    DBGrid1->SetColumns(colonne);
    ui::GridOptions opzioni;
    opzioni.editing = opzioni.autoEdit = opzioni.appending = true;
    opzioni.enterChooses = true; // Enter goes on to the next detail, below
    DBGrid1->SetOptions(opzioni);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] { ui::Guarded([this] { DettaglioSuccessivo(); }); });
    m_tabelle->Det->First();
    // Lots are proposed without being asked for only on an outgoing movement whose line has no
    // details yet; a line with details keeps them as they are.
    if (m_tabelle->Det->IsEmpty() && app::SettingYes(QStringLiteral("PROPONIESISTENZA")) &&
        TipoMovimento == QLatin1String("Scarico"))
        ImportaDettagli1Click();
}

void TFRiferimenti::Esistenze()
{
    m_giacenze.clear();
    for (const auto &[lotto, giacenza] : documents::LottiInGiacenza(*Dati->Database2, m_riga.codiceArticolo))
        m_giacenze.insert(lotto, giacenza);
}

// Saves Det's current filter and handlers, then installs those of this window. m_collegato records
// that there is something to give back, and the two steps must stay paired with Scollega.
void TFRiferimenti::CollegaDettagli()
{
    db::Table &det = *m_tabelle->Det;
    m_filtro = det.Filter;
    m_nuovo = det.OnNewRecord.Own();
    m_primaDelSalvataggio = det.BeforePost.Own();
    m_calcolati = det.OnCalcFields.Own();
    m_collegato = true;
    const int rigo = m_riga.rigo;
    const int stored = std::abs(m_riga.serieMag);
    // A detail belongs to the line by its Rigo or by its stored movement. The stored > 0 test
    // matters because new details carry Seriemag 0: without it, a line not yet stored would also
    // match new details of other lines. DettagliDellaRiga and NascondiDettagliVuoti select by the
    // same condition and must change together with this one.
    det.Filter = [rigo, stored](db::Dataset &ds) {
        const bool dellaRiga =
            ds.FieldByName(QStringLiteral("Rigo")).AsInteger() == rigo ||
            (stored > 0 && ds.FieldByName(QStringLiteral("Seriemag")).AsInteger() == stored);
        return dellaRiga && ds.FieldByName(QStringLiteral("Visualizza")).AsBoolean();
    };
    // A new row must carry the line's Rigo and Visualizza true, or the filter above would hide it.
    // With SoloTotaleQuantita the packages are fixed at 1 and only the quantity is left to type;
    // otherwise the package size is proposed and the count starts from 0.
    det.OnNewRecord = [this](db::Dataset &ds) {
        const auto set = [&](const char *campo, const QVariant &valore) {
            ds.FieldByName(QLatin1String(campo)).SetValue(valore);
        };
        set("Rigo", m_riga.rigo);
        set("Cod_Alt", m_riga.codiceProdotto);
        set("ColliN", SoloTotaleQuantita ? 1 : 0);
        set("Quantita", SoloTotaleQuantita ? 0.0 : m_riga.confezione);
        set("ColliO", SoloTotaleQuantita ? 1 : 0);
        set("Omaggio", SoloTotaleQuantita ? 0.0 : m_riga.confezioneOmaggio);
        set("Seriedet", 0);
        set("Serieprima", 0);
        set("Seriemag", 0);
        set("Visualizza", true);
        set("SSCC", 1);
    };
    // A row worth nothing becomes one package of one: ColliN 0 with Quantita 12 is saved as 1 x 1.
    // An SSCC of 0 or 100 throws and the row is not saved, while 1 and 99 pass. The import turns
    // all this off through ControllaDettagli.
    det.BeforePost = [this](db::Dataset &ds) {
        if (!ControllaDettagli) return;
        const documents::PezziDettaglio pezzi{ds.FieldByName(QStringLiteral("ColliN")).AsInteger(),
                                              ds.FieldByName(QStringLiteral("Quantita")).AsFloat(),
                                              ds.FieldByName(QStringLiteral("ColliO")).AsInteger(),
                                              ds.FieldByName(QStringLiteral("Omaggio")).AsFloat()};
        if (documents::DettaglioVuoto(pezzi)) {
            ds.FieldByName(QStringLiteral("Quantita")).SetAsFloat(1);
            ds.FieldByName(QStringLiteral("ColliN")).SetAsInteger(1);
        }
        const int pallet = ds.FieldByName(QStringLiteral("SSCC")).AsInteger();
        if (pallet <= 0) throw db::Error(kPalletNonValido);
        if (pallet > kPalletMassimo) throw db::Error(kPalletOltre);
    };
    // The calculation that was there before runs first, then Esistenza is added. A lot missing
    // from m_giacenze shows 0; with no stock loaded at all the field is left untouched.
    det.OnCalcFields = [this](db::Dataset &ds) {
        if (m_calcolati) m_calcolati(ds);
        if (!m_giacenze.isEmpty())
            ds.FieldByName(QStringLiteral("Esistenza"))
                .SetAsFloat(m_giacenze.value(ds.FieldByName(QStringLiteral("Dettaglio")).AsString()));
    };
    // Switching the filter off and on makes Det select its rows again with the function just
    // assigned.
    det.SetFiltered(false);
    det.SetFiltered(true);
}

void TFRiferimenti::Scollega()
{
    // Both done() and the destructor come here; the flag lets only the first call restore, so
    // handlers set on Det after the window closed are not overwritten.
    if (!m_collegato || !m_tabelle) return;
    m_collegato = false;
    db::Table &det = *m_tabelle->Det;
    // A row still open is dropped before the handlers change, so that it is never saved under
    // rules other than those it was typed with.
    if (det.State() != db::DataSetState::Browse) det.Cancel();
    det.Filter = m_filtro;
    det.OnNewRecord = m_nuovo;
    det.BeforePost = m_primaDelSalvataggio;
    det.OnCalcFields = m_calcolati;
    if (det.Active()) {
        det.SetFiltered(false);
        det.SetFiltered(true);
    }
}

// Enter: the row typed is saved and the next detail's lot is next, on a new row after the last.
void TFRiferimenti::DettaglioSuccessivo()
{
    db::Table &det = *m_tabelle->Det;
    if (det.State() != db::DataSetState::Browse) det.Post();
    // After the last row Next() reaches the end and a new row is opened; on an earlier row the
    // cursor simply moves down. The current cell then goes back to column 0, the lot.
    det.Next();
    if (det.Eof()) det.Append();
    const QModelIndex cella = DBGrid1->currentIndex();
    if (DBGrid1->model() && cella.isValid()) DBGrid1->setCurrentIndex(cella.sibling(cella.row(), 0));
}

void TFRiferimenti::ImportaDettagli1Click()
{
    // Ctrl+D can arrive here in read-only mode too, since the action is hidden only when the
    // context menu opens.
    if (SolaLettura()) return;
    // Imported rows are empty on purpose, so BeforePost must not turn each of them into 1 x 1.
    // Ripristino sets the flag back on every way out, an exception included.
    ControllaDettagli = false;
    struct Ripristino {
        bool &flag;
        ~Ripristino() { flag = true; }
    } ripristino{ControllaDettagli};
    documents::ImportaDettagli(*m_tabelle, *Dati->Database2, m_riga, SoloTotaleQuantita);
    db::Table &det = *m_tabelle->Det;
    det.First();
    // The lots are proposed: what the clerk types next is how many packages of the first one.
    if (DBGrid1->model() == nullptr || det.IsEmpty() ||
        det.FieldByName(QStringLiteral("Dettaglio")).AsString().trimmed().isEmpty())
        return;
    // Column 1 is Colli, or Quantità with SoloTotaleQuantita, where the package columns are left
    // out.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(det.CurrentRow(), 1));
    DBGrid1->setFocus();
}

void TFRiferimenti::Button1Click()
{
    if (!SolaLettura()) {
        // A row typed is saved; the empty row Enter appended last is dropped.
        m_tabelle->Det->CheckBrowseMode();
        // The details are read from the table by SQL, so the open row has to be saved first or it
        // would be missing from the sums.
        const documents::PezziRiga r = documents::CalcPezzi(documents::DettagliDellaRiga(*m_tabelle, m_riga));
        Colli = r.colli;
        Confezione = r.confezione;
        ColliOmaggio = r.colliOmaggio;
        ConfezioneOmaggio = r.confezioneOmaggio;
        TotaleQuantita = r.totaleQuantita;
        TotaleOmaggio = r.totaleOmaggio;
        // Tells done(), which accept() calls next, that the totals are already current.
        Calcolato = true;
    }
    accept();
}

// Every way of closing the dialog passes here, accept and reject alike. Returning without calling
// QDialog::done keeps the window open.
void TFRiferimenti::done(int result)
{
    if (!SolaLettura()) {
        db::Table &det = *m_tabelle->Det;
        if (det.State() != db::DataSetState::Browse) {
            // A row being typed is saved first; a refused row keeps the window open.
            if (!ui::Guarded([&det] { det.CheckBrowseMode(); })) return;
        }
        // Reached without the button, only the two totals are computed, for the comparison below;
        // the package fields keep their values.
        if (!Calcolato) {
            const documents::PezziRiga r =
                documents::CalcPezzi(documents::DettagliDellaRiga(*m_tabelle, m_riga));
            TotaleQuantita = r.totaleQuantita;
            TotaleOmaggio = r.totaleOmaggio;
        }
        // The tolerance is half of the fourth decimal: with 10 expected, a total of 9.99996 closes
        // silently and 9.9999 asks. Sold and free quantities count together.
        if (std::fabs(QuantitaPrevista - (TotaleQuantita + TotaleOmaggio)) > 0.00005 &&
            ui::MessageDlg(
                QStringLiteral(
                    "La quantità inserita è diversa da quella prevista. Vuoi continuare comunque?"),
                ui::DialogType::Warning, ui::mbYesNo) != ui::ResultOf(ui::Button::Yes)) {
            // The details may change after a "no", so the next close must not trust the totals
            // computed now.
            Calcolato = false;
            return;
        }
        // Hides the details left at zero, such as imported lots nobody filled in, while the line's
        // filter is still on; Scollega then hands Det back to the document.
        documents::NascondiDettagliVuoti(*m_tabelle, m_riga);
        Scollega();
    }
    QDialog::done(result);
}

void TFRiferimenti::InformazioniLotto1Click()
{
    if (!InformazioniLotto1->isVisible() || !documents::Richiami::Lotto) return;
    db::Dataset *righe = DBGrid1->DataSet();
    if (righe == nullptr || !righe->Active() || righe->IsEmpty()) return;
    // Registered rows bring their article with them from the query; the details copy is tied to
    // the line, which knows its own.
    const int codArt = SolaLettura() ? righe->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger()
                                     : m_riga.codiceArticolo;
    documents::Richiami::Lotto(this, codArt, righe->FieldByName(QStringLiteral("DETTAGLIO")).AsString());
}
