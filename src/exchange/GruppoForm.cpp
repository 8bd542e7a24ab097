/*
 * Lists the update files waiting in a download folder, gives each a readable description, and
 * applies them one after another to the databases through exchange::Gruppo. Elenca fills m_file
 * and ListBox1 together, so row i of the list always stands for entry i of m_file. The description
 * is more than display text: its first three letters choose the branch that Button1Click takes for
 * the file. Both the run and a manual deletion hold a RicezioneEsclusiva while they touch the
 * files, and both list the folder again afterwards.
 */
#include "exchange/GruppoForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "exchange/Cartelle.h"
#include "exchange/Gruppo.h"
#include "exchange/Scarica.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcLettura, "v2k.exchange.lettura")

const QString kErroreCaricamento = QStringLiteral("Errore durante il caricamento dei documenti.");

// "Code": characters 3 to 8 of the name without its "_"; "number": characters 10 to 12.
QString Codice(const QString &nome)
{
    // Positions count from zero: "ORAB12__X007.DB" gives "AB12__" and then "AB12". A name that is
    // too short gives a shorter or empty code, not an error.
    return nome.mid(2, 6).remove(QLatin1Char('_'));
}

QString Numero(const QString &nome)
{
    // Stays text so that leading zeros survive in the description: "ORAB12__X007.DB" shows as
    // "007". Button1Click converts it to an integer itself.
    return nome.mid(9, 3);
}

QString Nominativo(const QString &archivio, const QString &id)
{
    // A table name cannot be a bound parameter, hence two whole statements; whatever is not
    // "Clienti" reads fornitori. If several rows share an id_cli, the lowest cod_cli wins. CodCli
    // uses the same order, so the name shown and the code applied come from the same row.
    const QString sql =
        archivio == QLatin1String("Clienti")
            ? QStringLiteral("select first 1 nominativo from clienti where id_cli = ? order by cod_cli")
            : QStringLiteral("select first 1 nominativo from fornitori where id_cli = ? order by cod_cli");
    return Dati->Database2->SelectValue(sql, {id}).toString().trimmed();
}

int CodCli(const QString &archivio, const QString &id)
{
    // Must keep the same filter and order as Nominativo. A null or non-numeric value becomes 0
    // through toInt, and callers pass that on without a check.
    const QString sql =
        archivio == QLatin1String("Clienti")
            ? QStringLiteral("select first 1 cod_cli from clienti where id_cli = ? order by cod_cli")
            : QStringLiteral("select first 1 cod_cli from fornitori where id_cli = ? order by cod_cli");
    return Dati->Database2->SelectValue(sql, {id}).toInt();
}

// Removes a received file; a table file is removed like any other.
void Elimina(const QString &percorso)
{
    // A missing file is not an error, so callers can name siblings that may not exist. A file that
    // cannot be removed throws, which ends the caller's whole try block.
    if (QFileInfo::exists(percorso) && !QFile::remove(percorso))
        throw std::runtime_error(
            QStringLiteral("Impossibile eliminare il file %1").arg(percorso).toStdString());
}

} // namespace

namespace exchange {

// The texts returned here are also keys: Button1Click compares their first three letters with
// "Ord", "Com", "Mov", "Gia", "Doc" and "Agg", so rewording one means changing its branch too. The
// folder must already end with a separator, because the name is simply appended. An unknown prefix
// gives an empty text, which matches no branch.
QString
DescrizioneRicevuto(const QString &cartella, const QString &nome,
                    const std::function<QString(const QString &archivio, const QString &id)> &nominativo)
{
    const QString maiuscolo = nome.toUpper();
    const QString prefisso = maiuscolo.left(2);
    const QString codice = Codice(maiuscolo);
    // Falls back to the bare code when no lookup function was given or the lookup finds no name;
    // longer names are cut to 20 characters to keep the row short.
    const auto nome20 = [&](const QString &archivio) {
        const QString n = nominativo ? nominativo(archivio, codice) : QString();
        return n.isEmpty() ? codice : n.left(20);
    };
    const QString data = FormatDate(QFileInfo(cartella + nome).lastModified().date());
    if (prefisso == QLatin1String("OR"))
        return QStringLiteral("Ordine nr.") + Numero(maiuscolo) + QStringLiteral(" di ") +
               nome20(QStringLiteral("Clienti"));
    if (prefisso == QLatin1String("OF"))
        return QStringLiteral("Commissione ") + Numero(maiuscolo) + QStringLiteral(" di ") +
               nome20(QStringLiteral("Fornitori"));
    if (prefisso == QLatin1String("GI")) return QStringLiteral("Giacenze GRUPPO del ") + data;
    if (prefisso == QLatin1String("MV"))
        return QStringLiteral("Movimenti ") + nome20(QStringLiteral("Clienti")) + QStringLiteral(" del ") +
               data;
    if (prefisso == QLatin1String("AR")) {
        // "ART0012F.DB" becomes "0012F.DB", then "0012F", then "0012". Removing "F" last also
        // clears what is left of a ".DBF" extension. Each remove takes out every occurrence, not
        // just the first.
        QString n = maiuscolo;
        n.remove(QStringLiteral("ART")).remove(QStringLiteral(".DB")).remove(QLatin1Char('F'));
        // The presence of a "Doc" sibling on disk decides the wording only; both texts lead to the
        // same branch in Button1Click.
        return QFileInfo::exists(FileFratello(cartella + nome, QStringLiteral("Doc")))
                   ? QStringLiteral("Documento nr. ") + n
                   : QStringLiteral("Aggiornamento articoli nr. ") + n;
    }
    return {};
}

} // namespace exchange

void TFGruppo::BuildUi()
{
    setWindowTitle(QStringLiteral("Lettura Aggiornamenti"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(309, 228);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Documenti"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ProgressBar1 = new QProgressBar(this);
    Label2 = new QLabel(QStringLiteral("Documento"), this);
    ProgressBar2 = new QProgressBar(this);
    Label3 = new QLabel(QStringLiteral("Azione"), this);
    Label4 = new QLabel(QStringLiteral("0 di 0"), this);
    // Hidden until a run starts; Button1Click shows it and the conteggio callback then replaces
    // the text.
    Label4->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, ListBox1, ProgressBar1, Label2, ProgressBar2,
                                                       Label3, Label4})
        layout->addWidget(w);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
    PopupMenu1 = new QMenu(this);
    EliminaDocumento1 = PopupMenu1->addAction(QStringLiteral("Elimina Documento"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position relative to the widget that sent it, so each connection keeps
    // its own widget for the conversion to screen coordinates.
    const auto menu = [this](QWidget *w) {
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    };
    menu(this);
    menu(ListBox1);
}

TFGruppo::TFGruppo(QWidget *owner) : QDialog(owner)
{
    // The widgets must exist before the connections below use them, and FormCreate comes last
    // because it fills the list and sets the button state.
    BuildUi();
    connect(Button1, &QPushButton::clicked, this, &TFGruppo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(EliminaDocumento1, &QAction::triggered, this, &TFGruppo::EliminaDocumento1Click);
    FormCreate();
}

void TFGruppo::FormCreate()
{
    // Paths are built by plain concatenation everywhere, so a separator is added once here:
    // "C:/rx" becomes "C:/rx/". An empty setting stays empty instead of turning into the root "/".
    m_cartella = app::Setting(QStringLiteral("GruppoDownload"));
    if (!m_cartella.isEmpty() && !m_cartella.endsWith(QLatin1Char('/')) &&
        !m_cartella.endsWith(QLatin1Char('\\')))
        m_cartella += QLatin1Char('/');
    Elenca();
    Label2->clear();
    Label3->clear();
    Button1->setEnabled(!m_file.isEmpty());
}

// Rebuilds m_file and the visible rows in the same order. It must not run inside the loop of
// Button1Click, which reads both by the same index.
void TFGruppo::Elenca()
{
    QStringList file;
    for (const char *maschera : {"art*.db*", "or*.*", "mv*.*", "gi*.*", "of*.*"})
        file += exchange::FileCartella(m_cartella, QLatin1String(maschera));
    // A name listed twice would otherwise be applied twice.
    file.removeDuplicates();
    // This order is also the order of application: article packages (AR) come first, then GI, MV,
    // OF and OR, whatever the case of the names.
    std::sort(file.begin(), file.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_file = file;
    ListBox1->clear();
    for (const QString &nome : m_file)
        ListBox1->addItem(exchange::DescrizioneRicevuto(m_cartella, nome, Nominativo));
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a busy
    // animation instead of an empty bar.
    ProgressBar1->setMaximum(qMax(1, int(m_file.size())));
    ProgressBar1->setValue(0);
}

void TFGruppo::Button1Click()
{
    // After a run that fails in whole or in part the button stays disabled; only the
    // RicezioneInCorso handler turns it back on.
    Button1->setEnabled(false);
    Label4->show();
    // Lets labels and bars repaint during the long loop. User input is held back, so no click can
    // re-enter the form while files are being applied.
    const auto mostra = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    exchange::ConnessioniGruppo c;
    c.main = Dati->Database2;
    c.system = Dati->Database1;
    // Passed as null unless the connection exists and is open; the other three are handed over as
    // they are.
    c.supporto = Dati->Database4 && Dati->Database4->Connected() ? Dati->Database4 : nullptr;
    c.locale = Dati->Database3;
    const bool ordina = app::SettingYes(QStringLiteral("OrdinaLista"));
    const bool conserva = app::SettingYes(QStringLiteral("ConservaRx"));
    const QString storico = m_cartella + QStringLiteral("Storico/");
    bool riuscito = true;
    try {
        // Lives inside the try block, so it is destroyed before a handler opens its message box.
        ui::BusyCursor attesa;
        // One workstation at a time applies what was received, as for the update packets: a
        // second one would create the same articles again.
        const exchange::RicezioneEsclusiva ricezione(*Dati->Database2);
        exchange::Gruppo g(c);
        exchange::SeguiGruppo segui;
        segui.righe = [this](int posizione, int massimo) {
            ProgressBar2->setMaximum(qMax(1, massimo));
            // QProgressBar ignores a value outside its range, so position 12 of 10 is capped at 10
            // instead of leaving the bar where it was.
            ProgressBar2->setValue(qMin(posizione, qMax(1, massimo)));
        };
        segui.conteggio = [this](const QString &testo) { Label4->setText(testo); };
        g.Segui(segui);
        // Runs once before the loop, not per file, so what the files of one run add is not cleared
        // between them.
        g.SvuotaVariazioni();
        // The archive folder is made first, so that a registered file always finds it.
        if (conserva && !QDir().mkpath(storico))
            throw std::runtime_error(
                QStringLiteral("Impossibile creare la cartella %1").arg(storico).toStdString());
        const auto passo = [&](const QString &testo) {
            Label3->setText(testo);
            mostra();
        };
        // After a registration the file goes; its copy in "Storico" first, when asked for.
        bool copiaFallita = false;
        const auto archivia = [&](const QString &percorso, const QString &nome) {
            if (conserva) {
                // QFile::copy does not overwrite, so an older copy of the same name has to go
                // first.
                QFile::remove(storico + nome);
                if (!QFile::copy(percorso, storico + nome)) copiaFallita = true;
            }
            Elimina(percorso);
        };
        for (int i = 0; i < m_file.size(); ++i) {
            const QString nome = m_file.at(i);
            const QString percorso = m_cartella + nome;
            const QString descrizione = ListBox1->item(i)->text();
            Label2->setText(descrizione);
            mostra();
            // Dispatch rests on the text built by DescrizioneRicevuto. A row with no matching text
            // is skipped and counts as successful, since ok starts as true.
            const QString tipo = descrizione.left(3);
            bool ok = true;
            if (tipo == QLatin1String("Ord")) {
                passo(QStringLiteral("Apertura ordine in corso...."));
                bool numerico = false;
                // "007" gives 7; "A07" is not a number and gives 0, and the order is still loaded
                // with that number.
                int numero = Numero(nome).toInt(&numerico);
                if (!numerico) numero = 0;
                const int parte = CodCli(QStringLiteral("Clienti"), Codice(nome));
                // A file that has vanished since the list was built is passed over without marking
                // the run as failed.
                if (QFileInfo::exists(percorso)) {
                    // Sorting works on the received file itself, so it has to come before the
                    // load. Only "Ord" files are sorted.
                    if (ordina) {
                        passo(QStringLiteral("Ordinamento lista in corso...."));
                        g.OrdinaOrdine(percorso);
                    }
                    passo(QStringLiteral("Caricamento ordine in corso...."));
                    ok = g.AggiornaOrdine(QStringLiteral("Ord"), percorso, numero, parte);
                    ProgressBar2->setValue(0);
                    if (ok) archivia(percorso, nome);
                }
            } else if (tipo == QLatin1String("Com")) {
                passo(QStringLiteral("Apertura commissione in corso...."));
                bool numerico = false;
                int numero = Numero(nome).toInt(&numerico);
                if (!numerico) numero = 0;
                // Same steps as an order, but the party is looked up among the suppliers.
                const int parte = CodCli(QStringLiteral("Fornitori"), Codice(nome));
                if (QFileInfo::exists(percorso)) {
                    passo(QStringLiteral("Caricamento commissione in corso...."));
                    ok = g.AggiornaOrdine(QStringLiteral("Com"), percorso, numero, parte);
                    ProgressBar2->setValue(0);
                    // Deleted directly, whatever ConservaRx says; only orders and movements go
                    // through archivia.
                    if (ok) Elimina(percorso);
                }
            } else if (tipo == QLatin1String("Mov")) {
                passo(QStringLiteral("Scarico movimenti magazzino...."));
                const int parte = CodCli(QStringLiteral("Clienti"), Codice(nome));
                if (QFileInfo::exists(percorso)) {
                    ok = g.AggiornaVendite(percorso, parte);
                    ProgressBar2->setValue(0);
                    if (ok) archivia(percorso, nome);
                }
            } else if (tipo == QLatin1String("Gia")) {
                passo(QStringLiteral("Aggiornamento giacenze articoli.."));
                if (QFileInfo::exists(percorso)) {
                    ok = g.AggiornaGiacenze(percorso);
                    ProgressBar2->setValue(0);
                    if (ok) Elimina(percorso);
                }
            } else if (tipo == QLatin1String("Doc") || tipo == QLatin1String("Agg")) {
                passo(QStringLiteral("Aggiornamento anagrafica articoli...."));
                // Takes passo along so that the package can report its own steps in Label3. Unlike
                // the other branches, this one does not check beforehand that the file exists.
                ok = g.AggiornaPacchetto(percorso, passo);
                ProgressBar2->setValue(0);
                // A package whose tables did not all apply waits whole for another run.
                if (ok)
                    for (const char *fratello : {"Doc", "Art", "Ean", "Gar"})
                        Elimina(exchange::FileFratello(percorso, QLatin1String(fratello)));
            }
            // One refused file does not stop the others; it only withholds the final success
            // message and keeps the dialog open.
            riuscito = riuscito && ok;
            ProgressBar1->setValue(i + 1);
            if (copiaFallita) throw std::runtime_error("copia in Storico non riuscita");
        }
    } catch (const exchange::RicezioneInCorso &) {
        // Another holder is applying files, so the list is refreshed and the button enabled again
        // to allow a new attempt.
        Elenca();
        Button1->setEnabled(!m_file.isEmpty());
        ui::MessageDlg(exchange::kRicezioneInCorso, ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        // The detail goes to the log only; the user sees a general message. Files applied before
        // the exception are already gone from the folder, so the new list shows what is left.
        qCWarning(lcLettura) << e.what();
        Elenca();
        ui::MessageDlg(kErroreCaricamento, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    Elenca();
    Label2->clear();
    Label3->clear();
    Label4->clear();
    // A file that failed stays for another run, and its routine has said why.
    if (!riuscito) return;
    ui::MessageDlg(QStringLiteral("Aggiornamento eseguito correttamente."), ui::DialogType::Information,
                   ui::mbOk);
    accept();
}

void TFGruppo::EliminaDocumento1Click()
{
    if (ui::MessageDlg(QStringLiteral("Confermi la cancellazione del documento ricevuto?"),
                       ui::DialogType::Information, ui::mbYesNo) != ui::mrYes)
        return;
    // Read after the confirmation. A list can have a current row that is not selected, so both are
    // checked, and -1 means there is no row at all.
    const int i = ListBox1->currentRow();
    if (i < 0 || i >= m_file.size() || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    const QString percorso = m_cartella + m_file.at(i);
    try {
        // Not while a workstation applies what was received: it would apply a package in part and
        // call it done.
        const exchange::RicezioneEsclusiva ricezione(*Dati->Database2);
        // An article package spans several files, so its siblings go with it. Each Elimina throws
        // on failure: if "Doc" cannot be removed, the main file is untouched and stays in the
        // list.
        if (m_file.at(i).left(2).compare(QLatin1String("AR"), Qt::CaseInsensitive) == 0) {
            // The stock sibling stays: it is applied on its own.
            Elimina(exchange::FileFratello(percorso, QStringLiteral("Doc")));
            Elimina(percorso);
            Elimina(exchange::FileFratello(percorso, QStringLiteral("Ean")));
        } else {
            Elimina(percorso);
        }
    } catch (const exchange::RicezioneInCorso &) {
        ui::MessageDlg(exchange::kRicezioneInCorso, ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &e) {
        ui::ShowError(e);
    }
    // Runs after a failure too, because some of the files may already have been removed.
    Elenca();
    // Can only switch the button off: after a failed run it is already disabled, and deleting a
    // document must not bring it back.
    Button1->setEnabled(!m_file.isEmpty() && Button1->isEnabled());
}
