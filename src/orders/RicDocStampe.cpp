// The printouts and follow-up jobs of the document search's pop-up menu: reports of the current
// document, the loading list of the selected ones, the job-site statement, the labels of the
// lines and the sale price-list update from the lines.

#include "orders/RicDocFat.h"

#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "orders/RicercaDocumenti.h"
#include "orders/StampeRicerca.h"
#include "platform/core/Italian.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "printing/Openers.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"
#include "warehouse/Selezione.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Used for both ways the job-site statement can fail: filling the working copies, and running
// report 147 on them afterwards.
const QString kErroreCantieri =
    QStringLiteral("Errore durante la creazione del riepilogo cantieri. Operazione Annullata");
// Shown when the price update of one article throws in ListinoVendita1Click; the walk over the
// lines ends with it.
const QString kErroreRegistrazione = QStringLiteral("Errore durante la registrazione. Operazione Annullata");

// The names report 147 reads on the search that asks for it.
constexpr const char *kCopiaMateriale = "CopiaEstrattoMateriale";
// Both names are keys of Qt dynamic properties set on the window. Their values are the names of
// the working tables, not the data, and they are set once, when the copies are created.
constexpr const char *kCopiaManodopera = "CopiaEstrattoManodopera";

// Finds a menu entry by its exact visible text, going down into submenus depth first, and returns
// null when nothing matches. The text is therefore the key: a caption changed where the menu is
// built must be changed in the tables of this file too, or the entry loses its action and its
// enabling rule without an error.
QAction *Voce(QMenu *menu, const QString &testo)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == testo) return a;
        if (a->menu() != nullptr)
            if (QAction *trovata = Voce(a->menu(), testo)) return trovata;
    }
    return nullptr;
}

// The grids of the search stay disabled while a job walks the list, whatever happens.
// Disabling the grid the user is in sends the keyboard elsewhere in the window; it goes back
// to that grid once the grids are enabled again.
class GrigliaFerma {
public:
    GrigliaFerma(QWidget *a, QWidget *b) : m_a(a), m_b(b)
    {
        QWidget *fuoco = QApplication::focusWidget();
        // When the focus is outside both grids m_fuoco stays null, and the destructor leaves the
        // focus where it is.
        if (fuoco == m_a || fuoco == m_b) m_fuoco = fuoco;
        m_a->setEnabled(false);
        m_b->setEnabled(false);
    }
    // Runs on every way out of the job, early returns and exceptions included. The grids are
    // enabled before setFocus because a disabled widget cannot take the focus. They are enabled
    // whatever their earlier state, so two of these must not be nested on the same grids.
    ~GrigliaFerma()
    {
        m_a->setEnabled(true);
        m_b->setEnabled(true);
        if (m_fuoco && m_fuoco->isVisible()) m_fuoco->setFocus();
    }

private:
    QWidget *m_a, *m_b;
    // A QPointer turns null if the widget is destroyed while the job runs, so the destructor never
    // touches a dead one.
    QPointer<QWidget> m_fuoco;
};

} // namespace

// Runs once the menu and Query1 exist, since both are used here directly. It creates Query3, ties
// captions to methods, hides the entries whose setting is off, and then keeps the enabling current
// through two signals.
void TRicDoc::CollegaStampe()
{
    Query3 = new db::Query(Dati->Database2, this);
    // The requested quantity is packs times pack size plus the same for the "omaggio" packs: 3
    // packs of 12 and 1 of 6 give 3*12 + 1*6 = 42. Nothing is grouped, so a customer with two
    // matching lines comes out twice. The two parameters are bound in ControlloMerce1Click before
    // each opening.
    Query3->SetSQL({QStringLiteral("select c.nominativo,c.telefono,"
                                   "(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as richiesta"),
                    QStringLiteral("from fatture f,magazzino m,clienti c"),
                    QStringLiteral("where f.documento=:MODELLO and m.codicearticolo=:CODICEARTICOLO and "
                                   "f.codice=c.cod_cli and f.serieprima=m.serieprima")});
    // The captions hold accented letters in UTF-8, which is why they go through fromUtf8 before
    // being compared with the menu texts.
    const struct {
        const char *testo;
        void (TRicDoc::*azione)();
    } voci[] = {
        {"Stampa Annotazioni", &TRicDoc::StampaAnnotazioni1Click},
        {"Modulo Inventario", &TRicDoc::ModuloInventario1Click},
        {"Articoli Disponibili", &TRicDoc::ArticoliDisponibili1Click},
        {"Controllo Merce in Arrivo", &TRicDoc::ControlloMerce1Click},
        {"Stampa Listino Agenti", &TRicDoc::StampaListinoAgenti1Click},
        {"Stampa Informazioni Unità Logistica", &TRicDoc::StampaInformazioniUnita1Click},
        {"Stampa Lista di Carico", &TRicDoc::StampaListadiCarico1Click},
        {"Stampa Estratto Conto Cantiere", &TRicDoc::StampaEstrattoContoCantieri1Click},
        {"Stampa Frontalini ed Etichette", &TRicDoc::StampaFrontaliniedEtichette1Click},
        {"Listino Vendita", &TRicDoc::ListinoVendita1Click},
        {"Redditività Documento", &TRicDoc::RedditivitDocumento1Click},
    };
    for (const auto &v : voci)
        if (QAction *a = Voce(PopupMenu1, QString::fromUtf8(v.testo)))
            connect(a, &QAction::triggered, this, v.azione);
    // The entry must exist in the menu, as the result of Voce is used here without a null check.
    // Visibility is decided once, when the window is set up; a setting changed later shows only in
    // a new search window.
    Voce(PopupMenu1, QStringLiteral("Stampa Estratto Conto Cantiere"))
        ->setVisible(app::SettingYes(QStringLiteral("GestionePersonale")));
    for (const char *tracciabilita : {"Stampa Informazioni Unità Logistica", "Visualizza Dettagli Movimento"})
        Voce(PopupMenu1, QString::fromUtf8(tracciabilita))
            ->setVisible(app::SettingYes(QStringLiteral("Tracciabilita")));
    // Moving to another document updates the entries through CurrentChanged; the opening of the
    // menu also picks up settings and report registrations changed in the meantime.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TRicDoc::AbilitaStampe);
    connect(Query1, &db::Dataset::CurrentChanged, this, &TRicDoc::AbilitaStampe);
    AbilitaStampe();
}

// Recomputes the enabled state of the entries from the current document, the settings and the
// registered reports. It leaves visibility alone, and the click methods repeat the checks they
// rely on.
void TRicDoc::AbilitaStampe()
{
    // Guards every field read below: the rules test it first, and && stops there when the list is
    // closed or empty.
    const bool documento = Query1->Active() && !Query1->IsEmpty();
    const QString modello =
        documento ? Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString() : QString();
    // An empty setting never matches. Without that test a document with an empty DOCUMENTO would
    // equal a setting nobody filled in.
    auto uguale = [&modello](const char *impostazione) {
        const QString valore = app::Setting(QLatin1String(impostazione));
        return !valore.isEmpty() && modello == valore;
    };
    const bool registrato = documento && !Query1->FieldByName(QStringLiteral("GENERALE")).IsNull();
    // Computed from the same three settings as in StampaListadiCarico1Click, so the registration
    // tested here is that of the report the click will print. Keep the two calls alike.
    const int lista = orders::CodiceStampaCarico(app::SettingYes(QStringLiteral("ListaTesto")),
                                                 app::SettingYes(QStringLiteral("GestioneLibri")),
                                                 app::SettingYes(QStringLiteral("StampaRidotta")));
    // The labels entry depends on whether an opener is installed in ApertureArticolo::Etichette,
    // not on a registered report, because it hands the labels to that function instead of
    // printing.
    const struct {
        const char *testo;
        bool abilitata;
    } regole[] = {
        {"Stampa Annotazioni", documento && app::IsRegistered(68)},
        {"Modulo Inventario", documento && app::IsRegistered(70)},
        {"Articoli Disponibili", documento && app::IsRegistered(71)},
        {"Controllo Merce in Arrivo", documento && uguale("ModelloOrd") && app::IsRegistered(74)},
        {"Stampa Listino Agenti", documento && app::IsRegistered(121)},
        {"Stampa Informazioni Unità Logistica", documento && app::IsRegistered(76)},
        {"Stampa Lista di Carico", documento && app::IsRegistered(lista)},
        {"Stampa Estratto Conto Cantiere", documento && uguale("ModelloCommessa") && app::IsRegistered(147)},
        {"Stampa Frontalini ed Etichette", registrato && bool(app::ApertureArticolo::Etichette)},
        {"Listino Vendita", documento},
        {"Redditività Documento", documento && Soggetto() == QLatin1String("Clienti") &&
                                      Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger() > 0},
        {"Visualizza solo questa destinazione",
         documento && Soggetto() == QLatin1String("Clienti") &&
             !Query1->FieldByName(QStringLiteral("PUNTOVENDITA")).AsString().trimmed().isEmpty()},
    };
    for (const auto &r : regole)
        if (QAction *a = Voce(PopupMenu1, QString::fromUtf8(r.testo))) a->setEnabled(r.abilitata);
}

// Callers walk Query1 through these bookmarks, so they must save its position first and put it
// back afterwards.
QList<db::Bookmark> TRicDoc::Selezionati()
{
    return DBGrid1->SelectedBookmarks();
}

// Prints a report that needs only the current document's SERIEPRIMA and name. With minimizza it
// goes through printing::StampaReport; without it the dialog is built here and shown modally. It
// returns silently when there is no current document or the report is not registered.
void TRicDoc::StampaSemplice(int codice, bool minimizza)
{
    if (!Query1->Active() || Query1->IsEmpty() || !app::IsRegistered(codice)) return;
    const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    const QString nominativo = Query1->FieldByName(QStringLiteral("Nominativo")).AsString();
    // Captures the two values by copy, so the dialog describes the document that was current at
    // the click even if Query1 moves later.
    auto imposta = [serieprima, nominativo](TQRDialog &dialogo) {
        dialogo.SeriePrimaDocumento = serieprima;
        dialogo.IntestatarioDocumento = nominativo;
    };
    ui::Guarded([&] {
        if (minimizza) {
            printing::StampaReport(this, codice, imposta);
            return;
        }
        ui::BusyCursor busy;
        const auto dialogo = std::make_unique<TQRDialog>(this);
        dialogo->CodiceReport = codice;
        imposta(*dialogo);
        // When Prepara returns false the dialog is never shown, and the unique_ptr frees it.
        if (dialogo->Prepara()) ui::ShowModal(dialogo.get());
    });
}

void TRicDoc::StampaAnnotazioni1Click()
{
    StampaSemplice(68);
}

void TRicDoc::ModuloInventario1Click()
{
    StampaSemplice(70);
}

void TRicDoc::ArticoliDisponibili1Click()
{
    StampaSemplice(71);
}

void TRicDoc::StampaListinoAgenti1Click()
{
    StampaSemplice(121);
}

void TRicDoc::StampaInformazioniUnita1Click()
{
    StampaSemplice(76, false);
}

QString TRicDoc::RiferimentoArrivi() const
{
    // Without a current document the reference is an empty string, so it can be asked for at any
    // time.
    if (!Query1->Active() || Query1->IsEmpty()) return {};
    return Query1->FieldByName(QStringLiteral("TIPODOC")).AsString() + QStringLiteral(" n.") +
           Query1->FieldByName(QStringLiteral("Numero")).AsString() + QStringLiteral(" del ") +
           FormatDate(Query1->FieldByName(QStringLiteral("DATADOC")).AsDate()) + QStringLiteral(" di ") +
           Query1->FieldByName(QStringLiteral("Nominativo")).AsString();
}

// Brings the line query and the commitment query up to date, then prints. StampaReport receives
// nothing but the window, so Query2 and Query3 are left open for it.
void TRicDoc::ControlloMerce1Click()
{
    if (!Query1->Active() || Query1->IsEmpty() || !app::IsRegistered(74)) return;
    ui::Guarded([this] {
        // The lines as "Anteprima Distinta" shows them, and the commitments of each line's article.
        AggiornaRighe();
        // The article code is read from Query2 just below, so it is opened here if the refresh
        // left it closed.
        if (!Query2->Active()) Elenco->ApriRighe();
        Query3->Close();
        Query3->ParamByName(QStringLiteral("MODELLO"))
            .SetAsString(app::Setting(QStringLiteral("ModelloImp")));
        // A document without lines binds article 0, so Query3 is still opened.
        Query3->ParamByName(QStringLiteral("CODICEARTICOLO"))
            .SetAsInteger(
                Query2->IsEmpty() ? 0 : Query2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger());
        Query3->Open();
        printing::StampaReport(this, 74);
    });
}

// Works in two steps: the selected documents are first read into memory and the list is put back
// where it was, then the loading list is filled, printed and noted from that copy. The later steps
// no longer depend on the position of Query1.
void TRicDoc::StampaListadiCarico1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::BusyCursor busy;
    GrigliaFerma ferma(DBGrid1, DBGrid2);
    QList<orders::DocumentoCercato> documenti;
    const bool listaTesto = app::SettingYes(QStringLiteral("ListaTesto"));
    const bool gestioneLibri = app::SettingYes(QStringLiteral("GestioneLibri"));
    const int codice = orders::CodiceStampaCarico(listaTesto, gestioneLibri,
                                                  app::SettingYes(QStringLiteral("StampaRidotta")));
    QString riferimento;
    {
        const db::Bookmark corrente = Query1->GetBookmark();
        const QList<db::Bookmark> scelti = Selezionati();
        for (const db::Bookmark &b : scelti) {
            Query1->GotoBookmark(b);
            documenti << orders::LeggiDocumento(*Query1);
        }
        // Must come before DocumentoCorrente: the loop leaves Query1 on the last selected
        // document, and the subtitle would name that one instead.
        if (corrente.IsValid()) Query1->GotoBookmark(corrente);
        // The subtitle names the search's current document, or how many are selected.
        const printing::DocumentoCercato attuale = printing::DocumentoCorrente(*Query1);
        // With both settings on, ListaTesto decides. The GestioneLibri subtitle takes no count of
        // the selected documents.
        if (listaTesto)
            riferimento = printing::SottotitoloListaTesto(attuale, int(scelti.size()));
        else if (gestioneLibri)
            riferimento = printing::RigaDocumentoCercato(attuale);
        else
            riferimento = printing::SottotitoloListaCarico(attuale, int(scelti.size()));
    }
    // With nothing selected no list is filled, printed or noted.
    if (documenti.isEmpty()) return;
    ui::Guarded([&] {
        orders::OpzioniCarico opzioni;
        opzioni.gestioneLibri = gestioneLibri;
        opzioni.usaLogistica = app::SettingYes(QStringLiteral("UsaLogistica"));
        opzioni.modelloOrd = app::Setting(QStringLiteral("ModelloOrd"));
        orders::RiempiListaCarico(*Dati, documenti, opzioni);
        const bool stampata = printing::StampaReport(
            this, codice, [&riferimento](TQRDialog &dialogo) { dialogo.Riferimento = riferimento; });
        // A list that was not printed is not noted, nor followed by its summary.
        if (!stampata) return;
        // Three selected documents give the list, then report 119, then the note on the third; a
        // single one skips 119. The outcome of 119 is not tested, so the note is written even if
        // the summary is not printed.
        if (documenti.size() > 1) printing::StampaReport(this, 119);
        // The printing is noted on the last document selected.
        orders::AnnotaStampa(*Dati, documenti.last().serieprima, QDateTime::currentDateTime());
    });
}

// Fills two working tables, materials and labour, from the selected documents and prints report
// 147 from them. Filling and printing have separate try blocks so that the list position and the
// lines are restored in between, whether or not the filling worked.
void TRicDoc::StampaEstrattoContoCantieri1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::BusyCursor busy;
    GrigliaFerma ferma(DBGrid1, DBGrid2);
    const db::Bookmark corrente = Query1->GetBookmark();
    bool riempite = false;
    try {
        db::Database &local = *Dati->Database3;
        // The copies are created at the first statement and then reused, being emptied before each
        // refill.
        if (!m_estrattoMateriale) {
            // Copies of this search's own, kept while it is open.
            static int progressivo = 0;
            // The counter is shared by all search windows of the program, so two open searches get
            // different tables: RicMat1 and RicPre1 for one, RicMat2 and RicPre2 for the other.
            ++progressivo;
            m_estrattoMateriale = std::make_unique<orders::CopiaDiLavoro>(
                local, QStringLiteral("DocMov"), QStringLiteral("RicMat%1").arg(progressivo));
            m_estrattoManodopera = std::make_unique<orders::CopiaDiLavoro>(
                local, QStringLiteral("PresMov"), QStringLiteral("RicPre%1").arg(progressivo));
            setProperty(kCopiaMateriale, m_estrattoMateriale->Nome());
            setProperty(kCopiaManodopera, m_estrattoManodopera->Nome());
        }
        // Emptying and refilling both tables form one transaction, committed only after the last
        // document has been added.
        db::Transaction transazione(local);
        m_estrattoMateriale->Svuota();
        m_estrattoManodopera->Svuota();
        for (const db::Bookmark &b : Selezionati()) {
            Query1->GotoBookmark(b);
            const orders::DocumentoCercato documento = orders::LeggiDocumento(*Query1);
            // Query2 must hold the lines of the document just reached before AggiungiMateriale
            // reads them. The labour needs no lines, as it is found by SERIEPRIMA.
            Elenco->ApriRighe();
            orders::AggiungiMateriale(*Dati, m_estrattoMateriale->Nome(), *Query2, documento.spesa1);
            orders::AggiungiManodopera(*Dati, m_estrattoManodopera->Nome(), documento.serieprima);
        }
        transazione.Commit();
        // Set only after the commit; it is what lets the report run further down.
        riempite = true;
    } catch (const std::exception &) {
        // The busy cursor of the method is still in force here, so it is suspended while the user
        // answers the message.
        ui::SuspendBusyCursor normale;
        ui::MessageDlg(kErroreCantieri, ui::DialogType::Warning, ui::mbOk);
    }
    if (corrente.IsValid()) Query1->GotoBookmark(corrente);
    // The loop left Query2 on the lines of the last selected document; this brings back those of
    // the current one.
    ui::Guarded([this] { AggiornaRighe(); });
    if (!riempite) return;
    try {
        printing::StampaReport(this, 147);
    } catch (const std::exception &) {
        ui::SuspendBusyCursor normale;
        ui::MessageDlg(kErroreCantieri, ui::DialogType::Warning, ui::mbOk);
    }
}

// Makes one label entry for each line with an article and passes them all to the installed opener.
// It applies the same two conditions as the menu: GENERALE not null and an opener present.
void TRicDoc::StampaFrontaliniedEtichette1Click()
{
    if (!Query1->Active() || Query1->IsEmpty() || Query1->FieldByName(QStringLiteral("GENERALE")).IsNull() ||
        !app::ApertureArticolo::Etichette)
        return;
    ui::Guarded([this] {
        const orders::DocumentoCercato documento = orders::LeggiDocumento(*Query1);
        const QString riferimento = orders::RiferimentoEtichette(documento);
        if (!Query2->Active()) Elenco->ApriRighe();
        QList<app::Etichetta> etichette;
        // The scan runs on the same query that feeds the lines grid, so the user's line is
        // remembered here and restored after the loop.
        const db::Bookmark corrente = Query2->GetBookmark();
        for (Query2->First(); !Query2->Eof(); Query2->Next()) {
            auto campo = [this](const char *nome) -> db::Field & {
                return Query2->FieldByName(QLatin1String(nome));
            };
            const int codArt = campo("CODICEARTICOLO").AsInteger();
            // Lines without a positive article code have no article to label.
            if (codArt <= 0) continue;
            app::Etichetta e;
            e.codArt = codArt;
            e.quantita = orders::NumeroEtichette(campo("QUANTITA").AsFloat(), campo("Presa").AsFloat(),
                                                 campo("Presente").AsString() == QLatin1String("S"));
            e.riferimento = riferimento;
            e.prodotto = campo("Prodotto").AsString();
            etichette << e;
        }
        if (corrente.IsValid()) Query2->GotoBookmark(corrente);
        // Called even when no line qualified, in which case the list is empty.
        app::ApertureArticolo::Etichette(this, etichette);
    });
}

// Offers the sale price update for one article after another, each in its own window and
// transaction. There is no First(): it starts at the current line. A stop or a failure leaves
// Query2 on the line it happened on, so a new click resumes from that article.
void TRicDoc::ListinoVendita1Click()
{
    if (app::CurrentSession().flags.bloccoListiniArticoli) return;
    if (!Query1->Active() || Query1->IsEmpty() || !Query2->Active() || Query2->IsEmpty()) return;
    const bool fornitore = Soggetto() == QLatin1String("Fornitori");
    // Two currencies are in play: the one of the search goes to the update window, while the
    // document's own is used to read the purchase prices.
    const QString divisa = Elenco->divisa;
    const QString divisaDocumento = Query1->FieldByName(QStringLiteral("DIVISA")).AsString();
    db::Database &main = *Dati->Database2;
    // From the selected line to the last, until the user stops or a line fails.
    for (; !Query2->Eof(); Query2->Next()) {
        auto campo = [this](const char *nome) -> db::Field & {
            return Query2->FieldByName(QLatin1String(nome));
        };
        const int codArt = campo("CODICEARTICOLO").AsInteger();
        if (codArt <= 0) continue;
        bool stop = false;
        try {
            TDati::RefreshQuery(Dati->Iva);
            TDati::RefreshQuery(Dati->Reparti);
            // One transaction for each article, so those already committed stay when a later one
            // fails. It remains open while the user works in the update window.
            db::OwnTransaction transazione(main);
            // The VAT code comes from the article's department. An article without a matching
            // department returns no row, and the standard code of the preferences takes its place;
            // despite its name, AliquotaIvaStandard is used here as a code, and the rate is looked
            // up from it next.
            QVariant codIva = main.SelectValue(
                QStringLiteral("SELECT r.COD_IVA FROM ARTICOLI a JOIN REPARTI r ON r.COD_REP = a.COD_REP "
                               "WHERE a.COD_ART = ?"),
                {codArt});
            if (codIva.isNull())
                codIva = Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger();
            // A code missing from IVA gives a null value, which toInt turns into a rate of 0.
            const int aliquota =
                main.SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
                    .toInt();
            orders::CostiAggiornamento costi;
            // On a supplier document the line itself gives the cost, from its quantity and value.
            // On a customer document the line holds a sale, so the cost is taken from the stock
            // and the purchase prices.
            if (fornitore) {
                costi = orders::CostiAcquisto(campo("QUANTITA").AsFloat(), campo("NValore").AsFloat());
            } else {
                const double giacenza = Dati->Giacenza(codArt);
                // A stock that rounds to zero at four decimals is replaced by 1 for the price
                // lookup: 0.00004 becomes 1, while 0.00006 rounds to 0.0001 and is kept as it is.
                // Negative stocks are kept too. CostiScorte still receives the real stock.
                const double scorta = std::round(giacenza * 10000.0) / 10000.0 == 0 ? 1 : giacenza;
                const orders::PrezziAcquisto prezzi =
                    orders::LeggiPrezziAcquisto(*Dati, codArt, scorta, divisaDocumento);
                costi = orders::CostiScorte(giacenza, prezzi.costoScorte, prezzi.ultimoCosto);
            }
            auto aggiorna = std::make_unique<TFAggiorna>(this);
            aggiorna->Button3->setVisible(false);
            aggiorna->Button4->setVisible(false);
            aggiorna->Button6->setVisible(false);
            aggiorna->Label5->setText(campo("Codice").AsString());
            aggiorna->Label6->setText(campo("Descrizione").AsString());
            aggiorna->Label2->setText(costi.etichetta);
            // A reference to the window's own inputs, so they must all be set before
            // FiltraArticolo, Prepara and Esegui run.
            masterdata::AggiornaIngressi &ingressi = aggiorna->Ingressi();
            ingressi.codArt = codArt;
            ingressi.codAlt = campo("CODICEPRODOTTO").AsInteger();
            ingressi.aliquotaIva = aliquota;
            ingressi.quantitaAcquisto = costi.quantita;
            ingressi.ultimoCosto = Money::FromDouble(costi.ultimoCosto);
            ingressi.valoreAcquisto = Money::FromDouble(costi.valore);
            ingressi.divisa = divisa;
            aggiorna->FormatoPrezzo = campo("NUnitarioIE").DisplayFormat();
            aggiorna->FiltraArticolo();
            aggiorna->Prepara();
            aggiorna->Esegui();
            // Must be read before the reset below destroys the window.
            stop = aggiorna->Esito == QLatin1String("Stop");
            aggiorna.reset();
            // Reached after "Stop" as well: what was done for this article is kept, and only the
            // walk over the remaining lines ends.
            transazione.Commit();
        } catch (const std::exception &) {
            // Leaving the try block has already destroyed the update window and the transaction
            // object, so neither waits behind this message.
            ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::mbOk);
            stop = true;
        }
        // Leaves before Next(), which is what keeps Query2 on the line where the walk ended.
        if (stop) break;
    }
}

// Opens the sales selection on a single customer document, and does nothing for suppliers or when
// SERIEPRIMA is not positive, the same rule that enables the menu entry.
void TRicDoc::RedditivitDocumento1Click()
{
    if (!Query1->Active() || Query1->IsEmpty() || Soggetto() != QLatin1String("Clienti")) return;
    const int serieprima = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    if (serieprima <= 0) return;
    const QDate data = Query1->FieldByName(QStringLiteral("DATADOC")).AsDate();
    ui::Guarded([&] {
        // The sales selection on this document's lines alone, owned by the search.
        TFSelezione selezione(this);
        // Restricts the selection before it is shown. ShowModal returns when the user closes it,
        // and the local object is then destroyed.
        selezione.PreparaDocumento(serieprima, data);
        ui::ShowModal(&selezione);
    });
}
