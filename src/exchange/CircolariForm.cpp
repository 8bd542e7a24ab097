/*
 * Runs the circular editor window: builds its widgets and menus and moves text between the editor
 * and RTF files on disk. The constructor creates the actions, then connects them and reads the
 * folder from which both file dialogs start. Opening and saving go from a dialog to a worker
 * method; the load reports its own failures, while the save throws and its slot shows the message.
 * The first status panel shows the chosen path, or nothing after a cancel.
 */
#include "exchange/CircolariForm.h"

#include "app/Settings.h"
#include "exchange/Rtf.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextEdit>

#include <stdexcept>

namespace {

const QString kFiltro = QStringLiteral("Documenti (*.doc *.DOC)");

} // namespace

void TFCircolari::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Circolari"));
    // The window deletes itself when closed, so it must live on the heap and no pointer to it may
    // be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(RichEdit1);
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    Apri2 = file->addAction(QStringLiteral("&Apri"));
    Salva2 = file->addAction(QStringLiteral("&Salva"));
    Esci1 = file->addAction(QStringLiteral("&Esci"));
    QMenu *modifica = menuBar()->addMenu(QStringLiteral("&Modifica"));
    Carattere1 = modifica->addAction(QStringLiteral("&Carattere"));
    StatusPanel0 = new QLabel(QStringLiteral("Pronto"), this);
    StatusPanel1 = new QLabel(this);
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->addWidget(StatusPanel1, 1);
}

TFCircolari::TFCircolari(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    // Has to come before the connections: until it returns, the action pointers are null.
    BuildUi();
    connect(Apri2, &QAction::triggered, this, &TFCircolari::Apri2Click);
    connect(Salva2, &QAction::triggered, this, &TFCircolari::Salva2Click);
    connect(Esci1, &QAction::triggered, this, &QWidget::close);
    connect(Carattere1, &QAction::triggered, this, &TFCircolari::Carattere1Click);
    // Both dialogs start in the group upload folder, whatever the remote management says.
    m_cartella = app::Setting(QStringLiteral("GRUPPOUPLOAD"));
}

bool TFCircolari::Carica(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::ShowError(std::runtime_error(QStringLiteral("Impossibile aprire il file %1: %2")
                                             .arg(percorso, file.errorString())
                                             .toStdString()));
        return false;
    }
    // The file is parsed into a document apart, so one that is not RTF leaves the text in the
    // editor as it was.
    QTextDocument documento;
    documento.setDefaultFont(RichEdit1->document()->defaultFont());
    if (!exchange::LeggiRtf(file.readAll(), documento)) {
        ui::MessageDlg(QStringLiteral("Il file %1 non è un documento in formato RTF.")
                           .arg(QFileInfo(percorso).fileName()),
                       ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    // The local document dies at the end of this method; the clone, with the editor as parent,
    // stays alive for as long as the editor needs it.
    RichEdit1->setDocument(documento.clone(RichEdit1));
    return true;
}

void TFCircolari::Salva(const QString &percorso)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the earlier circular intact.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(exchange::ScriviRtf(*RichEdit1->document())) < 0 ||
        !file.commit())
        throw std::runtime_error(QStringLiteral("Impossibile salvare il file %1: %2")
                                     .arg(percorso, file.errorString())
                                     .toStdString());
}

void TFCircolari::Apri2Click()
{
    QString percorso = m_cartella;
    const bool scelto = ui::OpenFileName(QStringLiteral("Apri"), kFiltro, percorso);
    StatusPanel0->setText(scelto ? percorso : QString());
    if (scelto) Carica(percorso);
}

void TFCircolari::Salva2Click()
{
    QString percorso = QDir(m_cartella).filePath(windowTitle() + QStringLiteral(".doc"));
    const bool scelto = ui::SaveFileName(QStringLiteral("Salva"), kFiltro, percorso);
    // A name typed without an extension gets one: "avviso" becomes "avviso.doc", while
    // "avviso.rtf" stays as typed.
    if (scelto && QFileInfo(percorso).suffix().isEmpty()) percorso += QStringLiteral(".doc");
    StatusPanel0->setText(scelto ? percorso : QString());
    if (!scelto) return;
    try {
        Salva(percorso);
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
}

void TFCircolari::Carattere1Click()
{
    QTextCursor cursore = RichEdit1->textCursor();
    if (!cursore.hasSelection()) {
        ui::MessageDlg(QStringLiteral("Nessun testo selezionato."), ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The dialog starts from the document's default font, not from the font of the selection.
    QFont font = RichEdit1->document()->defaultFont();
    const bool scelto = ScegliCarattere ? ScegliCarattere(font, this) : [&] {
        bool ok = false;
        font = QFontDialog::getFont(&ok, font, this);
        return ok;
    }();
    if (!scelto) return;
    QTextCharFormat formato;
    formato.setFont(font);
    // Merging replaces the font properties and leaves the rest of the selection's format, such as
    // its colours, in place.
    cursore.mergeCharFormat(formato);
    RichEdit1->mergeCurrentCharFormat(formato);
}
