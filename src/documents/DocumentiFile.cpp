// Lines from files: barcode-reader files, EDI orders, text documents, exchange files and the
// shop network's packet table, and the reader file written from the lines.

#include "documents/Documenti.h"

#include "app/Dati.h"
#include "app/ProcedureEsterne.h"
#include "app/Settings.h"
#include "documents/Edi.h"
#include "documents/Penna.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Scambio.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QTabWidget>

namespace {

// Qt's form of a filter list "Nome|*.est|Altro|*.x" and the file dialog on it.
QString ScegliFileDialogo(QWidget * /*owner*/, const QString &filtri, int *filtroScelto)
{
    // The list alternates a name and its patterns, so the loop takes them in pairs and drops a
    // last piece without a partner. "Ordini EURITMO|*.*|Ordini CO.CE.DI.|Fre*.*" becomes "Ordini
    // EURITMO (*.*)" and "Ordini CO.CE.DI. (Fre*.*)".
    const QStringList parti = filtri.split(QLatin1Char('|'));
    QStringList qt;
    for (int i = 0; i + 1 < parti.size(); i += 2) {
        // Qt parts the patterns of one filter with spaces where the list has semicolons:
        // "*.txt;*.csv" becomes "*.txt *.csv".
        const QString modelli = QString(parti.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A name that already shows its patterns ("File Testo (*.txt)") is not given them twice.
        const QString nome = parti.at(i);
        qt << (nome.endsWith(QStringLiteral("(%1)").arg(modelli))
                   ? nome
                   : QStringLiteral("%1 (%2)").arg(nome, modelli));
    }
    QString scelto;
    QString nome;
    // An empty name is how the callers learn that the dialog was cancelled; filtroScelto is then
    // left as it was.
    if (!ui::OpenFileName(QString(), qt.join(QStringLiteral(";;")), nome, &scelto)) return QString();
    // The position counts from 0 in the order of the list. A filter text that is not found gives
    // -1, which is raised to 0, the first filter.
    if (filtroScelto) *filtroScelto = std::max(0, int(qt.indexOf(scelto)));
    return nome;
}

// What every reader does around its reading: the lines page, the hourglass, the grid's
// controls off and automatic calculation off; at the end, also after a failure, everything
// back and automatic calculation on, so that the document is recomputed with the lines read.
class Lettura {
public:
    explicit Lettura(TFDocumenti &form) : m_form(form), m_busy()
    {
        m_form.PageControl1->setCurrentWidget(m_form.TabDistinta);
        m_form.CheckCalcolo->setChecked(false);
        m_form.DBGrid1->setEnabled(false);
        m_form.ProgressBar1->setValue(0);
    }
    // Runs on every way out of the reader's scope, early returns and exceptions included. The
    // callers declare their Lettura before the line reader, so the reader, whose progress callback
    // may hold a reference to it, is destroyed first.
    ~Lettura()
    {
        db::Table *mov = m_form.Righe();
        // A failed reading can leave a line half inserted or edited; it is dropped here. Guarded
        // keeps an error of Cancel inside, because an exception leaving a destructor would end the
        // program.
        if (mov->State() != db::DataSetState::Browse) ui::Guarded([mov] { mov->Cancel(); });
        m_form.ProgressBar1->setValue(0);
        // Enabled before setFocus below, since Qt does not give the focus to a disabled widget.
        m_form.DBGrid1->setEnabled(true);
        // Restored by hand because the member's own destructor would run only after this body: the
        // normal cursor is back before automatic calculation is switched on.
        m_busy.Restore();
        m_form.CheckCalcolo->setChecked(true);
        m_form.PageControl1->setCurrentWidget(m_form.TabDistinta);
        m_form.DBGrid1->setFocus();
    }
    // For readers that report only how many lines they have read: the maximum grows with the
    // count. With a maximum of 100, a count of 40 shows 40% and a count of 150 raises the maximum
    // to 150. The maximum is set first because QProgressBar ignores a value beyond its range.
    void Avanza(int letti)
    {
        m_form.ProgressBar1->setMaximum(std::max(letti, m_form.ProgressBar1->maximum()));
        m_form.ProgressBar1->setValue(letti);
        // Lets the bar repaint during the reading; user input stays out, so no click or key can
        // start another command on the lines half-way.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    TFDocumenti &m_form;
    ui::BusyCursor m_busy;
};

// Called from the readers' catch blocks, while their Lettura still exists: the grid and automatic
// calculation come back only after this message.
void AvvisoCaricamento(const std::exception &errore)
{
    ui::MessageDlg(documents::kErroreCaricamento + QStringLiteral("\n") +
                       QString::fromStdString(errore.what()),
                   ui::DialogType::Warning, ui::mbOk);
}

} // namespace

void TFDocumenti::ColleghiFile()
{
    // A chooser set beforehand is kept; the standard dialog is only the default.
    if (!ScegliFile) ScegliFile = ScegliFileDialogo;
    const std::pair<const char *, void (TFDocumenti::*)()> voci[] = {
        {"Lettore Ottico", &TFDocumenti::LettoreOttico1Click},
        {"Recupera da File", &TFDocumenti::RecuperadaFile1Click},
        {"Salva su File ", &TFDocumenti::SalvasuFile1Click},
        {"Documenti Elettronici", &TFDocumenti::DocumentiElettronici1Click},
        {"File di Scambio", &TFDocumenti::FilediScambio1Click},
        {"Importa", &TFDocumenti::Importa1Click},
    };
    // Each text is handed to Azione as it stands, the trailing space of "Salva su File " included.
    // An entry for which no action is found is skipped, and the others are still connected.
    for (const auto &[testo, azione] : voci) {
        QAction *action = Azione(QString::fromUtf8(testo));
        if (!action) continue;
        action->setEnabled(true);
        // The member pointer is captured by value because the table is local and gone when the
        // menu is used. Guarded keeps exceptions from leaving the slot into Qt's event loop.
        connect(action, &QAction::triggered, this,
                [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
    }
}

void TFDocumenti::LettoreOttico1Click()
{
    // With PENNAESEGUI on, the external program must run before the file is read; otherwise the
    // file named by PENNAFILE is read as it is.
    if (app::SettingYes(QStringLiteral("PENNAESEGUI"))) {
        const QString programma = app::Setting(QStringLiteral("PENNAPROCEDURA")).trimmed();
        if (!app::ProcedureEsterne::Esegui) {
            ui::MessageDlg(QStringLiteral("Scarico del lettore ottico non disponibile."),
                           ui::DialogType::Warning, ui::mbOk);
            return;
        }
        // A program that did not start has been reported: the file is not read.
        if (!app::ProcedureEsterne::Esegui(this, QStringLiteral("Scarico Lettore Ottico"), programma)) return;
    }
    RecuperaFile(app::Setting(QStringLiteral("PENNAFILE")).trimmed());
}

void TFDocumenti::RecuperadaFile1Click()
{
    const QString nome = ScegliFile(this, QStringLiteral("File Testo (*.txt)|*.txt"), nullptr);
    if (!nome.isEmpty()) RecuperaFile(nome);
}

// The common path of the reader command and of the file picked by hand. The lines go through
// RigheDaFile, which works with the form's tables, line rules and price rules; ContestoRegole is
// called before their options are read.
void TFDocumenti::RecuperaFile(const QString &nomeFile)
{
    ContestoRegole();
    Lettura lettura(*this);
    ContestoRegole();
    documents::RigheDaFile righe(*m_tabelle, *m_righe, *m_prezzi, *Dati->Database2);
    righe.aliquotaStandard = m_righe->opzioni.aliquotaStandard;
    documents::TracciatoPenna tracciato = documents::TracciatoPenna::Impostazioni();
    documents::LettorePenna lettore(righe, tracciato);
    lettore.modello = m_prezzi->documento.modello;
    lettore.Avanzamento = [&lettura](int letti, const QString &) { lettura.Avanza(letti); };
    QStringList avvisi;
    try {
        avvisi = lettore.RecuperaFile(nomeFile);
    } catch (const std::exception &errore) {
        // The return still passes through the destructor of lettura, so the form is restored after
        // a failure too.
        ui::MessageDlg(QString::fromStdString(errore.what()), ui::DialogType::Error, ui::mbOk);
        return;
    }
    if (!avvisi.isEmpty()) ui::MessageDlg(avvisi.join(QLatin1Char('\n')), ui::DialogType::Warning, ui::mbOk);
}

void TFDocumenti::SalvasuFile1Click()
{
    const QString nome = app::Setting(QStringLiteral("PENNAFILE")).trimmed();
    db::Table *mov = Righe();
    mov->CheckBrowseMode();
    PageControl1->setCurrentWidget(TabDistinta);
    // The code written is the one the grid shows first: the article's own code or the code used.
    QString colonna = QStringLiteral("Prodotto");
    // The model's COLONNACODICE decides: "Codice Interno" writes the Interno column. Any other
    // value, a model not found or a closed Modelli table keeps Prodotto.
    if (Dati->Modelli && Dati->Modelli->Active() &&
        Dati->Modelli
                ->Lookup(QStringLiteral("CODICE"), m_prezzi->documento.modello,
                         QStringLiteral("COLONNACODICE"))
                .toString()
                .trimmed() == QLatin1String("Codice Interno"))
        colonna = QStringLiteral("Interno");
    QList<documents::RigaEsportata> righe;
    {
        // The controls stay disconnected during the walk and the bookmark is restored inside the
        // same block, so the grid comes back on the line the user was on. The lines are first
        // gathered in memory; the file is written only after that.
        db::DisabledControls quiet(*mov);
        const db::Bookmark posizione = mov->GetBookmark();
        for (mov->First(); !mov->Eof(); mov->Next())
            righe << documents::RigaEsportata{mov->FieldByName(colonna).AsString(),
                                              mov->FieldByName(QStringLiteral("TotaleQuantita")).AsFloat()};
        mov->GotoBookmark(posizione);
    }
    documents::TracciatoPenna tracciato = documents::TracciatoPenna::Impostazioni();
    ui::BusyCursor busy;
    documents::ScriviFilePenna(nome, righe, tracciato);
}

void TFDocumenti::ImportaEuritmo(const QString &nomeFile)
{
    ContestoRegole();
    Lettura lettura(*this);
    documents::RigheDaFile righe(*m_tabelle, *m_righe, *m_prezzi, *Dati->Database2);
    righe.aliquotaStandard = m_righe->opzioni.aliquotaStandard;
    documents::LettoreEuritmo lettore(righe);
    // Remembers whether the reader changed the header's model, so that after a failure the form is
    // realigned only when it had followed that change.
    bool modelloApplicato = false;
    lettore.ModelloScelto = [this, &modelloApplicato](const QString &) {
        modelloApplicato = true;
        ModelloScelto();
    };
    // The order's packages stand as read: no line-detail recalculation while they are written.
    const bool aggiornaColli = AggiornaColli;
    AggiornaColli = false;
    try {
        lettore.Importa(nomeFile);
    } catch (const std::exception &errore) {
        // The header went back to the model it had: the form follows it again.
        if (modelloApplicato)
            ui::Guarded([this] {
                InitModello(Intestazione()->FieldByName(QStringLiteral("Documento")).AsString());
                ImpostaSoggetti();
            });
        AvvisoCaricamento(errore);
    }
    AggiornaColli = aggiornaColli;
    // Runs after a failure as well, and while lettura still exists, so the header is posted before
    // automatic calculation resumes.
    if (Intestazione()->State() != db::DataSetState::Browse) Intestazione()->Post();
}

void TFDocumenti::DocumentiElettronici1Click()
{
    int filtro = 0;
    const QString nome = ScegliFile(
        this, QStringLiteral("Ordini EURITMO|*.*|Ordini CO.CE.DI.|Fre*.*|Altri Documenti|*.Doc"), &filtro);
    if (nome.isEmpty()) return;
    // Position 0 is the EURITMO filter. It leaves before the Lettura below because ImportaEuritmo
    // creates its own; positions 1 and 2 share LettoreDocumenti.
    if (filtro == 0) {
        ImportaEuritmo(nome);
        return;
    }
    ContestoRegole();
    Lettura lettura(*this);
    ContestoRegole();
    documents::RigheDaFile righe(*m_tabelle, *m_righe, *m_prezzi, *Dati->Database2);
    righe.aliquotaStandard = m_righe->opzioni.aliquotaStandard;
    documents::LettoreDocumenti lettore(righe);
    lettore.Avanzamento = [&lettura](int letti) { lettura.Avanza(letti); };
    try {
        lettore.Importa(nome);
    } catch (const std::exception &errore) {
        AvvisoCaricamento(errore);
    }
}

void TFDocumenti::FilediScambio1Click()
{
    const QString nome = ScegliFile(this, QStringLiteral("Documenti (*.doc)|*.doc"), nullptr);
    if (nome.isEmpty()) return;
    ContestoRegole();
    Lettura lettura(*this);
    ContestoRegole();
    documents::RigheDaFile righe(*m_tabelle, *m_righe, *m_prezzi, *Dati->Database2);
    righe.aliquotaStandard = m_righe->opzioni.aliquotaStandard;
    documents::LettoreScambio lettore(righe);
    lettore.Avanzamento = [&lettura](int letti) { lettura.Avanza(letti); };
    try {
        lettore.Importa(nome);
    } catch (const std::exception &errore) {
        AvvisoCaricamento(errore);
    }
}

void TFDocumenti::Importa1Click()
{
    ContestoRegole();
    db::Table *testata = Intestazione();
    // The Active test comes first so that no field of a closed header is read; a closed header
    // counts as not on deposit.
    const bool deposito =
        testata->Active() && testata->FieldByName(QStringLiteral("ContoDeposito")).AsBoolean();
    Lettura lettura(*this);
    ContestoRegole();
    documents::RigheDaFile righe(*m_tabelle, *m_righe, *m_prezzi, *Dati->Database2);
    righe.aliquotaStandard = m_righe->opzioni.aliquotaStandard;
    documents::LettoreTxDoc lettore(righe);
    // The setting works in reverse: PENNAVALORIZZA on means valorizza off.
    lettore.valorizza = !app::SettingYes(QStringLiteral("PENNAVALORIZZA"));
    lettore.contoDeposito = deposito;
    // This reader knows its total, so the bar is set directly instead of through Avanza. The
    // maximum is at least 1 because a range from 0 to 0 makes QProgressBar show a busy indicator.
    lettore.Avanzamento = [this](int fatte, int totale) {
        ProgressBar1->setMaximum(std::max(totale, 1));
        ProgressBar1->setValue(fatte);
    };
    // A failure reaches the standard error dialog; the lines read before stay.
    lettore.Importa(documents::CartellaDownload());
}
